// The live view's loop with modules that fail: it never ends because of
// one, starts a failing module again with a growing delay and says so,
// and says when the module's file becomes something it cannot load.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/live/live_channel.h"
#include "host/live/live_loop.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class LIVE_LOOP_TEST : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("gaugehost-live-loop-" + std::to_string(getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // The loop's turns for a while, with a page watching, and what it was
  // told meanwhile: the notices, and each problem the state names as it
  // first comes.
  std::vector<std::string> turns(LIVE_LOOP& loop, std::chrono::milliseconds how_long) {
    std::vector<std::string> notices;
    auto until = std::chrono::steady_clock::now() + how_long;
    while (std::chrono::steady_clock::now() < until) {
      loop.turn();
      LIVE_UPDATE update = channel.wait(watch.cursor, 0ms);
      for (const std::string& notice : update.notices) notices.push_back(nlohmann::json::parse(notice)["text"]);
      if (update.state) {
        nlohmann::json state = nlohmann::json::parse(*update.state);
        std::set<std::string> now;
        for (const auto& problem : state["problems"]) {
          now.insert(problem["text"]);
          if (!problems.count(problem["text"])) notices.push_back(problem["text"]);
        }
        problems = now;
      }
      std::this_thread::sleep_for(5ms);
    }
    return notices;
  }

  LIVE_OPTIONS options_for(const std::string& module, const std::string& gauge) {
    std::ofstream(dir / "panel.ini") << "[Window00]\nsize=40,40\nposition=0,0\ngauge00=" << fs::path(module).stem().string()
                                     << "!" << gauge << ", 0, 0, 40\n";
    std::ofstream(dir / "flight.json")
        << R"({"duration": 600, "keyframes": [{"t": 0, "position": {"lat": 47.6, "lon": -122.3}, "heading": 30,)"
           R"( "altitude": 3000, "speed": 110}]})";
    LIVE_OPTIONS options;
    options.host.module = module;
    options.host.panel = (dir / "panel.ini").string();
    options.scenario = (dir / "flight.json").string();
    return options;
  }

  fs::path dir;
  LIVE_CHANNEL channel;
  LIVE_WATCH watch = *channel.page_join();
  std::set<std::string> problems;
  std::ostringstream err;
};

std::string all(const std::vector<std::string>& notices) {
  std::string text;
  for (const std::string& notice : notices) text += notice + "\n";
  return text;
}

// A module that kills its runner in every runner's fourth frame: each
// start of it fails in flight, the first right after a restart's frame.
TEST_F(LIVE_LOOP_TEST, AModuleThatKeepsFailingIsStartedAgainLessAndLessOften) {
  LIVE_LOOP loop(options_for(HOSTILE_KILLED_IN_FLIGHT, "Hostile"), channel, err);
  std::vector<std::string> notices = turns(loop, 4500ms);
  std::string text = all(notices);
  EXPECT_NE(text.find("its runner was killed by signal 9 (SIGKILL)"), std::string::npos) << text;
  EXPECT_NE(text.find("; gaugehost starts it again in 0.5 s\n"), std::string::npos) << text;
  EXPECT_NE(text.find("; gaugehost starts it again in 1.0 s (it failed 2 times in a row)"), std::string::npos) << text;
  EXPECT_NE(text.find("; gaugehost starts it again in 2.0 s (it failed 3 times in a row)"), std::string::npos) << text;
  // 0.5 + 1 + 2 s of waiting in 4.5 s: a fourth restart, not a tenth.
  EXPECT_EQ(text.find("(it failed 5 times in a row)"), std::string::npos) << text;
}

// The module's file, reached through a link, becomes something no module
// can be: said once, and the module loaded before runs on.
TEST_F(LIVE_LOOP_TEST, AModuleFileThatCannotBeLoadedIsSaidOf) {
  struct CASE {
    const char* name;
    void (*make)(const fs::path& link);
    const char* said;
  } cases[] = {
      {"loop", [](const fs::path& link) { fs::create_symlink(link.filename(), link); }, "is a loop of symbolic links"},
      {"directory", [](const fs::path& link) { fs::create_directory(link); }, "is a directory"},
      {"fifo", [](const fs::path& link) { mkfifo(link.c_str(), 0600); }, "is a pipe (FIFO)"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path copy = dir / (std::string("copy-") + c.name + ".so"), link = dir / "OTHER_GAUGES.so";
    fs::copy_file(OTHER_MODULE_PATH, copy);
    fs::create_symlink(copy, link);
    {
      LIVE_LOOP loop(options_for(link.string(), "Tacho"), channel, err);
      turns(loop, 100ms);
      fs::remove(link);
      c.make(link);
      std::string text = all(turns(loop, 800ms));
      EXPECT_NE(text.find(link.string() + " " + c.said + ", so it is not loaded again; the one loaded before runs on"),
                std::string::npos)
          << text;
      EXPECT_EQ(text.find(c.said), text.rfind(c.said)) << "said more than once: " << text;
    }
    fs::remove_all(link);
    fs::remove(copy);
  }
}

}  // namespace

