/*
 * Carries out the subcommands of the command-line host: listing, drawing, pressing, flying,
 * printing tokens and linting. The plain listings and the lint load a module straight into a
 * REMOTE_HOST and report on its records. The JSON listing, render, click and run check their
 * options first, then open a HOST_SESSION and work on its panel. Except in run, which flies a
 * scenario instead, the session must receive its state and then a frame before anything is
 * reported, pressed or drawn. Bad input leaves as an exception, so a returned number means the
 * command ran to its end.
 */
#include "host/cli/commands.h"

#include <cmath>
#include <iomanip>
#include <memory>
#include <set>
#include <sstream>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "host/cli/progress_bar.h"
#include "host/core/element_tree.h"
#include "host/core/gauge_inputs.h"
#include "host/core/host_error.h"
#include "host/core/module_resources.h"
#include "host/core/name_suggest.h"
#include "host/core/panel_host.h"
#include "host/core/press_record.h"
#include "host/lint/module_lint.h"
#include "host/remote/module_build.h"
#include "host/remote/remote_host.h"
#include "host/render/hotspot_painter.h"
#include "host/render/output_file.h"
#include "host/render/panel_renderer.h"
#include "host/render/png_file.h"
#include "host/report/flight_run.h"
#include "host/report/module_listing.h"
#include "host/report/panel_state_json.h"
#include "host/report/press_description.h"
#include "host/session/default_panel.h"
#include "host/session/host_session.h"
#include "host/session/host_state.h"
#include "host/session/module_locator.h"
#include "host/session/panel_ini.h"
#include "host/sim/cockpit_tokens.h"
#include "host/sim/flight_player.h"
#include "host/sim/scenario.h"
#include "host/system/console.h"
#include "model/token_names.h"

namespace {

void picture_write(HOST_SESSION& session, const HOST_OPTIONS& options, const std::string& path,
                   std::ostream& out) {
  // The hotspots are painted onto the surface the renderer returned, so they must be finished
  // before the PNG is written from that same surface.
  cairo_surface_t* picture = session.renderer.draw(session.host, options.night, true);
  if (options.hotspots) {
    cairo_t* cr = cairo_create(picture);
    hotspots_paint(cr, session.host, session.fonts);
    cairo_destroy(cr);
  }
  png_file_write(picture, path);
  // Comes after the write, so an exception from it leaves no line claiming a picture.
  out << "wrote " << path << " (" << cairo_image_surface_get_width(picture) << " x "
      << cairo_image_surface_get_height(picture) << " pixels)\n";
}

}  // namespace

int command_list(const std::optional<std::string>& module_path, std::ostream& out) {
  std::string path = module_locate(module_path);
  REMOTE_HOST host(path, {}, nullptr);
  version_notes_print(host);
  report_module(out, host.records(), module_build_of(path).name());
  return 0;
}

// Needs options.panel to hold a value, since the heading dereferences it. Each host lives for one
// turn of the loop, so one library's host is gone before the next is created.
int command_list_panel(const HOST_OPTIONS& options, std::ostream& out) {
  std::vector<MODULE_WANTED> modules = session_modules(options);
  for (size_t m = 0; m < modules.size(); ++m) {
    const MODULE_WANTED& module = modules[m];
    REMOTE_HOST host(module.path, {}, nullptr);
    version_notes_print(host);
    std::string names;
    // Puts the comma before every name but the first: vor1 and vor2 give "vor1, vor2".
    for (const std::string& name : module.names) names += (names.empty() ? "" : ", ") + name;
    out << (m ? "\n" : "") << "library " << names << " of " << *options.panel << ":\n";
    report_module(out, host.records(), module_build_of(module.path).name());
  }
  return 0;
}

