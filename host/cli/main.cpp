// gaugehost: loads a gauge module through the simulator's panel interface,
// runs its gauges, draws them and clicks them, flies scenarios on them and
// checks their data.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <iostream>

#include "host/cli/commands.h"
#include "host/core/host_error.h"
#include "host/core/name_suggest.h"
#include "host/core/module_library.h"
#include "host/live/live_loop.h"
#include "host/remote/runner_process.h"
#include "host/remote/runner_version.h"
#include "host/report/flight_run.h"
#include "host/system/console.h"
#include "host/system/process.h"

namespace {

// Parse errors, unknown commands, HOST_INPUT_ERROR and MODULE_ERROR all end in 2, which keeps them
// apart from the 1 that lint returns for a module with faults.
constexpr int EXIT_BAD_INPUT = 2;
// The shell convention for a program stopped by Ctrl-C: 128 plus SIGINT's number, 2.
constexpr int EXIT_INTERRUPTED = 130;

// Handed to console_interrupt_catch first and then to live or run, so the catcher and the running
// command share one flag.
std::atomic<bool> interrupted{false};
// One variable serves the --no-sandbox of every command that has it: a call runs one command, and
// main reads the flag once, after the parse.
bool no_sandbox = false;

void add_sandbox_option(CLI::App& command) {
  command.add_flag("--no-sandbox", no_sandbox,
                   "Run the module with your rights: it may then write files, open a network and signal processes");
}

// CLI11 keeps references to the fields of `options` and fills them during the parse, so the struct
// passed in must still exist when app.parse runs; main holds them as locals. With `state` false,
// --set, --fail and --cold are not registered, and giving one is a parse error.
void add_host_options(CLI::App& command, HOST_OPTIONS& options, bool state = true) {
  add_sandbox_option(command);
  command.add_option("--module", options.module, "Gauge module to load (default: the built TIVERON module)");
  command.add_option("--panel", options.panel, "Panel configuration, INI (default: the built-in panel)");
  command.add_option("--gauges", options.gauge_folders,
                     "A gauge folder where the panel's libraries are looked up by name (repeatable)");
  if (state) {
    // One value per --set: an option bound to a vector otherwise goes on taking the words after
    // it, so `click --set NAME=1 100 200` would lose its x and y to the settings. --fail needs the
    // same.
    command.add_option("--set", options.sets, "Token value, NAME=VALUE in its unit or TOKEN=RAW (see tokens); repeatable")
        ->allow_extra_args(false);
    command.add_option("--fail", options.fails, "Failure to switch on, by name or key (see tokens); repeatable")
        ->allow_extra_args(false);
    command.add_flag("--cold", options.cold,
                     "Start from every token at 0 rather than level at 3,000 ft on a standard day");
  }
  command.add_option("--scale", options.scale, "Screen pixels per panel pixel")->capture_default_str();
}

void add_plan_option(CLI::App& command, HOST_OPTIONS& options) {
  command.add_option("--plan", options.plan,
                     "GPS flight plan, JSON: the scenario's \"flight_plan\" (and \"active_waypoint\")");
}

void add_picture_options(CLI::App& command, HOST_OPTIONS& options) {
  command.add_option("--night", options.night, "How dark it is outside, 0 (day) to 1 (night): faces take the panel lamps' warm light")->capture_default_str();
  command.add_flag("--hotspots", options.hotspots, "Draw the mouse areas, their cursors and help ids over the picture");
}

}  // namespace

