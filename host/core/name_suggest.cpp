#include "host/core/name_suggest.h"

#include <algorithm>
#include <cctype>

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

size_t name_edit_distance(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::string name_closest(std::string_view typed, const std::vector<std::string>& known) {
  std::string wanted = lower(typed);
  // Two edits, or one in four of a long name.
  size_t allowed = std::max<size_t>(2, wanted.size() / 4);
  std::string best;
  size_t best_distance = allowed + 1;
  for (const std::string& name : known)
    if (size_t d = name_edit_distance(wanted, lower(name)); d < best_distance) {
      best = name;
      best_distance = d;
    }
  return best;
}

std::string name_did_you_mean(std::string_view typed, const std::vector<std::string>& known) {
  std::string best = name_closest(typed, known);
  return best.empty() ? "" : " (did you mean \"" + best + "\"?)";
}