int command_list_json(const HOST_OPTIONS& options, std::ostream& out, std::ostream& err) {
  HOST_STATE state = options_check(options);
  // The last argument is false because no picture is drawn here; render and run pass true, and
  // click passes true only with an output path.
  HOST_SESSION session(options, err, false);
  state_apply(session.host, state, options.cold);
  state_frame(session.host, state, err);
  std::string panel = options.gauge ? "gauge " + *options.gauge : options.panel ? *options.panel : "default panel";
  // The lambdas hold the session by reference, so this must not outlive it. The written return
  // type of bitmaps_of matters: without it the lambda would return by value instead of handing on
  // the library itself.
  STATE_MODULES modules{
      .modules = session.loaded(),
      .module_of = [&](size_t gauge) { return session.module_of(gauge); },
      .bitmaps_of = [&](size_t gauge) -> BITMAP_LIBRARY& { return session.bitmaps_of(gauge); }};
  report_state_json(out, session.host, modules, panel);
  return 0;
}

int command_render(const HOST_OPTIONS& options, std::ostream& out, std::ostream& err) {
  HOST_STATE state = options_check(options);
  // An output path is used as given, with no extension added. Otherwise the gauge names the file,
  // so vor1 gives "vor1.png", and without a gauge it is "panel.png".
  std::string path = options.output ? *options.output : (options.gauge ? *options.gauge : "panel") + std::string(".png");
  // Checked before the session opens, so an unusable path is reported before that work is done.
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
  // Both ends are allowed: 0 and MOUSE_HOLD_MAX_MS pass.
  if (hold_ms < 0 || hold_ms > MOUSE_HOLD_MAX_MS)
    throw HOST_INPUT_ERROR("--hold must be from 0 to " + std::to_string(MOUSE_HOLD_MAX_MS) + " ms");
  if (options.output) output_file_check(*options.output, "the picture");
  HOST_SESSION session(options, err, options.output.has_value());
  if (options.output) session.renderer.bitmaps_check(session.host);
  state_apply(session.host, state, options.cold);
  state_frame(session.host, state, err);
  // Must be its own statement ahead of the press. As another argument of the call below it could
  // be evaluated after panel_press, because C++ does not fix the order of arguments, and the
  // record would then have no earlier state to compare with.
  PRESS_BEFORE before = press_before(session.host);
  PRESS_RECORD press = press_record(panel_press(session.host, x, y, hold_ms), session.host, before);
  // The picture first: if it cannot be written, the report is not given.
  std::ostringstream written;
  if (options.output) {
    // One more frame after the press, so that the picture is drawn from gauges that have run since
    // it.
    session.host.frame();
    picture_write(session, options, *options.output, written);
  }
  press_text_write(out, press);
  // The picture's "wrote" line was held back in the buffer so that it follows the press report.
  out << written.str();
  return 0;
}

