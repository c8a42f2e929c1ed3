// The panel seam with the module in a runner process of its own: every
// request goes over the runner's pipe, and what comes back (element
// states, drawing surfaces, windows shown or hidden, tokens the host's
// events moved, what a press did) is checked and kept here, in gaugehost's
// own copies of the module's records. A module that faults, hangs or
// sends nonsense becomes one MODULE_ERROR naming the module and what it
// was running.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/core/bitmap_sizes.h"
#include "host/core/module_library.h"
#include "host/core/panel_host.h"
#include "host/remote/module_build.h"
#include "host/remote/runner_process.h"
#include "host/runner/runner_messages.h"

class REMOTE_HOST final : public PANEL_HOST {
 public:
  // Starts the runner for the module's build and loads the module in it.
  // `bitmap_ids` and `sizes` are the module's bitmaps, which gaugehost
  // reads itself; the runner places gauges by their sizes. With a lookup
  // and no ids, the ids are those the module's elements show.
  REMOTE_HOST(const std::string& module_path, const std::vector<int32_t>& bitmap_ids, BITMAP_SIZE_LOOKUP sizes,
              const RUNNER_OPTIONS& options = runner_options_from_environment());
  // For tests: a runner already started.
  REMOTE_HOST(std::unique_ptr<RUNNER_PROCESS> runner, const std::string& module_path,
              const std::vector<int32_t>& bitmap_ids, BITMAP_SIZE_LOOKUP sizes);
  ~REMOTE_HOST() override;

  void panel_load(const PANEL_CONFIG& config, double scale) override;
  void gauge_load(const std::string& name, double scale) override;
  void frame() override;
  std::vector<HOST_CALL> frame_recorded() override;
  size_t frames_ahead_max() const override { return FRAMES_AHEAD_MAX; }
  void frame_ahead() override;
  size_t frames_settle() override;
  void surfaces_ahead() override;
  PRESS_REPORT press_start(int32_t x, int32_t y) override;
  void press_repeat(PRESS_REPORT& press, int32_t at_ms) override;
  PRESS_REPORT hover(int32_t x, int32_t y) override;
  const std::string& module_path() const override { return path_; }
  void surfaces_fetch() const override;
  void window_visible_set(size_t index, bool visible) override;

  // The module's records as the runner read them.
  const MODULE_RECORDS& records() const { return records_; }
  // Link and header versions other than this host's, in words.
  const std::vector<std::string>& version_notes() const { return notes_; }
  // Frames sent ahead that the runner did not run, to be made again.
  uint64_t frames_not_run() const { return frames_not_run_; }

 private:
  void load(const std::vector<int32_t>& bitmap_ids);
  std::vector<uint8_t> exchange(const std::vector<uint8_t>& request, const std::string& what);
  // What `talk` got of the runner, counted; what the runner did wrong
  // becomes one MODULE_ERROR (or HOST_INPUT_ERROR) naming what it was.
  template <typename TALK>
  std::vector<uint8_t> runner_talk(const std::string& what, TALK talk);
  // Reads a reply into `reply` and hands it to `use`; whatever is
  // malformed in it, or does not fit this side's panel, becomes one
  // MODULE_ERROR naming what it was.
  template <typename REPLY, typename USE>
  void reply_use(const std::vector<uint8_t>& bytes, const std::string& what, REPLY reply, USE use);
  PANEL_SYNC sync_out();
  void changes_take(const PANEL_CHANGES& changes);
  void surfaces_take(const SURFACES_DONE& surfaces);
  void layout_take(const LAYOUT_DONE& done);
  void press_take(const WIRE_PRESS& press, PRESS_REPORT& report);
  std::vector<HOST_CALL> frame_request(bool recorded);
  PRESS_REPORT point_request(RUNNER_MESSAGE kind, int32_t x, int32_t y, const std::string& what);
  void layout_request(const std::vector<uint8_t>& request, const std::string& what);
  std::string flight_time_text() const;
  // A request or answer other than a frame's sent ahead comes only once
  // those are settled.
  void ahead_check(const char* what) const;
  // What the runner saw of this side, and what this side holds.
  struct SENT {
    uint64_t revision;
    FAILURE_SET failures;
    std::vector<uint8_t> gps;
    bool failures_sent;
  };
  struct STORES {
    std::vector<TOKEN_VALUE> tokens;
    uint64_t revision;
    FAILURE_SET failures;
    std::vector<uint8_t> gps;
  };
  // A frame sent ahead: what the runner had seen before its sync, the
  // stores as it left them, and the flight's time, for what went wrong in it.
  struct AHEAD {
    SENT sent_before;
    STORES after;
    std::optional<double> flight_time;
  };
  static constexpr size_t FRAMES_AHEAD_MAX = 8;
  void stores_restore(const STORES& stores, const SENT& sent);

  std::string path_;
  std::unique_ptr<RUNNER_PROCESS> runner_;
  BITMAP_SIZE_LOOKUP sizes_;
  GPS_RECORDS gps_own_;
  RECORD_STORE store_;
  MODULE_RECORDS records_;
  std::vector<std::string> notes_;
  // What the runner last saw of this side.
  uint64_t sent_revision_ = UINT64_MAX;
  FAILURE_SET sent_failures_;
  std::vector<uint8_t> sent_gps_;
  bool failures_sent_ = false;
  // Frames sent ahead go to the runner together, with the surfaces asked
  // for after them or when they are settled: one write and one wake of
  // the runner for the ticks of a picture.
  void unsent_send();
  std::vector<uint8_t> unsent_;
  std::vector<AHEAD> ahead_;
  bool surfaces_ahead_ = false;  // asked for after the frames ahead
  uint64_t answers_read_ = 0;
  uint64_t frames_not_run_ = 0;
  // Whether a request since the last fetch may have changed a surface.
  mutable bool surfaces_stale_ = true;
};

// The bitmaps the module's elements show, from its records.
std::vector<int32_t> module_bitmap_ids_shown(const MODULE_RECORDS& records);
