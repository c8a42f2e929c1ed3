// Frames sent ahead of the module's answers change nothing the module sees:
// a run gives the same flight.json, recording and frames whether each tick
// waits for its answer or not. On TIVERON's default flight no answer
// changes what the next tick is made from; on a module whose own frames
// send an event the aircraft reads, the runner declines the frames made
// before it was heard, and gaugehost flies them again. A module that
// faults in a tick sent ahead is reported at that tick, in that routine.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "host/core/host_error.h"
#include "host/core/module_resources.h"
#include "host/remote/remote_host.h"
#include "host/render/panel_renderer.h"
#include "host/report/flight_run.h"
#include "host/session/default_panel.h"
#include "host/session/panel_ini.h"
#include "host/sim/scenario.h"
#include "support/command_run.h"

namespace {

namespace fs = std::filesystem;

struct FLOWN {
  std::map<std::string, std::string> files;  // every file the run wrote, by its path in the run
  uint64_t frames_not_run = 0;
};

// A flight in the module's runner, written to `out`.
FLOWN fly(const std::string& module, const PANEL_CONFIG& panel, const SCENARIO& scenario, bool ahead,
          const fs::path& out) {
  MODULE_RESOURCES resources(module);
  BITMAP_LIBRARY bitmaps(bitmap_source_of(resources), module);
  FONT_LIBRARY fonts;
  PANEL_RENDERER renderer(bitmaps, fonts);
  REMOTE_HOST host(module, resources.bitmap_ids(), bitmaps.size_lookup());
  host.panel_load(panel, 1);
  FLIGHT_RUN_OPTIONS options;
  options.frames = true;
  options.frames_ahead = ahead;
  {
    RUN_DIRECTORY directory(out.string());
    flight_run(host, renderer, fonts, scenario, options, directory, nullptr);
    directory.commit();
  }
  FLOWN flown{.frames_not_run = host.frames_not_run()};
  for (const auto& entry : fs::recursive_directory_iterator(out))
    if (entry.is_regular_file()) flown.files[fs::relative(entry.path(), out).string()] = file_read(entry.path());
  return flown;
}

class FRAMES_AHEAD : public ::testing::Test {
 protected:
  void SetUp() override { dir = scratch_dir_make("gaugehost-frames-ahead-test"); }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(FRAMES_AHEAD, AFlightIsTheSameWhetherItsTicksWaitOrNot) {
  const std::string setter_panel =
      "[Window00]\nsize=60,60\nposition=0,0\nbackground_color=0,0,0\ngauge00=" + fs::path(EVENT_MODULE).stem().string() +
      "!Setter, 4, 4, 48\n";
  const std::string setter_flight = std::string(R"({"duration": 6, "keyframes": [)") + FLIGHT_START + "]}";
  struct CASE {
    const char* what;
    const char* module;
    PANEL_CONFIG panel;
    SCENARIO scenario;
    bool declines;  // whether the runner is to decline frames sent ahead
  } cases[] = {
      {"TIVERON's default flight", LINUX64_MODULE, default_panel(), default_flight(), false},
      {"a module whose frames send events", EVENT_MODULE, panel_ini_parse(setter_panel, "setter panel"),
       scenario_parse(setter_flight, "setter flight"), true},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    FLOWN waiting = fly(c.module, c.panel, c.scenario, false, dir / "waiting");
    FLOWN ahead = fly(c.module, c.panel, c.scenario, true, dir / "ahead");
    EXPECT_EQ(waiting.frames_not_run, 0u);
    EXPECT_EQ(ahead.frames_not_run > 0, c.declines) << ahead.frames_not_run << " frames made again";
    ASSERT_TRUE(waiting.files.count("flight.json"));
    EXPECT_GT(waiting.files.size(), 40u) << "frames, changes, sheets and the page";
    for (const auto& [name, bytes] : waiting.files) EXPECT_TRUE(ahead.files[name] == bytes) << name << " differs";
    EXPECT_EQ(ahead.files.size(), waiting.files.size());
    fs::remove_all(dir / "waiting");
    fs::remove_all(dir / "ahead");
  }
}

TEST_F(FRAMES_AHEAD, AFaultIsToldAtTheTickThatFaulted) {
  std::string panel = "[Window00]\nsize=40,40\nposition=0,0\ngauge00=";
  SCENARIO flight = scenario_parse(std::string(R"({"duration": 2, "keyframes": [)") + FLIGHT_START + "]}", "flight");
  for (const char* module : {HOSTILE_KILLED_IN_FLIGHT, HOSTILE_STOPS_ANSWERING}) {
    SCOPED_TRACE(module);
    std::map<bool, std::string> said;
    for (bool ahead : {false, true}) {
      MODULE_RESOURCES resources(module);
      BITMAP_LIBRARY bitmaps(bitmap_source_of(resources), module);
      FONT_LIBRARY fonts;
      PANEL_RENDERER renderer(bitmaps, fonts);
      REMOTE_HOST host(module, resources.bitmap_ids(), bitmaps.size_lookup(), RUNNER_OPTIONS{.deadline_ms = 1000});
      host.panel_load(panel_ini_parse(panel + fs::path(module).stem().string() + "!Hostile, 0, 0, 40\n", "panel"), 1);
      FLIGHT_RUN_OPTIONS options;
      options.frames_ahead = ahead;
      RUN_DIRECTORY directory((dir / "out").string());
      try {
        flight_run(host, renderer, fonts, flight, options, directory, nullptr);
        ADD_FAILURE() << "the module did not fault";
      } catch (const MODULE_ERROR& e) {
        said[ahead] = e.what();
      }
    }
    EXPECT_NE(said[false].find(" at flight time 0.12 s"), std::string::npos) << said[false];
    EXPECT_EQ(said[true], said[false]);
  }
}

}  // namespace
