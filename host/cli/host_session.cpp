#include "host/cli/host_session.h"

#include <cctype>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>

#include "host/cli/default_panel.h"
#include "host/cli/module_locator.h"
#include "host/cli/panel_ini.h"
#include "host/core/gauge_inputs.h"
#include "host/core/host_error.h"
#include "host/remote/module_build.h"
#include "host/sim/cockpit_tokens.h"
#include "host/sim/flight_player.h"
#include "model/token_names.h"

// The module's file is checked for a library of a build gaugehost runs
// before its resources are read, so a foreign file gets the clearer word.
MODULE_RESOURCES resources_read(const std::string& path) {
  module_build_of(path);
  return MODULE_RESOURCES(path);
}

void version_notes_print(const REMOTE_HOST& host) {
  for (const std::string& note : host.version_notes())
    std::cerr << "gaugehost: warning: " << host.module_path() << ": " << note << "\n";
}

namespace {

std::string resources_none_text(const std::string& path) {
  return path + ": the module carries no resources; gaugehost reads a native module's bitmaps from its " +
         MODULE_RESOURCE_SECTION + " section, and a DLL's from its resource directory";
}

// A module without resources has nothing to draw with, said once, once
// the module has loaded; its values, angles and mouse areas need no
// pixels, so a command that draws nothing places its gauges as if every
// bitmap were one pixel square.
void resources_none_say(const std::string& path, bool draws, std::ostream& err) {
  if (draws) throw HOST_INPUT_ERROR(resources_none_text(path) + ": there is nothing to draw its gauges with");
  err << "gaugehost: note: " << resources_none_text(path) << "; every bitmap is taken as 1 x 1 pixel\n";
}

}  // namespace

BITMAP_SIZE_LOOKUP bitmap_sizes_unit() {
  return [](int32_t) { return std::optional<BITMAP_SIZE>({1, 1}); };
}

// The module a session runs: the one given (--module, or
// $GAUGEHOST_MODULE); for a panel file, the library its first gauge line
// names, looked up by name; else the built one.
std::string session_module(const HOST_OPTIONS& options) {
  if (options.module || !options.panel) return module_locate(options.module);
  if (const char* environment = std::getenv("GAUGEHOST_MODULE"); environment && *environment)
    return environment;
  PANEL_CONFIG panel = panel_ini_read(*options.panel);
  for (const PANEL_WINDOW_CONFIG& window : panel.windows)
    for (const PANEL_GAUGE_CONFIG& gauge : window.gauges) {
      if (std::optional<std::string> found = module_find_by_name(gauge.module, *options.panel, options.gauge_folders))
        return *found;
      std::string built = module_locate(std::nullopt);
      if (module_name_matches(gauge.module, built)) return built;
      throw HOST_INPUT_ERROR(gauge.source + ": no library named " + gauge.module +
                             " beside the panel, in a folder given with --gauges or beside gaugehost; "
                             "give it with --module");
    }
  return module_locate(std::nullopt);
}

// A module without resources is sized as one-pixel bitmaps, which the
// runner is told for the bitmaps its elements show; a module whose gauges
// show none (string boxes alone) needs none, and is said nothing of.
void resources_check(const REMOTE_HOST& host, bool bare, bool draws, std::ostream& err) {
  if (bare && !module_bitmap_ids_shown(host.records()).empty()) resources_none_say(host.module_path(), draws, err);
}

HOST_SESSION::HOST_SESSION(const HOST_OPTIONS& options, std::ostream& err, bool draws)
    : path(session_module(options)),
      resources(resources_read(path)),
      bare(resources.empty()),
      bitmaps(bitmap_source_of(resources), path),
      sizes(bare ? bitmap_sizes_unit() : bitmaps.size_lookup()),
      host(path, resources.bitmap_ids(), sizes),
      renderer(bitmaps, fonts) {
  version_notes_print(host);
  resources_check(host, bare, draws, err);
  if (options.gauge)
    host.gauge_load(*options.gauge, options.scale);
  else {
    PANEL_CONFIG panel = options.panel ? panel_ini_read(*options.panel) : default_panel_of(host.records(), sizes);
    for (const std::string& warning : panel.warnings) err << "gaugehost: warning: " << warning << "\n";
    host.panel_load(panel, options.scale);
  }
}

HOST_STATE options_check(const HOST_OPTIONS& options) {
  if (!(options.scale > 0) || options.scale > HOST_SCALE_MAX)
    throw HOST_INPUT_ERROR("--scale must be above 0 and at most " + std::to_string(static_cast<int>(HOST_SCALE_MAX)));
  if (!(options.night >= 0 && options.night <= 1))
    throw HOST_INPUT_ERROR("--night must be from 0 (day) to 1 (dark)");
  if (options.output && options.output->empty()) throw HOST_INPUT_ERROR("-o needs a file name");
  if (options.output) {
    std::string name = *options.output;
    std::string ending = name.size() >= 4 ? name.substr(name.size() - 4) : "";
    for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A device or a pipe takes the picture whatever its name; a directory
    // is refused for what it is, when the picture is written.
    std::error_code error;
    auto type = std::filesystem::status(name, error).type();
    bool not_a_name = type == std::filesystem::file_type::character || type == std::filesystem::file_type::fifo ||
                      type == std::filesystem::file_type::directory;
    if (ending != ".png" && !not_a_name)
      throw HOST_INPUT_ERROR("-o " + name + ": the picture is a PNG; give a name ending in .png");
  }
  if (options.gauge && options.panel)
    throw HOST_INPUT_ERROR("--gauge shows one gauge alone and takes no --panel");
  HOST_STATE state;
  for (const std::string& set : options.sets) state.sets.push_back(token_setting_parse(set));
  for (const std::string& fail : options.fails) state.fails.push_back(failure_key_parse(fail));
  if (options.plan) state.plan = scenario_plan_read(*options.plan);
  return state;
}

// The failures first, so the aircraft's state is what they leave (no
// power: no signal), then the values given, over it.
void state_apply(PANEL_HOST& host, const HOST_STATE& state, bool cold) {
  for (uint32_t key : state.fails) host.failures().insert(key);
  // The plan before the receiver works out its next waypoint.
  if (state.plan) gps_plan_write(host.gps(), state.plan->plan, state.plan->active_waypoint);
  if (!cold) cockpit_standard_day_write(host.tokens(), host.gps(), host.failures());
  for (auto [token, value] : state.sets) token_store_set(host.tokens(), token, value);
}

namespace {

std::string token_text(uint32_t token) {
  const TOKEN_NAME* name = token_name_of(token);
  return name ? std::string(name->name) + " (token " + std::to_string(token) + ")" : "token " + std::to_string(token);
}

}  // namespace

// Runs the frame the picture or report shows, and warns of a value given
// that no gauge of the panel reads: accepted, since a module may read it
// in a state not reached here, but most often a slip of the finger.
void state_frame(PANEL_HOST& host, const HOST_STATE& state, std::ostream& err) {
  GAUGE_INPUTS inputs = panel_inputs(host);
  std::set<uint32_t> warned;
  for (auto [token, value] : state.sets)
    if (!inputs.tokens.count(token) && warned.insert(token).second)
      err << "gaugehost: warning: --set " << token_text(token) << ": no gauge on the panel reads it\n";
  for (uint32_t key : state.fails)
    if (!inputs.failure_keys.count(key))
      err << "gaugehost: warning: --fail " << failure_key_text(key) << ": no gauge on the panel reacts to it\n";
}
