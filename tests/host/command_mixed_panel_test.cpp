// A panel of two modules' gauges, drawn, pressed, listed and flown as one.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <utility>

#include "support/command_fixture.h"

namespace {

// The pixels whose colours differ, outside the box and inside it; -1, -1
// for pictures of different sizes.
std::pair<int, int> differences_around(const fs::path& a_path, const fs::path& b_path, const BOX& box) {
  cairo_surface_t* a = png_load(a_path);
  cairo_surface_t* b = png_load(b_path);
  std::optional<PIXEL_DIFFERENCES> found = pixels_compare(a, b, 0xFFFFFFFF, &box);
  cairo_surface_destroy(a);
  cairo_surface_destroy(b);
  return found ? std::pair{found->outside, found->inside} : std::pair{-1, -1};
}

// TIVERON's altimeter beside another developer's tachometer, and a pop-up
// (1003, which the altimeter's dial toggles) holding that module's lamp.
// TIVERON's library is found beside gaugehost, the other in a gauge
// folder, named in two cases.
constexpr const char* MIXED_WINDOWS = "[Window00]\nsize=420,200\nposition=0,0\nbackground_color=0,0,0\n"
                                      "gauge00=TIVERON_GAUGE!Altimetro, 10, 10, 180\n";
constexpr const char* MIXED_OTHER = "gauge01=OTHER_GAUGES!Tacho, 220, 10\n";
constexpr const char* MIXED_POPUP = "[Window01]\nsize=100,60\nposition=300,120\nvisible=0\nident=1003\n"
                                    "background_color=40,40,40\n";
constexpr const char* MIXED_POPUP_OTHER = "gauge00=other_gauges!Lamp, 10, 10\n";
constexpr BOX TACHO_BOX{220, 10, 64, 64}, LAMP_BOX{310, 130, 32, 16};
constexpr int32_t ALTIMETER_DIAL_X = 100, ALTIMETER_DIAL_Y = 60;

class MIXED_PANEL : public GAUGEHOST_COMMAND {
 protected:
  void SetUp() override {
    GAUGEHOST_COMMAND::SetUp();
    fs::create_directories(dir / "gauges");
    fs::copy_file(OTHER_MODULE_PATH, dir / "gauges" / "OTHER_GAUGES.so");
    mixed = file("mixed.ini", std::string(MIXED_WINDOWS) + MIXED_OTHER + MIXED_POPUP + MIXED_POPUP_OTHER);
    // The same panel without the other module's gauges.
    alone = file("alone.ini", std::string(MIXED_WINDOWS) + MIXED_POPUP);
  }
  std::string gauges() const { return " --gauges " + (dir / "gauges").string(); }

