// The live view's loop: the panel, its module and the flight, run on the
// program's main thread at the tick rate `run` uses for pictures at
// LIVE_FPS. Each turn takes the page's messages, flies the ticks that
// are due at the flight's time rate, repeats a held button every 100 ms,
// and draws a picture when something changed, at most LIVE_FPS a second,
// for as long as a page watches. Paused, the flight's time stands still
// but the panel is drawn on until what it shows has come to rest (the
// host moves a needle only so far a frame); then the loop only waits.
//
// The pictures are drawn at the scale the pages ask for, the largest of
// them: the panel as large as the page shows it, times its screen's
// pixels a point. The module's layout stays as it is.
//
// When a module's file or the panel file changes, the session is built
// anew from them and the flight, overrides and failures carried over;
// one that fails to load, or to run its first frame, is dropped and the
// last good one runs on. A module that crashes while flying is started
// again from its file, and until one runs, the page shows why.
//
// A scenario waits for the first page, then plays; it can be played from
// any moment of it (played from its start, quickly, up to there), taken
// over by the pilot and taken back.
#pragma once

#include <cairo.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/core/press_record.h"
#include "host/live/live_channel.h"
#include "host/render/hotspot_painter.h"
#include "host/live/live_server.h"
#include "host/session/host_options.h"
#include "host/session/host_session.h"
#include "host/session/host_state.h"
#include "host/sim/live_flight.h"
#include "host/sim/scenario.h"

constexpr int LIVE_FPS = 30;

struct LIVE_OPTIONS {
  HOST_OPTIONS host;
  std::optional<std::string> scenario;
  bool start_now = false;  // the scenario plays before a page watches
  std::string bind = "127.0.0.1";
  int port = LIVE_PORT_DEFAULT;
  bool open = false;  // in the user's browser, once it serves
};

class LIVE_LOOP {
 public:
  // Opens the session and the flight: throws as the other commands do for
  // a module or panel that cannot run.
  LIVE_LOOP(const LIVE_OPTIONS& options, LIVE_CHANNEL& channel, std::ostream& err);
  ~LIVE_LOOP();

  // Until `stop` is set or the channel is closed.
  void run(const std::atomic<bool>& stop);

  // One turn, for tests: what is waiting is acted on, due ticks flown.
  void turn();

 private:
  using CLOCK = std::chrono::steady_clock;
  struct HELD {
    PRESS_REPORT press;
    CLOCK::time_point started, seen;
    int32_t next_ms = MOUSE_REPEAT_MS;
    // For the last press's record: the windows before it, and what its
    // steps changed of the tokens, the flight's own changes between aside.
    std::vector<bool> shown_before;
    std::vector<TOKEN_CHANGE> changes;
  };
  // A watched file as it stands: its time and size, or what is wrong
  // with it (a directory, a loop of links, gone).
  struct FILE_STAMP {
    std::filesystem::file_time_type time{};
    uintmax_t size = 0;
    std::string problem;
    bool operator==(const FILE_STAMP&) const = default;
  };
  struct WATCHED {
    std::filesystem::path path;
    bool module = false;  // else the panel file
    FILE_STAMP stamp;
    std::optional<FILE_STAMP> pending;
  };

  std::unique_ptr<HOST_SESSION> session_open(std::ostream& err);
  void session_carry(HOST_SESSION& from, HOST_SESSION& to);
  static FILE_STAMP file_stamp(const std::filesystem::path& path);
  void files_watch();
  // What changed and has held still since the last look, said of each
  // file; "" when nothing did.
  std::string files_changed();
  // A module file that is not as it was when it was loaded: changed in
  // place or gone, said of it ("" when all are as loaded).
  std::string module_file_change() const;
  // False when the session before runs on. Never throws: a module that
  // fails in its first frame here is crashed().
  bool reload(const std::string& why);
  // The module failed: it is started again after a delay that grows
  // while it keeps failing.
  void crashed(const std::string& what);
  void restart_if_due();

  LIVE_REPLY handle(const LIVE_INPUT& input);
  LIVE_REPLY press_start(int32_t x, int32_t y);
  void press_end();
  // The last press as the page shows it, as text and as data.
  void press_show(const PRESS_RECORD& press);
  // A press of the scenario shows as the last once it is let go.
  void scenario_presses_show();
  // The pages watching now: the scales they ask for, and a newcomer's
  // whole picture and state; a scenario waiting for the first starts.
  void pages_follow();
  void draw_scale_choose();
  // Pausing stops the flight's time; what moves comes to rest.
  void pause_set(bool paused);
  void ticks_fly();
  void repeats_run();
  // After something changed the panel: drawn at once, and while paused
  // drawn on until it comes to rest.
  void refresh();
  void settle_step();
  // The scenario from its start, as the command line began it, then
  // flown to `t` seconds over the next turns.
  void scenario_seek(double t);
  void seek_step();
  void picture_draw();
  void state_send();
  void notice_send(const std::string& level, const std::string& text);
  // What stays wrong until fixed (a module file gone, a reload that
  // failed): shown by every page from the state until it is cleared.
  void problem_set(const std::string& cause, const std::string& text);
  void problem_clear(const std::string& cause);
  std::string hover_json(int32_t x, int32_t y);

  LIVE_OPTIONS options_;
  LIVE_CHANNEL& channel_;
  HOST_STATE start_;  // what the command line set, for a scenario played again
  std::optional<SCENARIO> scenario_;
  std::vector<NAV_STATION> stations_;
  std::unique_ptr<HOST_SESSION> session_;
  std::vector<bool> windows_start_;  // each window shown at the start
  std::unique_ptr<LIVE_FLIGHT> flight_;
  std::set<uint32_t> tokens_read_, failures_read_;
  std::vector<WATCHED> watched_;
  std::string error_;  // why no module runs
  std::map<std::string, std::string> problems_;
  // Restarts of a failed module: how many in a row, and when the next is.
  int failures_ = 0;
  CLOCK::time_point restart_at_, running_since_;

  bool paused_ = true;
  bool page_awaited_ = false;  // the scenario waits for the first page
  std::optional<double> seek_to_;
  double rate_ = 1;
  double night_ = 0;
  bool hotspots_ = false;
  std::map<uint64_t, double> scales_asked_;  // by page
  double draw_scale_ = 1;
  std::set<uint64_t> pages_;
  uint64_t pages_joined_ = 0;
  std::optional<HELD> held_;
  HOTSPOT_OVERLAY marked_;  // the picture with the hotspots over it
  std::shared_ptr<const FRAME_TILES> shown_;  // the last picture published
  bool shown_whole_ = true;  // the next picture is taken whole
  // What the last press did, as data with the lines click prints; null
  // before the first.
  nlohmann::json last_press_record_;
  size_t scenario_presses_shown_ = 0;

  CLOCK::time_point flown_until_;  // the wall time the flight has caught up with
  double tick_debt_ = 0;           // ticks due, not yet flown
  CLOCK::time_point drawn_at_, state_at_, watched_at_;
  bool changed_ = true;
  bool state_due_ = true;  // something changed that the state tells
  bool settling_ = false;
  CLOCK::time_point settle_until_;
  uint64_t pictures_ = 0;
  uint64_t input_id_ = 0;
};

int command_live(const LIVE_OPTIONS& options, std::ostream& out, std::ostream& err, const std::atomic<bool>& stop);
