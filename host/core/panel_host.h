// The seam through which gaugehost's commands, reports and simulated
// aircraft drive a panel of a module's gauges. What crosses it is what the
// stages after the module need: the windows and gauges with their element
// states and drawing surfaces, the tokens, failures and GPS records the
// module reads, and what a press found and did. GAUGE_HOST implements it
// with the module loaded in the same process; gaugehost itself runs every
// module in a runner process of its own, through the same seam.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/core/failures.h"
#include "host/core/gauge_instance.h"
#include "host/core/gps_records.h"
#include "host/core/panel_config.h"
#include "host/core/panel_events.h"
#include "host/core/panel_services.h"
#include "host/core/token_store.h"

struct PANEL_WINDOW {
  int number = 0;
  std::string ident;
  std::optional<uint32_t> id;  // the ident, when it is a number
  int32_t x = 0, y = 0, width = 0, height = 0;  // screen pixels, scaled
  bool visible = true;
  std::optional<uint32_t> background;  // 0x00RRGGBB
  std::vector<size_t> gauges;          // indices into PANEL_HOST::gauges(), draw order
  bool operator==(const PANEL_WINDOW&) const = default;
};

// A module a panel's gauges come from, as the reports name it.
struct LOADED_MODULE {
  std::string path;
  std::string name;   // the library name panel lines give it
  std::string build;  // "linux64", "linux32", "win32", "win64"
};

constexpr double HOST_SCALE_MAX = 8.0;
constexpr int32_t MOUSE_REPEAT_MS = 100;
constexpr int32_t MOUSE_HOLD_MAX_MS = 600000;

struct MOUSE_CALL {
  int32_t at_ms = 0;  // since the press
  int32_t x = 0, y = 0;
  uint32_t flags = 0;
  int32_t result = 0;
  bool operator==(const MOUSE_CALL&) const = default;
};

struct PRESS_REPORT {
  int32_t x = 0, y = 0;  // the screen point pressed
  const PANEL_WINDOW* window = nullptr;
  const GAUGE_INSTANCE* gauge = nullptr;
  double design_x = 0, design_y = 0;  // on the gauge's background
  const MOUSE_AREA* area = nullptr;   // the innermost area under the point
  bool child = false;                 // the area is a child
  int32_t cursor = CURSOR_NONE;
  uint32_t help_id = 0;
  bool has_tooltip = false;
  std::string tooltip;  // Windows-1252
  int32_t held_ms = 0;
  bool acts = false;                  // a child that takes left presses
  bool repeats = false;               // and repeats them while held
  int32_t click_x = 0, click_y = 0;   // from the child's corner, screen pixels
  std::vector<MOUSE_CALL> mouse_calls;
  std::vector<EVENT_SENT> events;
  std::vector<HOST_CALL> host_calls;
  bool operator==(const PRESS_REPORT&) const = default;
};

class PANEL_HOST {
 public:
  virtual ~PANEL_HOST() = default;
  PANEL_HOST(const PANEL_HOST&) = delete;
  PANEL_HOST& operator=(const PANEL_HOST&) = delete;

  // Every gauge is found by name in the module's table. Throws
  // HOST_INPUT_ERROR for a configuration the host cannot show, with its
  // file and line, and MODULE_ERROR for a gauge it cannot run.
  virtual void panel_load(const PANEL_CONFIG& config, double scale) = 0;
  // One gauge alone on a see-through window of its own size.
  virtual void gauge_load(const std::string& name, double scale) = 0;

  // For every gauge on a visible window: bind its records, update its
  // values, give the gauge callback its pre-draw notification.
  virtual void frame() = 0;
  // A frame, with the module's calls to the host during it.
  virtual std::vector<HOST_CALL> frame_recorded() = 0;