  std::string mixed, alone;
};

TEST_F(MIXED_PANEL, DrawsEachModulesGaugesWithItsOwnBitmaps) {
  fs::path both = dir / "both.png", one = dir / "one.png";
  // Token 65 reaches the other module too: its needle points at 9 o'clock.
  RUN render = run("render --panel " + mixed + gauges() + " --set 65=50 -o " + both.string());
  ASSERT_EQ(render.status, 0) << render.err;
  ASSERT_EQ(run("render --panel " + alone + " --set 65=50 -o " + one.string()).status, 0);
  EXPECT_EQ(png_pixel(both.string(), TACHO_BOX.x + 60, TACHO_BOX.y + 60), OTHER_FACE);
  EXPECT_EQ(png_pixel(both.string(), TACHO_BOX.x + 32 - 11, TACHO_BOX.y + 32), OTHER_NEEDLE);
  EXPECT_EQ(png_pixel(both.string(), TACHO_BOX.x + 32, TACHO_BOX.y + 32 - 11), OTHER_FACE) << "not at 12 o'clock";
  // TIVERON's altimeter is as it is drawn alone, and the pop-up stays hidden.
  auto [outside, inside] = differences_around(both, one, TACHO_BOX);
  EXPECT_EQ(outside, 0);
  EXPECT_GT(inside, 64 * 64 / 2);
  EXPECT_NE(png_pixel(both.string(), 100, 100), 0u) << "the altimeter is drawn";
}

// A press on TIVERON's dial opens the pop-up for every module, so the
// other module's lamp on it runs and is drawn; a press on its knob moves
// a token that comes back to the panel.
TEST_F(MIXED_PANEL, APressOnOneModulesDialOpensAPopUpOfTheOthers) {
  fs::path after = dir / "after.png";
  RUN dial = run("click " + std::to_string(ALTIMETER_DIAL_X) + " " + std::to_string(ALTIMETER_DIAL_Y) +
                 " --panel " + mixed + gauges() + " -o " + after.string());
  ASSERT_EQ(dial.status, 0) << dial.err;
  EXPECT_NE(dial.out.find("gauge: \"Altimetro\""), std::string::npos) << dial.out;
  EXPECT_NE(dial.out.find("panel_window_toggle(1003) = 1"), std::string::npos) << dial.out;
  EXPECT_NE(dial.out.find("window 1 (1003): shown"), std::string::npos) << dial.out;
  EXPECT_EQ(png_pixel(after.string(), LAMP_BOX.x + 16, LAMP_BOX.y + 8), OTHER_LAMP);
  EXPECT_EQ(png_pixel(after.string(), TACHO_BOX.x + 60, TACHO_BOX.y + 60), OTHER_FACE);

  // Held, the knob repeats through the module that owns it.
  RUN knob = run("click 22 168 --hold 500 --panel " + mixed + gauges());
  ASSERT_EQ(knob.status, 0) << knob.err;
  EXPECT_NE(knob.out.find("area: child, entry 3"), std::string::npos) << knob.out;
  EXPECT_NE(knob.out.find("value 0 (6 times)"), std::string::npos) << knob.out;
  EXPECT_NE(knob.out.find("altimeter setting 29.92 \u2192 29.86 inHg"), std::string::npos) << knob.out;

  RUN tacho = run("click " + std::to_string(TACHO_BOX.x + 5) + " " + std::to_string(TACHO_BOX.y + 5) + " --panel " +
                  mixed + gauges());
  ASSERT_EQ(tacho.status, 0) << tacho.err;
  EXPECT_NE(tacho.out.find("gauge: \"Tacho\", at 5.0, 5.0 on its background"), std::string::npos) << tacho.out;
}

// Where two modules' gauges overlap, the one drawn later is on top for a
// press as for the picture, whichever module it comes from.
TEST_F(MIXED_PANEL, APressFindsTheTopmostGaugeOfEitherModule) {
  const std::string altimeter = "=TIVERON_GAUGE!Altimetro, 10, 10, 180\n", tacho = "=OTHER_GAUGES!Tacho, 60, 30\n";
  const std::string window = "[Window00]\nsize=420,200\nposition=0,0\n";
  struct CASE {
    std::string lines;
    std::string gauge;
    bool toggles;
  } cases[] = {{"gauge00" + altimeter + "gauge01" + tacho, "Tacho", false},
               {"gauge00" + tacho + "gauge01" + altimeter, "Altimetro", true}};
  for (const CASE& c : cases) {
    std::string panel = file("overlap.ini", window + c.lines);
    RUN click = run("click 80 50 --panel " + panel + gauges());
    ASSERT_EQ(click.status, 0) << click.err;
    EXPECT_NE(click.out.find("gauge: \"" + c.gauge + "\""), std::string::npos) << c.lines << click.out;
    EXPECT_EQ(click.out.find("panel_window_toggle(1003)") != std::string::npos, c.toggles) << c.lines << click.out;
  }
}

TEST_F(MIXED_PANEL, ListNamesBothModulesEachLoadedOnce) {
  RUN json = run("list --json --panel " + mixed + gauges());
  ASSERT_EQ(json.status, 0) << json.err;
  nlohmann::json state = nlohmann::json::parse(json.out);
  ASSERT_EQ(state["modules"].size(), 2u) << state["modules"];
  EXPECT_EQ(state["modules"][0]["name"], "TIVERON_GAUGE");
  EXPECT_EQ(fs::path(state["modules"][0]["path"].get<std::string>()).filename(), "TIVERON_GAUGEx64.so");
  EXPECT_EQ(state["modules"][1]["name"], "OTHER_GAUGES");
  EXPECT_EQ(state["modules"][1]["path"], (dir / "gauges" / "OTHER_GAUGES.so").string());
  for (const auto& module : state["modules"]) EXPECT_EQ(module["build"], "linux64");
  const std::pair<const char*, const char*> gauges_of[] = {
      {"Altimetro", "TIVERON_GAUGE"}, {"Tacho", "OTHER_GAUGES"}, {"Lamp", "OTHER_GAUGES"}};
  ASSERT_EQ(state["gauges"].size(), 3u);
  for (size_t g = 0; g < 3; ++g) {
    EXPECT_EQ(state["gauges"][g]["name"], gauges_of[g].first);
    EXPECT_EQ(state["gauges"][g]["module"], gauges_of[g].second);
  }
  EXPECT_EQ(state["windows"][1]["gauges"], nlohmann::json::array({2}));

  RUN text = run("list --panel " + mixed + gauges());
  ASSERT_EQ(text.status, 0) << text.err;
  size_t tiveron = text.out.find("library TIVERON_GAUGE of " + mixed + ":\n");
  size_t other = text.out.find("library OTHER_GAUGES of " + mixed + ":\n" +
                               (dir / "gauges" / "OTHER_GAUGES.so").string() + ": linux64 build");
  ASSERT_NE(tiveron, std::string::npos) << text.out;
  ASSERT_NE(other, std::string::npos) << text.out;
  EXPECT_LT(tiveron, text.out.find("gauge 11 \"vor2\""));
  EXPECT_GT(text.out.find("gauge 0 \"Tacho\""), other);
}

// --module takes the place of the library it matches by name; a library
// found nowhere is named with the first line that gives it.
TEST_F(MIXED_PANEL, ModuleGivenAndLibraryMissing) {
  fs::create_directories(dir / "mine");
  fs::copy_file(OTHER_MODULE_PATH, dir / "mine" / "other_gauges.so");
  RUN given = run("list --json --panel " + mixed + gauges() + " --module " + (dir / "mine" / "other_gauges.so").string());
  ASSERT_EQ(given.status, 0) << given.err;
  nlohmann::json state = nlohmann::json::parse(given.out);
  ASSERT_EQ(state["modules"].size(), 2u);
  EXPECT_EQ(state["modules"][1]["path"], (dir / "mine" / "other_gauges.so").string());

  std::string missing = file("missing.ini", std::string(MIXED_WINDOWS) + MIXED_OTHER + "gauge02=NOPE_GAUGES!Dial, 0, 0\n");
  RUN refused = run("render --panel " + missing + gauges() + " -o " + (dir / "no.png").string());
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("missing.ini:7: no library named NOPE_GAUGES beside the panel"), std::string::npos)
      << refused.err;
  EXPECT_FALSE(fs::exists(dir / "no.png"));
}

