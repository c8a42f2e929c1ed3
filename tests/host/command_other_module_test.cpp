// Another developer's module: its dial drawn the way its table runs, a
// panel laid out from its own gauges, without resources, and its library
// found by name from a panel.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>

#include "support/command_fixture.h"

namespace {

TEST_F(GAUGEHOST_COMMAND, ACounterClockwiseDialDrawsBetweenItsPointsOnItsOwnSide) {
  std::string module = std::string(" --module ") + OTHER_MODULE_PATH;
  struct CASE {
    double value;
    int needle_x, needle_y;  // 11 pixels out from the pivot (32, 32)
    int far_x, far_y;        // the same, half a turn round: where the needle is not
  } cases[] = {{25, 24, 24, 40, 40}, {75, 24, 40, 40, 24}};
  for (const CASE& c : cases) {
    std::string out = (dir / "tacho.png").string();
    RUN result = run("render" + module + " --gauge Tacho --set 65=" + std::to_string(c.value) + " -o " + out);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(png_pixel(out, c.needle_x, c.needle_y), OTHER_NEEDLE) << c.value;
    EXPECT_EQ(png_pixel(out, c.far_x, c.far_y), OTHER_FACE) << c.value;
  }
  RUN lint = run(std::string("lint ") + OTHER_MODULE_PATH);
  EXPECT_EQ(lint.status, 0) << lint.out;
  EXPECT_NE(lint.out.find("gauge 0 \"Tacho\", element 1 (needle 1001), pivot (32, 32), token 65: sweeps 180.0 "
                          "degrees counter-clockwise"),
            std::string::npos)
      << lint.out;
  EXPECT_NE(lint.out.find("clean: 0 faults, 0 notes"), std::string::npos) << lint.out;
}

// With no --panel, every gauge of the module at its own size in a row.
TEST_F(GAUGEHOST_COMMAND, TheDefaultPanelAndFlightFitAnotherModule) {
  std::string module = std::string(" --module ") + OTHER_MODULE_PATH;
  std::string out = (dir / "panel.png").string();
  RUN render = run("render" + module + " -o " + out);
  ASSERT_EQ(render.status, 0) << render.err;
  int width = 0, height = 0;
  EXPECT_EQ(png_pixel(out, 10 + 60, 10 + 60, &width, &height), OTHER_FACE);
  EXPECT_EQ(png_pixel(out, 84 + 16, 10 + 8), OTHER_LAMP);
  EXPECT_EQ(width, 10 + 64 + 10 + 32 + 10);
  EXPECT_EQ(height, 10 + 64 + 10);

  RUN list = run("list --json" + module);
  ASSERT_EQ(list.status, 0) << list.err;
  nlohmann::json gauges = nlohmann::json::parse(list.out)["gauges"];
  ASSERT_EQ(gauges.size(), 2u);
  EXPECT_EQ(gauges[0]["name"], "Tacho");
  EXPECT_EQ(gauges[0]["x"], 10);
  EXPECT_EQ(gauges[1]["name"], "Lamp");
  EXPECT_EQ(gauges[1]["x"], 84);
  EXPECT_EQ(gauges[1]["y"], 10);

  fs::path flight = dir / "flight";
  RUN flown = run("run --fps 1 --frames" + module + " --out " + flight.string());
  ASSERT_EQ(flown.status, 0) << flown.err;
  EXPECT_EQ(files_in(flight / "frames"), 121u);
  // One note for each click of the flight, each naming its line and gauge.
  std::regex skipped("default flight:([0-9]+): the click at [0-9.]+ s on \"([A-Za-z_0-9]+)\" is skipped: "
                     "the panel has no such gauge");
  std::set<std::string> lines, gauges_skipped;
  size_t notes = 0;
  for (auto m = std::sregex_iterator(flown.err.begin(), flown.err.end(), skipped); m != std::sregex_iterator(); ++m) {
    ++notes;
    lines.insert((*m)[1]);
    gauges_skipped.insert((*m)[2]);
  }
  EXPECT_EQ(lines.size(), notes) << flown.err;
  for (const char* gauge : {"Altimetro", "turn", "VSI", "vor1", "vor2", "FlightMap", "Fuel_Selector"})
    EXPECT_TRUE(gauges_skipped.count(gauge)) << gauge << "\n" << flown.err;
}

// The same module built without its resources: values and angles need no
// pixels, a picture does, and either way it is said once.
TEST_F(GAUGEHOST_COMMAND, AModuleWithoutResourcesIsListedAndSaysSoOnce) {
  std::string module = std::string(" --module ") + BARE_MODULE_PATH;
  const std::string said = "the module carries no resources; gaugehost reads a native module's bitmaps from its "
                           ".gauge_res section";
  RUN render = run("render" + module + " -o " + (dir / "bare.png").string());
  EXPECT_EQ(render.status, 2);
  EXPECT_EQ(occurrences(render.err, said), 1u) << render.err;
  EXPECT_EQ(render.err.find("is missing"), std::string::npos) << render.err;
  EXPECT_TRUE(outputs().empty());

  RUN list = run("list --json --gauge Tacho --set 65=75" + module);
  ASSERT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(occurrences(list.err, said), 1u) << list.err;
  nlohmann::json needle = nlohmann::json::parse(list.out)["gauges"][0]["elements"][1]["state"];
  EXPECT_EQ(needle["value"], 75.0);
  EXPECT_NEAR(needle["direction"].get<double>(), 225.0, 1e-9);
  RUN panel = run("list --json" + module);
  ASSERT_EQ(panel.status, 0) << panel.err;
  EXPECT_EQ(nlohmann::json::parse(panel.out)["gauges"].size(), 2u);

  RUN lint = run(std::string("lint ") + BARE_MODULE_PATH);
  EXPECT_EQ(lint.status, 0) << lint.out;
  EXPECT_NE(lint.out.find("note: resources: the module carries none"), std::string::npos) << lint.out;
  EXPECT_NE(lint.out.find("clean: 0 faults, 1 note"), std::string::npos) << lint.out;
}

// A panel line names its library as the simulator finds it: beside the
// panel file, then in a gauge folder given, then beside gaugehost.
TEST_F(GAUGEHOST_COMMAND, APanelsLibraryIsFoundByName) {
  const std::string panel_text = "[Window00]\nsize=100,80\ngauge00=other_gauges!Tacho, 0, 0\n";
  fs::create_directories(dir / "beside");
  fs::copy_file(OTHER_MODULE_PATH, dir / "beside" / "OTHER_GAUGES.so");
  std::ofstream(dir / "beside" / "panel.ini") << panel_text;
  fs::create_directories(dir / "folder");
  fs::copy_file(OTHER_MODULE_PATH, dir / "folder" / "OTHER_GAUGES.so");
  std::string alone = file("alone.ini", panel_text);
  std::string out = (dir / "found.png").string();
  struct CASE {
    std::string arguments;
    int status;
    std::string said;
  } cases[] = {
      {"--panel " + (dir / "beside" / "panel.ini").string(), 0, "wrote"},
      {"--panel " + alone + " --gauges " + (dir / "nowhere").string() + " --gauges " + (dir / "folder").string(), 0,
       "wrote"},
      {"--panel " + alone, 2, "alone.ini:3: no library named other_gauges beside the panel, in a folder given with "
                              "--gauges or beside gaugehost"},
  };
  for (const CASE& c : cases) {
    RUN result = run("render " + c.arguments + " -o " + out);
    EXPECT_EQ(result.status, c.status) << c.arguments << "\n" << result.err;
    EXPECT_NE((result.out + result.err).find(c.said), std::string::npos) << c.arguments << "\n" << result.err;
    if (c.status == 0) {
      EXPECT_EQ(png_pixel(out, 60, 60), OTHER_FACE) << c.arguments;
    }
    fs::remove(out);
  }
}

}  // namespace
