// The host: loads a panel of a module's gauges onto windows, answers the
// module's service calls, and runs frames. Each frame, for every gauge on a
// visible window: bind its records, update its values, give the gauge
// callback its pre-draw notification. Drawing reads the results; presses
// go through panel_mouse.h.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/core/bitmap_sizes.h"
#include "host/core/failures.h"
#include "host/core/gauge_instance.h"
#include "host/core/gps_records.h"
#include "host/core/module_library.h"
#include "host/core/named_variables.h"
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
  std::vector<size_t> gauges;          // indices into GAUGE_HOST::gauges(), draw order
};

constexpr double HOST_SCALE_MAX = 8.0;

class GAUGE_HOST final : private PANEL_SERVICES_HANDLER {
 public:
  // The module stays the caller's and must outlive the host. Throws
  // MODULE_ERROR while another host is live in the process.
  GAUGE_HOST(const MODULE_LIBRARY& module, BITMAP_SIZE_LOOKUP sizes);
  ~GAUGE_HOST() override;
  GAUGE_HOST(const GAUGE_HOST&) = delete;
  GAUGE_HOST& operator=(const GAUGE_HOST&) = delete;

  // Every gauge is found by name in the module's table. Throws
  // HOST_INPUT_ERROR for a configuration the host cannot show, with its
  // file and line, and MODULE_ERROR for a gauge it cannot run.
  void panel_load(const PANEL_CONFIG& config, double scale);
  // One gauge alone on a see-through window of its own size.
  void gauge_load(const std::string& name, double scale);

  void frame();

  TOKEN_STORE& tokens() { return tokens_; }
  const TOKEN_STORE& tokens() const { return tokens_; }
  FAILURE_SET& failures() { return failures_; }
  const FAILURE_SET& failures() const { return failures_; }
  GPS_RECORDS& gps() { return gps_; }
  NAMED_VARIABLES& named_variables() { return named_; }
  const MODULE_LIBRARY& module() const { return module_; }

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

  // For the press stage: the module's calls while recording, events sent,
  // and a mouse function called as the host calls it.
  PANEL_SERVICES& services() { return services_; }
  void events_record_start();
  std::vector<EVENT_SENT> events_record_stop();
  void event_send(uint32_t id, uint32_t value, bool by_module);
  int32_t mouse_call(GAUGE_INSTANCE& gauge, MOUSE_FUNCTION function, int32_t x, int32_t y,
                     uint32_t flags);

 private:
  int32_t panel_services_window_toggle(uint32_t window_id) override;
  void panel_services_key_event(uint32_t event_id, uint32_t value) override;
  void* panel_services_named_variable(const char* name) override;
  void panel_services_lookup(MODULE_VAR& var) override;

  void panel_build(const PANEL_CONFIG& config, double scale);
  size_t gauge_add(GAUGEHDR* header, const GAUGE_PLACEMENT& place);
  void panel_clear();
  void screen_measure();

  const MODULE_LIBRARY& module_;
  BITMAP_SIZE_LOOKUP sizes_;
  PANEL_SERVICES services_;
  TOKEN_STORE tokens_;
  FAILURE_SET failures_;
  GPS_RECORDS& gps_;
  NAMED_VARIABLES named_;
  std::vector<PANEL_WINDOW> windows_;
  std::vector<std::unique_ptr<GAUGE_INSTANCE>> gauges_;
  int32_t screen_width_ = 0, screen_height_ = 0;
  double scale_ = 1;
  uint64_t frames_ = 0;
  uint64_t layout_revision_ = 0;
  bool recording_events_ = false;
  std::vector<EVENT_SENT> events_;
};

// The module's file name without directory and extension.
std::string module_file_stem(const std::string& path);

// Whether a configuration's module name means the loaded module: the same
// name in any case, with or without the 64-bit build's "x64" suffix.
bool module_name_matches(const std::string& configured, const std::string& module_path);