int command_run(const RUN_OPTIONS& options, std::ostream& out, std::ostream& err,
                const std::atomic<bool>* cancel) {
  // The state serves only for the checks below and is not applied: the scenario supplies the
  // tokens and failures.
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
  // Read before the session opens, so a scenario that cannot be read stops the run early.
  SCENARIO scenario = options.scenario ? scenario_read(*options.scenario) : default_flight();
  HOST_SESSION session(options.host, err, true);
  // Only the built-in flight is matched to the panel's presses; a scenario named by the user does
  // not pass through here. Each text returned becomes one warning.
  if (!options.scenario)
    for (const std::string& skipped : scenario_presses_on_panel(scenario, session.host))
      err << "gaugehost: warning: " << skipped << "\n";
  session.renderer.bitmaps_check(session.host);
  run.panel_source = options.host.panel ? *options.host.panel : "default panel";
  run.module = session.path;
  run.modules = session.loaded();

  auto started = std::chrono::steady_clock::now();
  // Created only once the options, scenario and bitmaps have been checked. Any exception from the
  // flight skips commit, so the directory object is destroyed uncommitted.
  RUN_DIRECTORY directory(options.out);
  PROGRESS_BAR bar(err, "flying", console_stderr_is_terminal());
  FLIGHT_RUN_RESULT result;
  try {
    result = flight_run(session.host, session.renderer, session.fonts, scenario, run, directory,
                        [&](int64_t done, int64_t total) { bar.update(done, total); });
  } catch (const HOST_INPUT_ERROR& e) {
    // The bar is ended before the exception leaves, so a message printed by the caller does not
    // run into it. Input errors are thrown anew with their text passed through the directory; the
    // handler below rethrows others unchanged, keeping their type.
    bar.finish();
    throw HOST_INPUT_ERROR(directory.text_for_user(e.what()));
  } catch (...) {
    bar.finish();
    throw;
  }
  bar.finish();
  directory.commit();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  char summary[256];
  // snprintf cuts an overlong summary instead of overrunning the buffer. The flight's length is
  // converted from milliseconds, 90000 giving 90.0 s, and the second time is real time, commit
  // included.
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
  // Prefers a division when the inverse is a whole number: 1/256 gives "raw = value / 256". A
  // factor of 0.3 has the inverse 3.33 and gives "raw = value x 0.3", while 256 has an inverse
  // below 1 and gives "raw = value x 256". The comparison is exact, so an inverse that rounding
  // leaves slightly off is shown as a multiplication.
  if (std::abs(inverse) > 1 && inverse == std::round(inverse))
    std::snprintf(text, sizeof text, "raw = value / %g", inverse);
  else
    std::snprintf(text, sizeof text, "raw = value x %.6g", raw_per_unit);
  return text;
}

// Tokens and failure keys are separate numberings, so the flag chooses which of a gauge's two sets
// is searched for the id. Gauges appear in the order of inputs.
std::string readers_text(const std::vector<std::pair<std::string, GAUGE_INPUTS>>& inputs, uint32_t id, bool failure) {
  std::string text;
  for (const auto& [gauge, read] : inputs)
    if ((failure ? read.failure_keys : read.tokens).count(id)) text += (text.empty() ? "" : ", ") + gauge;
  return text.empty() ? "(no gauge)" : text;
}

}  // namespace

int command_tokens(const std::optional<std::string>& module_path, std::ostream& out) {
  SESSION_MODULE module({module_locate(module_path), {}}, std::cerr, false);
  REMOTE_HOST& host = module.host;
  std::vector<std::string> names;
  // A gauge with a null name is left out, as a std::string cannot be built from a null pointer.
  for (GAUGEHDR* gauge : host.records().gauges)
    if (gauge->name) names.push_back(gauge->name);
  std::vector<std::pair<std::string, GAUGE_INPUTS>> inputs = module_gauge_inputs(host, names);

  out << "Tokens: --set NAME=VALUE in the unit shown, or --set TOKEN=RAW\n";
  out << std::left << std::setw(26) << "name" << std::right << std::setw(6) << "token" << "  " << std::left
      << std::setw(12) << "unit" << std::setw(26) << "conversion" << "read by\n";
  // Collects the tokens already given a row, for the second loop to skip.
  std::set<uint32_t> named;
  for (const TOKEN_NAME& entry : TOKEN_NAMES) {
    named.insert(entry.token);
    // A setw holds for the next item only, while left and right stay in force. The conversion is
    // therefore joined into one string in parentheses, so that the padding covers all of it.
    out << std::left << std::setw(26) << entry.name << std::right << std::setw(6) << entry.token << "  "
        << std::left << std::setw(12) << entry.unit << std::setw(26)
        << (conversion_text(entry.raw_per_unit) + (entry.enumerated ? ", integer" : ""))
        << readers_text(inputs, entry.token, false) << "\n";
  }
  // Adds the tokens that gauges read but the name table lacks. insert reports true only the first
  // time, so a token read by two gauges gets one row, in which readers_text lists both.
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
  // The report is printed either way; the result of 1 lets a calling script notice faults.
  return report.faults() ? 1 : 0;
}