  // Frames whose answers may wait, for a host whose module runs elsewhere:
  // up to frames_ahead_max() are sent without waiting, each made from the
  // stores as they are (they may go together, at surfaces_ahead() or
  // frames_settle()), and answered together by frames_settle(), which
  // must come before anything else asks the module or reads what a frame
  // changes; meanwhile the panel stays as the last answers left it, and may
  // be drawn so once surfaces_fetch() has come before. Of those sent,
  // frames_settle() returns how many the module ran: it runs none made
  // before an answer that changed the stores (tokens or GPS records) was
  // read, and then leaves the stores as that answer left them, for the
  // caller to make those frames again. A host whose frames_ahead_max() is
  // 0 sends none ahead: its frame_ahead() is frame().
  virtual size_t frames_ahead_max() const { return 0; }
  virtual void frame_ahead() { frame(); }
  virtual size_t frames_settle() { return 0; }
  // With frames sent ahead: the drawing surfaces as they will leave them,
  // asked for now and taken in by frames_settle(), for a draw after it.
  virtual void surfaces_ahead() {}

  // A press that unfolds along with the host's own frames: the start
  // finds the area and acts on it; each repeat, for a child with the
  // repeat flag, acts again `at_ms` after the start. Only the press's own
  // calls and events go into the report.
  virtual PRESS_REPORT press_start(int32_t x, int32_t y) = 0;
  virtual void press_repeat(PRESS_REPORT& press, int32_t at_ms) = 0;
  // What is under a point, without pressing.
  virtual PRESS_REPORT hover(int32_t x, int32_t y) = 0;

  virtual const std::string& module_path() const = 0;

  // Shows or hides window `index` of windows(), bumping the layout's
  // revision when it changes: a panel of several modules keeps one set of
  // windows, so what one module's press toggled is shown or hidden for
  // the others too.
  virtual void window_visible_set(size_t index, bool visible);

  // Brings the gauges' drawing surfaces up to their last frame, for a host
  // that keeps them elsewhere until they are drawn; the drawing stage calls
  // it before it reads them.
  virtual void surfaces_fetch() const {}

  TOKEN_STORE& tokens() { return tokens_; }
  const TOKEN_STORE& tokens() const { return tokens_; }
  FAILURE_SET& failures() { return failures_; }
  const FAILURE_SET& failures() const { return failures_; }
  GPS_RECORDS& gps() { return *gps_; }
  const GPS_RECORDS& gps() const { return *gps_; }

  const std::vector<PANEL_WINDOW>& windows() const { return windows_; }
  const PANEL_WINDOW* window_by_id(uint32_t id) const;
  const std::vector<std::unique_ptr<GAUGE_INSTANCE>>& gauges() const { return gauges_; }
  GAUGE_INSTANCE* gauge_by_name(const std::string& name) const;
  int32_t screen_width() const { return screen_width_; }
  int32_t screen_height() const { return screen_height_; }
  double scale() const { return scale_; }
  uint64_t frames() const { return frames_; }
  // Bumped whenever a window is shown or hidden.
  uint64_t layout_revision() const { return layout_revision_; }

  // The flight's time, for messages about what the module was doing.
  void flight_time_set(double seconds) { flight_time_ = seconds; }
  std::optional<double> flight_time() const { return flight_time_; }

 protected:
  explicit PANEL_HOST(GPS_RECORDS& gps) : gps_(&gps) {}
  void screen_measure();

  TOKEN_STORE tokens_;
  FAILURE_SET failures_;
  GPS_RECORDS* gps_;
  std::vector<PANEL_WINDOW> windows_;
  std::vector<std::unique_ptr<GAUGE_INSTANCE>> gauges_;
  int32_t screen_width_ = 0, screen_height_ = 0;
  double scale_ = 1;
  uint64_t frames_ = 0;
  uint64_t layout_revision_ = 0;
  std::optional<double> flight_time_;
};

// The topmost gauge under a screen point, as a press finds it: the
// topmost visible window under it, then the last gauge in its draw order
// whose background or mouse areas hold the point.
struct PANEL_POINT {
  const PANEL_WINDOW* window = nullptr;
  std::optional<size_t> gauge;        // into PANEL_HOST::gauges()
  double design_x = 0, design_y = 0;  // on the gauge's background
};

PANEL_POINT panel_point_find(const PANEL_HOST& host, int32_t x, int32_t y);

// Runs a frame first, so the press meets what a picture would show, and
// one more for each repeat while the button is held.
PRESS_REPORT panel_press(PANEL_HOST& host, int32_t x, int32_t y, int32_t hold_ms);

// The panel's scale, checked: above 0 and at most HOST_SCALE_MAX.
void panel_scale_check(double scale);