// Works in three stages. The commands and their options are registered, each bound to a local
// variable; app.parse fills those of the command given; then the branch of that command checks
// what the parser could not and passes the options on. The command's return value becomes the exit
// status, and what it throws is turned into a message and a status by the handlers at the end.
int main(int argc_given, char** argv_given) {
  CONSOLE_ARGUMENTS arguments(argc_given, argv_given);
  int argc = arguments.argc();
  char** argv = arguments.argv();
  process_memory_tune();
  CLI::App app{"gaugehost: a reference host for flight simulator gauge modules"};
  // Exactly one command is required: a bare `gaugehost` ends as a parse error, and after a
  // successful parse one of the command branches below is the one taken.
  app.require_subcommand(1);
  app.set_version_flag("--version", version_report,
                       "Print gaugehost's version and commit, and each runner's that it finds, and exit");

  std::optional<std::string> list_module;
  bool list_json = false;
  HOST_OPTIONS list_options;
  CLI::App* list = app.add_subcommand(
      "list", "Print a module's gauges, elements and mouse areas (with --panel: each module the panel names)");
  list->add_option("module", list_module, "Gauge module (default: the built TIVERON module)");
  list->add_flag("--json", list_json, "The element trees of a loaded panel as JSON, with the values, angles and "
                                      "offsets of its state (after --set and --fail)");
  add_host_options(*list, list_options);
  list->add_option("--gauge", list_options.gauge, "With --json: this gauge alone");

  HOST_OPTIONS render_options;
  CLI::App* render = app.add_subcommand("render", "Draw one state of a panel or of one gauge to a PNG");
  add_host_options(*render, render_options);
  add_picture_options(*render, render_options);
  add_plan_option(*render, render_options);
  render->add_option("--gauge", render_options.gauge, "Draw this gauge alone, at its own size times the scale");
  render->add_option("-o,--output", render_options.output, "PNG to write (default: panel.png or GAUGE.png)");

  HOST_OPTIONS click_options;
  int32_t x = 0, y = 0, hold_ms = 0;
  CLI::App* click = app.add_subcommand("click", "Press a point of a panel and report what happens");
  add_host_options(*click, click_options);
  add_picture_options(*click, click_options);
  add_plan_option(*click, click_options);
  click->add_option("--gauge", click_options.gauge, "Press this gauge alone, at its own size times the scale");
  // Positionals are filled in the order they are added, so x has to be registered before y.
  click->add_option("x", x, "Screen x of the press")->required();
  click->add_option("y", y, "Screen y of the press")->required();
  click->add_option("--hold", hold_ms, "Hold the button this many milliseconds")->capture_default_str();
  click->add_option("-o,--output", click_options.output, "PNG of the panel after the press");

  RUN_OPTIONS run_options;
  CLI::App* run = app.add_subcommand(
      "run", "Fly a scenario on a panel: a recording, a contact sheet per gauge and index.html to play it");
  // `false`: run takes no --set, --fail or --cold, unlike the other commands that load a panel.
  add_host_options(*run, run_options.host, false);
  add_picture_options(*run, run_options.host);
  run->add_option("--scenario", run_options.scenario, "Scenario, JSON (default: the built-in two-minute flight)");
  run->add_option("--out", run_options.out, "Directory to write (replaced if a run wrote it)")->capture_default_str();
  run->add_option("--fps", run_options.fps, "Pictures per second of flight (default: " +
                                                std::to_string(FLIGHT_FPS_DEFAULT) + ")");
  run->add_flag("--frames", run_options.frames, "Also write every frame whole, as frames/frame-NNNNN.png");

  std::optional<std::string> lint_module;
  CLI::App* lint = app.add_subcommand("lint", "Check a module's calibration tables, mouse areas and bitmaps");
  lint->add_option("module", lint_module, "Gauge module (default: the built TIVERON module)");
  add_sandbox_option(*lint);

  std::optional<std::string> tokens_module;
  CLI::App* tokens = app.add_subcommand("tokens", "Print the token and failure names, their units and the gauges that read them");
  tokens->add_option("module", tokens_module, "Gauge module (default: the built TIVERON module)");
  add_sandbox_option(*tokens);

  LIVE_OPTIONS live_options;
  CLI::App* live = app.add_subcommand(
      "live", "Fly a panel live in a browser: press, hold and hover its gauges, fly it with the keyboard, inspect it");
  add_host_options(*live, live_options.host);
  add_picture_options(*live, live_options.host);
  add_plan_option(*live, live_options.host);
  live->add_option("--scenario", live_options.scenario,
                   "Scenario to play live, JSON, from when the first page opens (default: level flight, paused)");
  live->add_flag("--start-now", live_options.start_now, "Play the scenario at once, before a page opens");
  live->add_option("--port", live_options.port, "Port to serve on; the next free one if it is taken")
      ->capture_default_str();
  live->add_option("--bind", live_options.bind,
                   "Address to serve on (default: this machine only; another makes the panel reachable from elsewhere)")
      ->capture_default_str();
  live->add_flag("--open", live_options.open, "Open the page in the default browser once it serves");

  // A mistyped command would otherwise be reported as an unexpected argument.
  if (argc > 1 && argv[1][0] != '-') {
    // The empty filter makes CLI11 return every registered command rather than the parsed ones, so
    // a new command joins this check by itself, provided it is added above. Just the first word is
    // looked at, and one starting with '-' is left to the parser, which lets `gaugehost --version`
    // through.
    std::vector<std::string> names;
    for (const CLI::App* command : app.get_subcommands({})) names.push_back(command->get_name());
    if (std::find(names.begin(), names.end(), argv[1]) == names.end()) {
      std::string list;
      for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
      std::cerr << "gaugehost: unknown command \"" << argv[1] << "\"" << name_did_you_mean(argv[1], names)
                << "; the commands are " << list << "\n";
      return EXIT_BAD_INPUT;
    }
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 reports --help and --version as ParseErrors too. exit() prints the text and returns 0
    // for those, which is kept; its own codes for real errors are all folded into 2.
    int status = app.exit(e);
    return status == 0 ? 0 : EXIT_BAD_INPUT;
  }

  // Has to come before the branches below, since a command may start the module's runner process
  // as soon as it is called.
  if (no_sandbox) runner_sandbox_disable();
  try {
    // An App converts to true when its command was on the command line. list has three forms with
    // different rules for naming the module, and the parser accepts the options of all three, so
    // they are told apart here.
    if (*list) {
      if (list_json) {
        // With --json the module may come either way: `list FILE --json` is moved into
        // options.module and so means the same as `list --module FILE --json`. Giving both is
        // refused rather than letting one win.
        if (list_module) {
          if (list_options.module) throw HOST_INPUT_ERROR("give the module once, as MODULE or --module");
          list_options.module = list_module;
        }
        return command_list_json(list_options, std::cout, std::cerr);
      }
      // Without --json no panel state is reported, so these options would have no effect; they are
      // refused instead of being dropped in silence.
      if (list_options.gauge || !list_options.sets.empty() || !list_options.fails.empty())
        throw HOST_INPUT_ERROR("list prints the modules' data; --gauge, --set and --fail go with --json");
      // This must stay ahead of the --module check below: with --panel, --module is the accepted
      // form and the positional is refused, while a plain list has it the other way round.
      if (list_options.panel) {
        if (list_module) throw HOST_INPUT_ERROR("list --panel lists the panel's modules; give one with --module");
        return command_list_panel(list_options, std::cout);
      }
      if (list_options.module) throw HOST_INPUT_ERROR("list prints one module's data: give it as MODULE");
      return command_list(list_module, std::cout);
    }
    if (*render) return command_render(render_options, std::cout, std::cerr);
    if (*click) return command_click(click_options, x, y, hold_ms, std::cout, std::cerr);
    if (*tokens) return command_tokens(tokens_module, std::cout);
    if (*lint) return command_lint(lint_module, std::cout);
    if (*live) {
      // The catcher is installed before the command starts, so that an interrupt during its setup
      // is noted in the flag as well. Of the commands, live and run are the two that are given it.
      console_interrupt_catch(interrupted);
      return command_live(live_options, std::cout, std::cerr, interrupted);
    }
    if (*run) {
      console_interrupt_catch(interrupted);
      // run takes the flag by pointer, as it may also be called without one. When it sees the flag
      // set between frames it throws FLIGHT_INTERRUPTED, which is caught below and gives 130.
      return command_run(run_options, std::cout, std::cerr, &interrupted);
    }
  } catch (const HOST_INPUT_ERROR& e) {
    std::cerr << "gaugehost: " << e.what() << "\n";
    return EXIT_BAD_INPUT;
  } catch (const MODULE_ERROR& e) {
    std::cerr << "gaugehost: " << e.what() << "\n";
    return EXIT_BAD_INPUT;
  } catch (const FLIGHT_INTERRUPTED&) {
    std::cerr << "gaugehost: interrupted; the output was left as it was\n";
    return EXIT_INTERRUPTED;
  } catch (const std::exception& e) {
    // Handlers are tried in order, so this general one has to stay last, or it could take the
    // errors that have a status of their own.
    std::cerr << "gaugehost: internal error: " << e.what() << "\n";
    return 1;
  }
  // Not reached by a normal call, since each command's branch returns and the parse insists on a
  // command.
  return 0;
}
