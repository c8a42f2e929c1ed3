// The host with the module in its own process: loads a panel of the
// module's gauges onto windows, answers the module's service calls, and
// runs frames. Drawing reads the results; presses go through
// panel_mouse.h.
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
#include "host/core/panel_host.h"
#include "host/core/panel_services.h"
#include "host/core/token_store.h"

class GAUGE_HOST final : public PANEL_HOST, private PANEL_SERVICES_HANDLER {
 public:
  // The module stays the caller's and must outlive the host. Throws
  // MODULE_ERROR while another host is live in the process.
  GAUGE_HOST(const MODULE_LIBRARY& module, BITMAP_SIZE_LOOKUP sizes);
  ~GAUGE_HOST() override;
  GAUGE_HOST(const GAUGE_HOST&) = delete;
  GAUGE_HOST& operator=(const GAUGE_HOST&) = delete;

  void panel_load(const PANEL_CONFIG& config, double scale) override;
  void gauge_load(const std::string& name, double scale) override;
  void frame() override;
  std::vector<HOST_CALL> frame_recorded() override;
  PRESS_REPORT press_start(int32_t x, int32_t y) override;
  void press_repeat(PRESS_REPORT& press, int32_t at_ms) override;
  PRESS_REPORT hover(int32_t x, int32_t y) override;
  const std::string& module_path() const override { return module_.path(); }

  NAMED_VARIABLES& named_variables() { return named_; }
  const MODULE_LIBRARY& module() const { return module_; }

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

  const MODULE_LIBRARY& module_;
  BITMAP_SIZE_LOOKUP sizes_;
  PANEL_SERVICES services_;
  NAMED_VARIABLES named_;
  bool recording_events_ = false;
  std::vector<EVENT_SENT> events_;
};

// The module's file name without directory and extension.
std::string module_file_stem(const std::string& path);

// Whether a configuration's module name means the loaded module: the same
// name in any case, with or without the 64-bit build's "x64" suffix.
bool module_name_matches(const std::string& configured, const std::string& module_path);
