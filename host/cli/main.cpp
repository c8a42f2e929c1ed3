// gaugehost: loads a gauge module through the simulator's panel interface,
// runs its gauges, draws them and clicks them.
#include <CLI/CLI.hpp>

#include <iostream>

#include "host/cli/commands.h"
#include "host/core/host_error.h"
#include "host/core/module_library.h"

namespace {

constexpr int EXIT_BAD_INPUT = 2;

void add_host_options(CLI::App& command, HOST_OPTIONS& options) {
  command.add_option("--module", options.module, "Gauge module to load (default: the built TIVERON module)");
  command.add_option("--panel", options.panel, "Panel configuration, INI (default: the built-in panel)");
  command.add_option("--set", options.sets, "Token value, TOKEN=VALUE; repeatable")->allow_extra_args(false);
  command.add_option("--fail", options.fails, "Failure key to fail; repeatable")->allow_extra_args(false);
  command.add_option("--scale", options.scale, "Screen pixels per panel pixel")->capture_default_str();
  command.add_option("--night", options.night, "Panel lighting dimmed, 0 (day) to 1 (dark)")->capture_default_str();
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"gaugehost: a reference host for flight simulator gauge modules"};
  app.require_subcommand(1);

  std::optional<std::string> list_module;
  CLI::App* list = app.add_subcommand("list", "Print a module's gauges, elements and mouse areas");
  list->add_option("module", list_module, "Gauge module (default: the built TIVERON module)");

  HOST_OPTIONS render_options;
  CLI::App* render = app.add_subcommand("render", "Draw one state of a panel or of one gauge to a PNG");
  add_host_options(*render, render_options);
  render->add_option("--gauge", render_options.gauge, "Draw this gauge alone, at its own size times the scale");
  render->add_option("-o,--output", render_options.output, "PNG to write (default: panel.png or GAUGE.png)");

  HOST_OPTIONS click_options;
  int32_t x = 0, y = 0, hold_ms = 0;
  CLI::App* click = app.add_subcommand("click", "Press a point of a panel and report what happens");
  add_host_options(*click, click_options);
  click->add_option("--gauge", click_options.gauge, "Press this gauge alone, at its own size times the scale");
  click->add_option("x", x, "Screen x of the press")->required();
  click->add_option("y", y, "Screen y of the press")->required();
  click->add_option("--hold", hold_ms, "Hold the button this many milliseconds")->capture_default_str();
  click->add_option("-o,--output", click_options.output, "PNG of the panel after the press");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int status = app.exit(e);
    return status == 0 ? 0 : EXIT_BAD_INPUT;
  }

  try {
    if (*list) return command_list(list_module, std::cout);
    if (*render) return command_render(render_options, std::cout);
    if (*click) return command_click(click_options, x, y, hold_ms, std::cout);
  } catch (const HOST_INPUT_ERROR& e) {
    std::cerr << "gaugehost: " << e.what() << "\n";
    return EXIT_BAD_INPUT;
  } catch (const MODULE_ERROR& e) {
    std::cerr << "gaugehost: " << e.what() << "\n";
    return EXIT_BAD_INPUT;
  } catch (const std::exception& e) {
    std::cerr << "gaugehost: internal error: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
