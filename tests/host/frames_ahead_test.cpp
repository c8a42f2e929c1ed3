// Frames sent ahead of the module's answers change nothing the module sees:
// a run gives the same flight.json, recording and frames whether each tick
// waits for its answer or not, and the module is called in the same order
// with the same values. On TIVERON's default flight no answer changes what
// the next tick is made from; on a module whose own frames send an event
// the aircraft reads, the runner declines the frames made before it was
// heard, and gaugehost flies them again. A module that faults in a tick
// sent ahead is reported at that tick, in that routine.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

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
  std::vector<std::string> trace;  // the lines the module wrote on standard error
};

// Standard error into `file` while it lives, for this process and the
// runners it starts meanwhile, which share it.
class STDERR_TO_FILE {
 public:
  explicit STDERR_TO_FILE(const fs::path& file) {
    std::fflush(stderr);
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    saved_ = fcntl(2, F_DUPFD_CLOEXEC, 3);
    if (fd < 0 || saved_ < 0 || dup2(fd, 2) < 0) ADD_FAILURE() << "cannot send standard error to " << file;
    if (fd >= 0) close(fd);
  }
  ~STDERR_TO_FILE() {
    std::fflush(stderr);
    if (saved_ >= 0) dup2(saved_, 2), close(saved_);
  }
  STDERR_TO_FILE(const STDERR_TO_FILE&) = delete;
  STDERR_TO_FILE& operator=(const STDERR_TO_FILE&) = delete;

 private:
  int saved_ = -1;
};

// A flight in the module's runner, written to `out`.
FLOWN fly(const std::string& module, const PANEL_CONFIG& panel, const SCENARIO& scenario, bool ahead,
          const fs::path& out) {
  fs::path said = out.string() + ".stderr";
  FLOWN flown;
  {
    STDERR_TO_FILE capture(said);
    MODULE_RESOURCES resources(module);
    BITMAP_LIBRARY bitmaps(bitmap_source_of(resources), module);
    FONT_LIBRARY fonts;
    PANEL_RENDERER renderer(bitmaps, fonts);
    REMOTE_HOST host(module, resources.bitmap_ids(), bitmaps.size_lookup());
    host.panel_load(panel, 1);
    FLIGHT_RUN_OPTIONS options;
    options.frames = true;
    options.frames_ahead = ahead;
    RUN_DIRECTORY directory(out.string());
    flight_run(host, renderer, fonts, scenario, options, directory, nullptr);
    directory.commit();
    flown.frames_not_run = host.frames_not_run();
  }
  std::istringstream lines(file_read(said));
  for (std::string line; std::getline(lines, line);) flown.trace.push_back(line);
  fs::remove(said);
  for (const auto& entry : fs::recursive_directory_iterator(out))
    if (entry.is_regular_file()) flown.files[fs::relative(entry.path(), out).string()] = file_read(entry.path());
  return flown;
}

// The traced module's one gauge alone, on a panel of its own.
PANEL_CONFIG setter_panel() {
  return panel_ini_parse("[Window00]\nsize=60,60\nposition=0,0\nbackground_color=0,0,0\ngauge00=" +
                             fs::path(EVENT_MODULE).stem().string() + "!Setter, 4, 4, 48\n",
                         "setter panel");
}

class FRAMES_AHEAD : public ::testing::Test {
 protected:
  void SetUp() override { dir = scratch_dir_make("gaugehost-frames-ahead-test"); }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(FRAMES_AHEAD, AFlightIsTheSameWhetherItsTicksWaitOrNot) {
  const std::string setter_flight = std::string(R"({"duration": 6, "keyframes": [)") + FLIGHT_START + "]}";
  struct CASE {
    const char* what;
    const char* module;
    PANEL_CONFIG panel;
    SCENARIO scenario;
    bool declines;  // whether the runner is to decline frames sent ahead
  } cases[] = {
      {"TIVERON's default flight", LINUX64_MODULE, default_panel(), default_flight(), false},
      {"a module whose frames send events", EVENT_MODULE, setter_panel(), scenario_parse(setter_flight, "setter flight"),
       true},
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

// Every call the module gets, with every value it reads, in order: its
// updates with the tokens they read and the events they send, its element
// callback, its pre-draw and draw, and its presses and their repeats,
// among ticks some of which were declined and flown again.
TEST_F(FRAMES_AHEAD, TheModuleIsCalledAsWhenEveryTickWaits) {
  SCENARIO flight = scenario_parse(std::string(R"({"duration": 5, "keyframes": [)") + FLIGHT_START +
                                       R"(, {"t": 5, "bank": 20, "altitude": 3400}],
                                       "clicks": [{"t": 1.3, "gauge": "Setter", "at": [10, 30]},
                                                  {"t": 2.5, "gauge": "Setter", "at": [30, 10], "hold": 900}]})",
                                   "setter flight");
  FLOWN waiting = fly(EVENT_MODULE, setter_panel(), flight, false, dir / "waiting");
  FLOWN ahead = fly(EVENT_MODULE, setter_panel(), flight, true, dir / "ahead");
  EXPECT_GT(ahead.frames_not_run, 0u) << "no tick was flown again";
  auto count = [&](const std::string& start) {
    return std::count_if(waiting.trace.begin(), waiting.trace.end(), [&](const std::string& line) { return line.starts_with(start); });
  };
  EXPECT_GT(count("update "), 100);
  EXPECT_EQ(count("needle "), count("update "));
  EXPECT_EQ(count("callback 10 0"), count("update "));
  EXPECT_GT(count("press at "), 2) << "a press, one held and its repeats";
  EXPECT_GT(count("event 0x1015c"), 2);
  EXPECT_GT(count("event 0x1015b"), 10);
  ASSERT_EQ(ahead.trace.size(), waiting.trace.size());
  for (size_t i = 0; i < waiting.trace.size(); ++i) ASSERT_EQ(ahead.trace[i], waiting.trace[i]) << "line " << i + 1;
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