namespace {

// What every page is sent stays bounded: a reload of a panel of 100,000
// typos is one short notice that counts the rest, and a failure key that
// is neither named nor read by a gauge is refused.
TEST_F(LIVE_LOOP_TEST, WhatPagesAreSentIsBounded) {
  LIVE_LOOP loop(options_for(OTHER_MODULE_PATH, "Tacho"), channel, err);
  turns(loop, 100ms);
  std::string panel = "[Window00]\nsize=40,40\nposition=0,0\ngauge00=OTHER_GAUGES!Tacho, 0, 0, 40\n";
  for (int i = 0; i < 100000; ++i) panel += "visble" + std::to_string(i) + "=1\n";
  std::ofstream(dir / "panel.ini") << panel;
  std::vector<std::string> notices = turns(loop, 800ms);
  ASSERT_FALSE(notices.empty());
  EXPECT_NE(notices.back().find("reloaded, with the flight kept"), std::string::npos) << notices.back().substr(0, 500);
  EXPECT_NE(notices.back().find("and 99995 more warnings"), std::string::npos) << notices.back().substr(0, 500);
  EXPECT_LT(notices.back().size(), 2100u);

  LIVE_INPUT unknown = live_message_parse(R"({"type":"failure","key":99999,"on":true})");
  unknown.page = watch.page;
  std::optional<std::future<LIVE_REPLY>> reply = channel.submit(unknown);
  ASSERT_TRUE(reply);
  loop.turn();
  ASSERT_EQ(reply->wait_for(1s), std::future_status::ready);
  LIVE_REPLY answer = reply->get();
  EXPECT_EQ(answer.status, 400);
  EXPECT_NE(answer.body.find("the failure key 99999 has no name and no gauge on the panel reads it"), std::string::npos)
      << answer.body;
}

}  // namespace

namespace {

// With no page watching nothing is drawn or told; a scenario waits for the
// first page to play, or plays at once with --start-now, unseen.
TEST_F(LIVE_LOOP_TEST, NothingIsDrawnUnwatchedAndAScenarioWaitsForAPage) {
  channel.page_leave(watch.page);
  for (bool start_now : {false, true}) {
    SCOPED_TRACE(start_now ? "--start-now" : "waiting");
    LIVE_CHANNEL unwatched;
    LIVE_OPTIONS options = options_for(OTHER_MODULE_PATH, "Tacho");
    options.start_now = start_now;
    LIVE_LOOP loop(options, unwatched, err);
    for (auto until = std::chrono::steady_clock::now() + 800ms; std::chrono::steady_clock::now() < until;) {
      loop.turn();
      std::this_thread::sleep_for(5ms);
    }
    LIVE_CURSOR nobody;
    LIVE_UPDATE update = unwatched.wait(nobody, 0ms);
    EXPECT_FALSE(update.picture) << "drawn for no page";
    EXPECT_FALSE(update.state);
    LIVE_WATCH page = *unwatched.page_join();
    std::optional<nlohmann::json> state;
    for (auto until = std::chrono::steady_clock::now() + 500ms; std::chrono::steady_clock::now() < until && !state;) {
      loop.turn();
      if (auto told = unwatched.wait(page.cursor, 0ms).state) state = nlohmann::json::parse(*told);
    }
    ASSERT_TRUE(state);
    EXPECT_TRUE(unwatched.wait(nobody, 0ms).picture) << "a page sees a picture of now";
    if (start_now)
      EXPECT_GT((*state)["time"].get<double>(), 0.3) << "it flew before the page came";
    else
      EXPECT_LT((*state)["time"].get<double>(), 0.1) << "it waited for the page";
    EXPECT_EQ((*state)["paused"], false);
  }
}

}  // namespace
