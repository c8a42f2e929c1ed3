#include "host/cli/commands.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "host/cli/default_panel.h"
#include "host/cli/module_locator.h"
#include "host/cli/panel_ini.h"
#include "host/cli/reports.h"
#include "host/core/gauge_host.h"
#include "host/core/host_error.h"
#include "host/core/module_resources.h"
#include "host/core/panel_mouse.h"
#include "host/render/panel_renderer.h"
#include "host/render/png_file.h"

namespace {

std::optional<uint32_t> whole_number(const std::string& text) {
  if (text.empty() || text.find_first_of(" \t+-") != std::string::npos) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  unsigned long long value = std::strtoull(text.c_str(), &end, 0);
  if (errno || *end || value > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(value);
}

// What every command that runs gauges sets up, in the order it may fail:
// the command line's own values first, then the module, its bitmaps and
// the panel.
struct HOST_SESSION {
  explicit HOST_SESSION(const HOST_OPTIONS& options)
      : module(module_locate(options.module)),
        resources(module),
        bitmaps(bitmap_source_of(resources), module.path()),
        host(module, bitmaps.size_lookup()),
        renderer(bitmaps, fonts) {
    if (options.gauge)
      host.gauge_load(*options.gauge, options.scale);
    else
      host.panel_load(options.panel ? panel_ini_read(*options.panel) : default_panel(), options.scale);
  }

  MODULE_LIBRARY module;
  MODULE_RESOURCES resources;
  BITMAP_LIBRARY bitmaps;
  FONT_LIBRARY fonts;
  GAUGE_HOST host;
  PANEL_RENDERER renderer;
};

struct HOST_STATE {
  std::vector<std::pair<uint32_t, double>> sets;
  std::vector<uint32_t> fails;
};

HOST_STATE options_check(const HOST_OPTIONS& options) {
  if (!(options.scale > 0) || options.scale > HOST_SCALE_MAX)
    throw HOST_INPUT_ERROR("--scale must be above 0 and at most " + std::to_string(static_cast<int>(HOST_SCALE_MAX)));
  if (!(options.night >= 0 && options.night <= 1))
    throw HOST_INPUT_ERROR("--night must be from 0 (day) to 1 (dark)");
  if (options.output && options.output->empty()) throw HOST_INPUT_ERROR("-o needs a file name");
  if (options.gauge && options.panel)
    throw HOST_INPUT_ERROR("--gauge shows one gauge alone and takes no --panel");
  HOST_STATE state;
  for (const std::string& set : options.sets) state.sets.push_back(token_setting_parse(set));
  for (const std::string& fail : options.fails) state.fails.push_back(failure_key_parse(fail));
  return state;
}

void state_apply(GAUGE_HOST& host, const HOST_STATE& state) {
  for (auto [token, value] : state.sets) token_store_set(host.tokens(), token, value);
  for (uint32_t key : state.fails) host.failures().insert(key);
}

void picture_write(HOST_SESSION& session, const HOST_OPTIONS& options, const std::string& path,
                   std::ostream& out) {
  cairo_surface_t* picture = session.renderer.draw(session.host, options.night, true);
  png_file_write(picture, path);
  out << "wrote " << path << " (" << cairo_image_surface_get_width(picture) << " x "
      << cairo_image_surface_get_height(picture) << " pixels)\n";
}

}  // namespace

std::pair<uint32_t, double> token_setting_parse(const std::string& text) {
  size_t equals = text.find('=');
  if (equals == std::string::npos)
    throw HOST_INPUT_ERROR("--set " + text + ": write it as TOKEN=VALUE, for example 74=12000");
  std::string token_text = text.substr(0, equals), value_text = text.substr(equals + 1);
  std::optional<uint32_t> token = whole_number(token_text);
  if (!token || *token == 0)
    throw HOST_INPUT_ERROR("--set " + text + ": the token \"" + token_text + "\" is not a token number");
  errno = 0;
  char* end = nullptr;
  double value = std::strtod(value_text.c_str(), &end);
  if (value_text.empty() || *end || errno == ERANGE)
    throw HOST_INPUT_ERROR("--set " + text + ": the value \"" + value_text + "\" is not a number");
  return {*token, value};
}

uint32_t failure_key_parse(const std::string& text) {
  std::optional<uint32_t> key = whole_number(text);
  if (!key || *key == 0) throw HOST_INPUT_ERROR("--fail " + text + ": not a failure key number");
  return *key;
}

int command_list(const std::optional<std::string>& module_path, std::ostream& out) {
  MODULE_LIBRARY module(module_locate(module_path));
  report_module(out, module);
  return 0;
}

int command_render(const HOST_OPTIONS& options, std::ostream& out) {
  HOST_STATE state = options_check(options);
  HOST_SESSION session(options);
  session.renderer.bitmaps_check(session.host);
  state_apply(session.host, state);
  session.host.frame();
  std::string path = options.output ? *options.output : (options.gauge ? *options.gauge : "panel") + std::string(".png");
  picture_write(session, options, path, out);
  return 0;
}

int command_click(const HOST_OPTIONS& options, int32_t x, int32_t y, int32_t hold_ms, std::ostream& out) {
  HOST_STATE state = options_check(options);
  if (hold_ms < 0 || hold_ms > MOUSE_HOLD_MAX_MS)
    throw HOST_INPUT_ERROR("--hold must be from 0 to " + std::to_string(MOUSE_HOLD_MAX_MS) + " ms");
  HOST_SESSION session(options);
  if (options.output) session.renderer.bitmaps_check(session.host);
  state_apply(session.host, state);
  std::vector<bool> before;
  for (const PANEL_WINDOW& window : session.host.windows()) before.push_back(window.visible);
  PRESS_REPORT press = panel_press(session.host, x, y, hold_ms);
  // The picture first: if it cannot be written, the report is not given.
  std::ostringstream written;
  if (options.output) {
    session.host.frame();
    picture_write(session, options, *options.output, written);
  }
  report_press(out, press, session.host, before);
  out << written.str();
  return 0;
}
