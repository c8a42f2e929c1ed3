#include "host/cli/commands.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <memory>
#include <set>
#include <sstream>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "host/cli/default_panel.h"
#include "host/cli/module_locator.h"
#include "host/cli/panel_ini.h"
#include "host/cli/progress_bar.h"
#include "host/cli/reports.h"
#include "host/core/element_tree.h"
#include "host/core/gauge_inputs.h"
#include "host/core/host_error.h"
#include "host/core/module_resources.h"
#include "host/core/name_suggest.h"
#include "host/core/panel_host.h"
#include "host/remote/remote_host.h"
#include "host/lint/module_lint.h"
#include "host/render/hotspot_painter.h"
#include "host/render/panel_renderer.h"
#include "host/render/output_file.h"
#include "host/render/png_file.h"
#include "host/report/flight_run.h"
#include "host/sim/cockpit_tokens.h"
#include "host/sim/flight_player.h"
#include "host/sim/scenario.h"
#include "model/token_names.h"

namespace {

std::optional<uint32_t> whole_number(const std::string& text) {
  if (text.empty() || text.find_first_of(" \t+-") != std::string::npos) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  unsigned long long value = std::strtoull(text.c_str(), &end, 0);
  if (errno || *end || value > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(value);
}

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

// What every command that runs gauges sets up, in the order it may fail:
// the command line's own values first, then the module, its bitmaps and
// the panel.
// The module runs in a runner process of its own, whatever its build;
// its bitmaps gaugehost reads from the file itself.
struct HOST_SESSION {
  // The panel reader's warnings go to `err`. `draws`: the command makes
  // pictures.
  HOST_SESSION(const HOST_OPTIONS& options, std::ostream& err, bool draws)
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

  std::string path;
  MODULE_RESOURCES resources;
  bool bare;
  BITMAP_LIBRARY bitmaps;
  BITMAP_SIZE_LOOKUP sizes;
  FONT_LIBRARY fonts;
  REMOTE_HOST host;
  PANEL_RENDERER renderer;
};

struct HOST_STATE {
  std::vector<std::pair<uint32_t, double>> sets;
  std::vector<uint32_t> fails;
  std::optional<SCENARIO> plan;
};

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

std::string token_text(uint32_t token) {
  const TOKEN_NAME* name = token_name_of(token);
  return name ? std::string(name->name) + " (token " + std::to_string(token) + ")" : "token " + std::to_string(token);
}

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

void picture_write(HOST_SESSION& session, const HOST_OPTIONS& options, const std::string& path,
                   std::ostream& out) {
  cairo_surface_t* picture = session.renderer.draw(session.host, options.night, true);
  if (options.hotspots) {
    cairo_t* cr = cairo_create(picture);
    hotspots_paint(cr, session.host, session.fonts);
    cairo_destroy(cr);
  }
  png_file_write(picture, path);
  out << "wrote " << path << " (" << cairo_image_surface_get_width(picture) << " x "
      << cairo_image_surface_get_height(picture) << " pixels)\n";
}

}  // namespace

std::pair<uint32_t, double> token_setting_parse(const std::string& text) {
  size_t equals = text.find('=');
  if (equals == std::string::npos)
    throw HOST_INPUT_ERROR("--set " + text + ": write it as NAME=VALUE or TOKEN=VALUE, for example ALTITUDE=5000 or 74=5000");
  std::string token_text = text.substr(0, equals), value_text = text.substr(equals + 1);
  // A name takes its value in the unit people use; a number, raw.
  const TOKEN_NAME* named = token_name_find(token_text);
  std::optional<uint32_t> token = named ? std::optional<uint32_t>(named->token) : whole_number(token_text);
  if (!token || *token == 0) {
    std::vector<std::string> names;
    for (const TOKEN_NAME& entry : TOKEN_NAMES) names.push_back(entry.name);
    std::string hint = name_did_you_mean(token_text, names);
    throw HOST_INPUT_ERROR("--set " + text + ": the token \"" + token_text + "\" is not a token name or number" +
                           (hint.empty() ? "; gaugehost tokens lists them" : hint));
  }
  errno = 0;
  char* end = nullptr;
  double value = std::strtod(value_text.c_str(), &end);
  // A value too small for a double's full precision (4.9e-324) is still
  // that number; only one past the largest double is not.
  if (value_text.empty() || *end || (errno == ERANGE && std::isinf(value)))
    throw HOST_INPUT_ERROR("--set " + text + ": the value \"" + value_text + "\" is not a number");
  return {*token, named ? value * named->raw_per_unit : value};
}

uint32_t failure_key_parse(const std::string& text) {
  if (const FAILURE_NAME* named = failure_name_find(text)) return named->key;
  std::optional<uint32_t> key = whole_number(text);
  if (!key || *key == 0) {
    std::vector<std::string> names;
    for (const FAILURE_NAME& entry : FAILURE_NAMES) names.push_back(entry.name);
    std::string hint = name_did_you_mean(text, names);
    throw HOST_INPUT_ERROR("--fail " + text + ": not a failure name or key number" +
                           (hint.empty() ? "; gaugehost tokens lists them" : hint));
  }
  return *key;
}

int command_list(const std::optional<std::string>& module_path, std::ostream& out) {
  REMOTE_HOST host(module_locate(module_path), {}, nullptr);
  version_notes_print(host);
  report_module(out, host.records());
  return 0;
}

int command_list_json(const HOST_OPTIONS& options, std::ostream& out, std::ostream& err) {
  HOST_STATE state = options_check(options);
  HOST_SESSION session(options, err, false);
  state_apply(session.host, state, options.cold);
  state_frame(session.host, state, err);
  std::string panel = options.gauge ? "gauge " + *options.gauge : options.panel ? *options.panel : "default panel";
  report_state_json(out, session.host, session.bitmaps, panel);
  return 0;
}

int command_render(const HOST_OPTIONS& options, std::ostream& out, std::ostream& err) {
  HOST_STATE state = options_check(options);
  std::string path = options.output ? *options.output : (options.gauge ? *options.gauge : "panel") + std::string(".png");
  output_file_check(path, "the picture");
  HOST_SESSION session(options, err, true);
  session.renderer.bitmaps_check(session.host);
  state_apply(session.host, state, options.cold);
  state_frame(session.host, state, err);
  picture_write(session, options, path, out);
  return 0;
}

int command_click(const HOST_OPTIONS& options, int32_t x, int32_t y, int32_t hold_ms, std::ostream& out,
                  std::ostream& err) {
  HOST_STATE state = options_check(options);
  if (hold_ms < 0 || hold_ms > MOUSE_HOLD_MAX_MS)
    throw HOST_INPUT_ERROR("--hold must be from 0 to " + std::to_string(MOUSE_HOLD_MAX_MS) + " ms");
  if (options.output) output_file_check(*options.output, "the picture");
  HOST_SESSION session(options, err, options.output.has_value());
  if (options.output) session.renderer.bitmaps_check(session.host);
  state_apply(session.host, state, options.cold);
  state_frame(session.host, state, err);
  std::vector<bool> before;
  for (const PANEL_WINDOW& window : session.host.windows()) before.push_back(window.visible);
  TOKEN_STORE tokens_before = session.host.tokens();
  PRESS_REPORT press = panel_press(session.host, x, y, hold_ms);
  // The picture first: if it cannot be written, the report is not given.
  std::ostringstream written;
  if (options.output) {
    session.host.frame();
    picture_write(session, options, *options.output, written);
  }
  report_press(out, press, session.host, before, tokens_before);
  out << written.str();
  return 0;
}

int command_run(const RUN_OPTIONS& options, std::ostream& out, std::ostream& err,
                const std::atomic<bool>* cancel) {
  HOST_STATE state = options_check(options.host);
  if (options.host.gauge) throw HOST_INPUT_ERROR("run flies a panel; --gauge is for render and click");
  if (options.host.output) throw HOST_INPUT_ERROR("run writes a directory: give --out DIR");
  if (!state.sets.empty() || !state.fails.empty())
    throw HOST_INPUT_ERROR("run takes its tokens and failures from the scenario, not --set or --fail");
  FLIGHT_RUN_OPTIONS run;
  run.fps = options.fps.value_or(FLIGHT_FPS_DEFAULT);
  if (run.fps < 1 || run.fps > FLIGHT_FPS_MAX)
    throw HOST_INPUT_ERROR("--fps must be from 1 to " + std::to_string(FLIGHT_FPS_MAX));
  run.night = options.host.night;
  run.hotspots = options.host.hotspots;
  run.frames = options.frames;
  run.cancel = cancel;
  run.warn = [&err](const std::string& text) { err << "gaugehost: warning: " << text << "\n"; };
  SCENARIO scenario = options.scenario ? scenario_read(*options.scenario) : default_flight();
  HOST_SESSION session(options.host, err, true);
  if (!options.scenario)
    for (const std::string& skipped : scenario_presses_on_panel(scenario, session.host))
      err << "gaugehost: warning: " << skipped << "\n";
  session.renderer.bitmaps_check(session.host);
  run.panel_source = options.host.panel ? *options.host.panel : "default panel";
  run.module = session.path;

  auto started = std::chrono::steady_clock::now();
  RUN_DIRECTORY directory(options.out);
  PROGRESS_BAR bar(err, "flying", stderr_is_terminal());
  FLIGHT_RUN_RESULT result;
  try {
    result = flight_run(session.host, session.renderer, session.fonts, scenario, run, directory,
                        [&](int64_t done, int64_t total) { bar.update(done, total); });
  } catch (...) {
    bar.finish();
    throw;
  }
  bar.finish();
  directory.commit();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  char summary[256];
  std::snprintf(summary, sizeof summary,
                "flew %.1f s in %.1f s: %lld frames of %d x %d at %d fps (%.1f MB), %d contact sheets\n",
                scenario.duration_ms / 1000.0, seconds, static_cast<long long>(result.frames), result.width,
                result.height, run.fps, result.frame_bytes / 1e6, result.sheets);
  out << (scenario.name.empty() ? scenario.source : scenario.name) << ": " << summary;
  out << "open " << options.out << "/index.html\n";
  return 0;
}

namespace {

// raw = value * k, written as people read it.
std::string conversion_text(double raw_per_unit) {
  if (raw_per_unit == 1) return "raw = value";
  if (raw_per_unit == -1) return "raw = -value";
  char text[64];
  double inverse = 1 / raw_per_unit;
  if (std::abs(inverse) > 1 && inverse == std::round(inverse))
    std::snprintf(text, sizeof text, "raw = value / %g", inverse);
  else
    std::snprintf(text, sizeof text, "raw = value x %.6g", raw_per_unit);
  return text;
}

std::string readers_text(const std::vector<std::pair<std::string, GAUGE_INPUTS>>& inputs, uint32_t id, bool failure) {
  std::string text;
  for (const auto& [gauge, read] : inputs)
    if ((failure ? read.failure_keys : read.tokens).count(id)) text += (text.empty() ? "" : ", ") + gauge;
  return text.empty() ? "(no gauge)" : text;
}

}  // namespace

int command_tokens(const std::optional<std::string>& module_path, std::ostream& out) {
  std::string path = module_locate(module_path);
  MODULE_RESOURCES resources = resources_read(path);
  BITMAP_LIBRARY bitmaps(bitmap_source_of(resources), path);
  bool bare = resources.empty();
  REMOTE_HOST host(path, resources.bitmap_ids(), bare ? bitmap_sizes_unit() : bitmaps.size_lookup());
  version_notes_print(host);
  resources_check(host, bare, false, std::cerr);
  std::vector<std::string> names;
  for (GAUGEHDR* gauge : host.records().gauges)
    if (gauge->name) names.push_back(gauge->name);
  std::vector<std::pair<std::string, GAUGE_INPUTS>> inputs = module_gauge_inputs(host, names);

  out << "Tokens: --set NAME=VALUE in the unit shown, or --set TOKEN=RAW\n";
  out << std::left << std::setw(26) << "name" << std::right << std::setw(6) << "token" << "  " << std::left
      << std::setw(12) << "unit" << std::setw(26) << "conversion" << "read by\n";
  std::set<uint32_t> named;
  for (const TOKEN_NAME& entry : TOKEN_NAMES) {
    named.insert(entry.token);
    out << std::left << std::setw(26) << entry.name << std::right << std::setw(6) << entry.token << "  "
        << std::left << std::setw(12) << entry.unit << std::setw(26)
        << (conversion_text(entry.raw_per_unit) + (entry.enumerated ? ", integer" : ""))
        << readers_text(inputs, entry.token, false) << "\n";
  }
  for (const auto& [gauge, read] : inputs)
    for (uint32_t token : read.tokens)
      if (named.insert(token).second)
        out << std::left << std::setw(26) << "(no name)" << std::right << std::setw(6) << token << "  "
            << std::left << std::setw(12) << "raw" << std::setw(26) << "raw = value"
            << readers_text(inputs, token, false) << "\n";
  out << "\nFailures: --fail NAME or --fail KEY\n";
  out << std::left << std::setw(26) << "name" << std::right << std::setw(6) << "key" << "  " << std::left
      << std::setw(37) << "system" << "reacted to by\n";
  for (const FAILURE_NAME& entry : FAILURE_NAMES)
    out << std::left << std::setw(26) << entry.name << std::right << std::setw(6) << entry.key << "  " << std::left
        << std::setw(37) << entry.meaning << readers_text(inputs, entry.key, true) << "\n";
  return 0;
}

int command_lint(const std::optional<std::string>& module_path, std::ostream& out) {
  std::string path = module_locate(module_path);
  MODULE_RESOURCES resources = resources_read(path);
  REMOTE_HOST host(path, {}, nullptr);
  version_notes_print(host);
  LINT_REPORT report = module_lint(host.records(), resources);
  lint_report_print(out, report, path);
  return report.faults() ? 1 : 0;
}
