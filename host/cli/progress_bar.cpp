/*
 * Turns each done/total pair into percentage, counts and, when it can be estimated, time left. A
 * terminal gets this painted over the previous draw, other outputs only when the tenth changes.
 * Call finish after the last update, so later output starts on a fresh line.
 */
#include "host/cli/progress_bar.h"

#include <cstdio>

namespace {

constexpr int BAR_WIDTH = 30;
constexpr auto REDRAW_EVERY = std::chrono::milliseconds(100);

std::string duration_text(double seconds) {
  char text[32];
  // Rounds to the nearest second: 89.6 becomes 90, shown as 1:30.
  long s = static_cast<long>(seconds + 0.5);
  std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
  return text;
}

}  // namespace

PROGRESS_BAR::PROGRESS_BAR(std::ostream& out, std::string label, bool terminal)
    : out_(out), label_(std::move(label)), terminal_(terminal), start_(std::chrono::steady_clock::now()) {}

void PROGRESS_BAR::update(int64_t done, int64_t total) {
  if (total <= 0) return;
  auto now = std::chrono::steady_clock::now();
  double fraction = static_cast<double>(done) / total;
  double elapsed = std::chrono::duration<double>(now - start_).count();
  // A guess at the rest only once there is something to go by.
  bool guess = done < total && fraction >= 0.05 && elapsed >= 0.5;
  // A quarter done after 10 s gives 10 / 0.25 - 10, so 0:30 left.
  std::string left = guess ? ", " + duration_text(elapsed / fraction - elapsed) + " left" : "";
  char counts[96];
  std::snprintf(counts, sizeof counts, "%3d%% %lld/%lld", static_cast<int>(fraction * 100),
                static_cast<long long>(done), static_cast<long long>(total));
  if (terminal_) {
    // The first and final draws skip the throttle, so the bar can end full.
    if (done < total && open_ && now - drawn_ < REDRAW_EVERY) return;
    drawn_ = now;
    int filled = static_cast<int>(fraction * BAR_WIDTH);
    out_ << "\r" << label_ << " [" << std::string(filled, '#') << std::string(BAR_WIDTH - filled, '.') << "] "
         << counts << left << "   " << std::flush;
    open_ = true;
  } else {
    int tenth = static_cast<int>(fraction * 10);
    // Starting from -1 lets tenth 0 print too.
    if (tenth == last_tenth_) return;
    last_tenth_ = tenth;
    out_ << label_ << ": " << counts << left << "\n" << std::flush;
  }
}

void PROGRESS_BAR::finish() {
  if (open_) out_ << "\n" << std::flush;
  open_ = false;
}
