// The page `run` writes, played: in a headless browser, pixel for pixel
// against the frames, and its player in Node.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "support/command_fixture.h"

namespace {

// The page in a real browser, headless: its script builds the timeline,
// and a link to a moment opens the flight there with that moment's press.
TEST_F(GAUGEHOST_COMMAND, PagePlaysInABrowser) {
  std::string browser = chromium();
  if (browser.empty()) GTEST_SKIP() << "chromium is not installed (scripts/setup.sh)";
  fs::path out = dir / "out";
  ASSERT_EQ(run("run --fps 2 --out " + out.string()).status, 0);
  EXPECT_FALSE(fs::exists(out / "frames")) << "whole frames only with --frames";
  nlohmann::json data = nlohmann::json::parse(file_read(out / "flight.json"));
  std::string dom_file = (dir / "dom.html").string();
  std::string command =
      browser + " --dump-dom 'file://" + (out / "index.html").string() + "#t=32.5' >" + dom_file + " 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::string dom = file_read(dom_file);
  fs::remove_all(dir / "profile");
  fs::remove(dom_file);
  EXPECT_NE(dom.find("<span id=\"clock\">0:32.5 / 2:00.0</span>"), std::string::npos) << dom.substr(0, 4000);
  EXPECT_NE(dom.find("<canvas id=\"frame\" width=\"1000\" height=\"440\" aria-label=\"the panel\" data-frame=\"65\">"),
            std::string::npos) << "frame 65 drawn from the recording";
  EXPECT_EQ(occurrences(dom, "<li"), data["events"].size()) << "one timeline entry per event";
  EXPECT_NE(dom.find("Press at 0:32.0"), std::string::npos) << "the map click, the latest press";
  EXPECT_NE(dom.find("Ground Speed: 109 knots"), std::string::npos);
  EXPECT_NE(dom.find("<div id=\"marker\" style=\"display: block; left: 705px; top: 205px;\">"), std::string::npos)
      << "the click's point marked on the frame";
}

// Every pixel of the page's picture at a moment, the panel alone in a
// browser window its size, is the PNG frame --frames wrote for it: the
// first key frame, a few changes after a key frame, and many.
TEST_F(GAUGEHOST_COMMAND, TheReplayDrawsTheFramesPixels) {
  std::string browser = chromium();
  if (browser.empty()) GTEST_SKIP() << "chromium is not installed (scripts/setup.sh)";
  fs::path out = dir / "out";
  ASSERT_EQ(run("run --fps 2 --frames --out " + out.string()).status, 0);
  for (const char* moment : {"0", "32.5", "119.5"}) {
    int frame = static_cast<int>(std::lround(std::stod(moment) * 2));
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05d.png", frame);
    fs::path shot = dir / "shot.png";
    std::string command = browser + " --hide-scrollbars --force-device-scale-factor=1 --window-size=1000,440" +
                          " --screenshot=" + shot.string() + " 'file://" + (out / "index.html").string() +
                          "#t=" + moment + "&panel' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    cairo_surface_t* page = png_load(shot);
    cairo_surface_t* expected = png_load(out / "frames" / name);
    std::string first;
    EXPECT_EQ(differences(page, expected, &first), 0) << "at " << moment << " s, first at " << first;
    if (frame > 0) {
      // The frame before differs, so the comparison tells the frames apart.
      std::snprintf(name, sizeof name, "frame-%05d.png", frame - 1);
      cairo_surface_t* before = png_load(out / "frames" / name);
      EXPECT_GT(differences(before, expected, &first), 0) << moment;
      cairo_surface_destroy(before);
    }
    cairo_surface_destroy(page);
    cairo_surface_destroy(expected);
    fs::remove(shot);
  }
  fs::remove_all(dir / "profile");
}

// The recording, its changes copied in order as the page copies them,
// gives every frame that --frames writes, pixel for pixel.
TEST_F(GAUGEHOST_COMMAND, TheRecordingHoldsEveryFrame) {
  fs::path out = dir / "out";
  ASSERT_EQ(run("run --fps 2 --frames --out " + out.string()).status, 0);
  nlohmann::json data = nlohmann::json::parse(file_read(out / "flight.json"));
  const nlohmann::json& changes = data["replay"]["changes"];
  ASSERT_EQ(changes.size(), 241u);
  cairo_surface_t* played = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1000, 440);
  double area = 0;  // of the regions, in frames
  for (size_t i = 0; i < changes.size(); ++i) {
    if (!changes[i].is_null()) {
      cairo_surface_t* picture = png_load(out / changes[i]["picture"].get<std::string>());
      cairo_t* cr = cairo_create(played);
      cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      std::vector<int> r = changes[i]["regions"].get<std::vector<int>>();
      for (size_t n = 0; n + 5 < r.size(); n += 6) {
        area += r[n + 2] * r[n + 3] / (1000.0 * 440);
        cairo_set_source_surface(cr, picture, r[n] - r[n + 4], r[n + 1] - r[n + 5]);
        cairo_rectangle(cr, r[n], r[n + 1], r[n + 2], r[n + 3]);
        cairo_fill(cr);
      }
      cairo_destroy(cr);
      cairo_surface_destroy(picture);
    }
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05zu.png", i);
    cairo_surface_t* frame = png_load(out / "frames" / name);
    std::string first;
    EXPECT_EQ(differences(played, frame, &first), 0) << "frame " << i << ", first at " << first;
    cairo_surface_destroy(frame);
  }
  cairo_surface_destroy(played);
  // 13 key frames, one every ten seconds, and between them what moves
  // (needles, cards, the map): a few hundredths of the panel a frame.
  EXPECT_LT(area, 13 + 0.1 * 228) << "only what changed";
}

// The player the run writes, in Node: the changes it applies going
// forward, back and past key frames (replay_player_check.js).
TEST_F(GAUGEHOST_COMMAND, TheReplayAppliesTheChangesSinceWhatItShows) {
  if (std::system("command -v node >/dev/null 2>&1") != 0) GTEST_SKIP() << "node is not installed (scripts/setup.sh)";
  fs::path out = dir / "out";
  ASSERT_EQ(run("run --fps 1 --out " + out.string()).status, 0);
  std::string said = (dir / "said").string();
  std::string command = "node " + std::string(REPLAY_CHECK_PATH) + " " + (out / "replay.js").string() + " >" + said;
  EXPECT_EQ(std::system(command.c_str()), 0) << file_read(said);
  EXPECT_EQ(file_read(said), "ok\n");
}

}  // namespace
