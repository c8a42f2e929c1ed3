// `render`: a gauge or a panel drawn from the module's own bitmaps, with
// the mouse areas over it, and the README's example panel as written.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/command_fixture.h"

namespace {

TEST_F(GAUGEHOST_COMMAND, RendersAGaugeFromTheModulesOwnBitmap) {
  std::string out = (dir / "fine.png").string();
  RUN result = run(std::string("render --module ") + TINY_MODULE_PATH + " --gauge Fine --scale 2 -o " + out);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("fine.png (8 x 8 pixels)"), std::string::npos) << result.out;
  cairo_surface_t* picture = cairo_image_surface_create_from_png(out.c_str());
  ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS);
  auto* pixels = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(picture));
  int stride = cairo_image_surface_get_stride(picture) / 4;
  EXPECT_EQ(pixels[1 * stride + 3] & 0xFFFFFF, 0xFF0000u) << "red above";
  EXPECT_EQ(pixels[6 * stride + 3] & 0xFFFFFF, 0x0000FFu) << "blue below";
  cairo_surface_destroy(picture);
  EXPECT_EQ(outputs(), std::vector<std::string>{"fine.png"}) << "no temporary file is left";
  EXPECT_EQ(run(std::string("render --module ") + TINY_MODULE_PATH + " --gauge FINE -o " + out).status, 0)
      << "a gauge name in another case, when only one gauge has it";
}

TEST_F(GAUGEHOST_COMMAND, HotspotsDrawTheMouseAreas) {
  std::string plain = (dir / "plain.png").string(), marked = (dir / "marked.png").string();
  ASSERT_EQ(run("render -o " + plain).status, 0);
  ASSERT_EQ(run("render --hotspots -o " + marked).status, 0);
  // The fuel selector's child box on the default panel, at (870, 272).
  uint32_t edge = png_pixel(marked, 870, 300);
  EXPECT_NE(edge, png_pixel(plain, 870, 300));
  EXPECT_GT((edge >> 8) & 0xFF, 0xB0) << std::hex << edge << ": the hand's green";
  EXPECT_EQ(png_pixel(marked, 3, 3), png_pixel(plain, 3, 3));
}

// The panel the README shows a builder is one gaugehost reads as written:
// its gauges land where their design units put them, with no warning.
TEST_F(GAUGEHOST_COMMAND, ReadmeExamplePanelRenders) {
  std::string readme = file_read(README_PATH);
  size_t intro = readme.find("A panel configuration names each gauge");
  ASSERT_NE(intro, std::string::npos);
  size_t begin = readme.find("```ini\n", intro);
  ASSERT_NE(begin, std::string::npos);
  begin += 7;
  std::string example = readme.substr(begin, readme.find("```", begin) - begin);
  std::string panel = file("readme.ini", example);

  RUN result = run("render --panel " + panel + " -o " + (dir / "readme.png").string());
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(result.err.empty()) << result.err;
  EXPECT_NE(result.out.find("(1024 x 440 pixels)"), std::string::npos) << result.out;

  result = run("list --json --panel " + panel);
  ASSERT_EQ(result.status, 0) << result.err;
  nlohmann::json state = nlohmann::json::parse(result.out);
  ASSERT_EQ(state["gauges"].size(), 7u);
  const nlohmann::json& map = state["gauges"][6];
  EXPECT_EQ(map["name"], "FlightMap");
  EXPECT_EQ(map["x"], 510);
  EXPECT_EQ(map["y"], 110);
  EXPECT_EQ(map["width"], 276);
  EXPECT_EQ(state["windows"][0]["ident"], "MAIN_PANEL");
}

}  // namespace