// --module of another name takes the place of the first library named,
// and one file reached by two names is one module: each panel is drawn.
TEST_F(MIXED_PANEL, ModuleOfAnotherNameAndAliasesAreTheModuleNamed) {
  fs::create_directories(dir / "mine");
  fs::copy_file(OTHER_MODULE_PATH, dir / "mine" / "mybuild.so");
  fs::create_symlink("OTHER_GAUGES.so", dir / "gauges" / "alias.so");
  const std::pair<std::string, std::string> cases[] = {
      {"[Window00]\nsize=100,100\n" + std::string(MIXED_OTHER), " --module " + (dir / "mine" / "mybuild.so").string()},
      {"[Window00]\nsize=100,100\ngauge00=alias!Tacho, 0, 0\ngauge01=OTHER_GAUGES!Lamp, 60, 60\n", gauges()},
      {std::string(MIXED_WINDOWS) + "gauge01=alias!Tacho, 220, 10\n", gauges()},
  };
  for (const auto& [panel, options] : cases) {
    SCOPED_TRACE(panel);
    std::string ini = file("case.ini", panel);
    RUN drawn = run("render --panel " + ini + options + " -o " + (dir / "case.png").string());
    EXPECT_EQ(drawn.status, 0) << drawn.err;
    EXPECT_TRUE(fs::exists(dir / "case.png"));
    fs::remove(dir / "case.png");
  }
}

// A short flight: the dial pressed at 1 s opens the pop-up with the lamp.
TEST_F(MIXED_PANEL, FliesAsOnePanel) {
  std::string scenario = file("short.json", std::string(R"({"duration": 3,
    "keyframes": [)") + FLIGHT_START + R"(,
                  {"t": 3, "altitude": 3300}],
    "clicks": [{"t": 1, "gauge": "Altimetro", "at": [150, 100]}]})");
  fs::path out = dir / "flight";
  RUN flown = run("run --frames --fps 2 --panel " + mixed + gauges() + " --scenario " + scenario + " --out " +
                  out.string());
  ASSERT_EQ(flown.status, 0) << flown.err;
  EXPECT_NE(png_pixel((out / "frames" / "frame-00001.png").string(), LAMP_BOX.x + 16, LAMP_BOX.y + 8), OTHER_LAMP);
  EXPECT_EQ(png_pixel((out / "frames" / "frame-00004.png").string(), LAMP_BOX.x + 16, LAMP_BOX.y + 8), OTHER_LAMP);
  EXPECT_EQ(png_pixel((out / "frames" / "frame-00004.png").string(), TACHO_BOX.x + 60, TACHO_BOX.y + 60), OTHER_FACE);
  nlohmann::json data = nlohmann::json::parse(file_read(out / "flight.json"));
  ASSERT_EQ(data["modules"].size(), 2u);
  EXPECT_EQ(data["modules"][1]["path"], (dir / "gauges" / "OTHER_GAUGES.so").string());
  std::string html = file_read(out / "index.html");
  EXPECT_NE(html.find("Modules: TIVERON_GAUGE (linux64)"), std::string::npos);
  EXPECT_NE(html.find("OTHER_GAUGES (linux64) <code>" + (dir / "gauges" / "OTHER_GAUGES.so").string()),
            std::string::npos);
}

}  // namespace
