// The artwork's pictures of the gauges are gaugehost's own: each gauge the
// sheet writes, in each of its poses, at night too, has the pixels
// `gaugehost render` draws for the same tokens.
#include <gtest/gtest.h>

#include <cairo.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/command_run.h"
#include "support/png_picture.h"

namespace {

namespace fs = std::filesystem;

class ARTWORK_SHEET : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = scratch_dir_make("artwork-sheet-test");
    sheet_status = run(ARTWORK_PATH, std::string("sheet --resources ") + RESOURCES_PATH + " --out " +
                                         (dir / "sheet.png").string() + " --each " + (dir / "each").string());
  }
  static void TearDownTestSuite() { fs::remove_all(dir); }
  static int run(const char* program, const std::string& arguments) {
    return command_run(program, arguments, dir).status;
  }

  static fs::path dir;
  static int sheet_status;
};

fs::path ARTWORK_SHEET::dir;
int ARTWORK_SHEET::sheet_status = -1;

struct POSE {
  const char* picture;  // the artwork's file for the gauge
  const char* gauge;
  const char* sets;     // the tokens of the sheet's pose that the gauge reads, raw
};

// Every opaque pixel of gaugehost's picture (see-through, the gauge alone)
// stands unchanged in the artwork's (the same, over the panel grey).
TEST_F(ARTWORK_SHEET, GaugesAreTheHostsPictures) {
  ASSERT_EQ(sheet_status, 0);
  const POSE poses[] = {
      {"turn.png", "turn", ""},
      // The flag token at 1 shows the red OFF flag, as gaugehost shows it.
      {"turn-in-flight.png", "turn", "--set 70=546 --set 69=20 --set 279=1"},
      {"Altimetro-in-flight.png", "Altimetro", "--set 74=3450 --set 76=29.92"},
      {"VSI-in-flight.png", "VSI", "--set 65=1300.48"},
      {"turn-night-1.png", "turn", "--set 70=546 --set 69=20 --set 279=1 --night 1"},
      {"Altimetro-night-0.5.png", "Altimetro", "--set 74=3450 --set 76=29.92 --night 0.5"},
      {"Control_Surfaces-highest.png", "Control_Surfaces",
       "--set 782=0.3490658503988659 --set 783=0.3490658503988659 --set 784=0.3490658503988659 "
       "--set 786=0.3490658503988659"},
      {"vor2-lowest.png", "vor2", "--set 50=-128 --set 52=1"},
  };
  for (const POSE& pose : poses) {
    SCOPED_TRACE(pose.picture);
    fs::path host_picture = dir / (std::string("host-") + pose.picture);
    ASSERT_EQ(run(GAUGEHOST_PATH, std::string("render --cold --gauge ") + pose.gauge + " " + pose.sets + " -o " +
                                      host_picture.string()),
              0);
    PICTURE host(host_picture), artwork(dir / "each" / pose.picture);
    ASSERT_TRUE(host.good() && artwork.good());
    ASSERT_EQ(host.width(), artwork.width());
    ASSERT_EQ(host.height(), artwork.height());
    int opaque = 0, differing = 0;
    for (int y = 0; y < host.height(); ++y)
      for (int x = 0; x < host.width(); ++x) {
        if (host.at(x, y) >> 24 != 0xFF) continue;
        ++opaque;
        differing += host.at(x, y) != artwork.at(x, y);
      }
    EXPECT_GT(opaque, host.width() * host.height() / 2);
    EXPECT_EQ(differing, 0) << "of " << opaque << " opaque pixels";
  }
}

// The flag's window shows red in flight and not at rest.
TEST_F(ARTWORK_SHEET, TurnCoordinatorFlagFollowsItsToken) {
  ASSERT_EQ(sheet_status, 0);
  PICTURE rest(dir / "each" / "turn.png"), flying(dir / "each" / "turn-in-flight.png");
  ASSERT_TRUE(rest.good() && flying.good());
  auto red = [](uint32_t argb) {
    int r = argb >> 16 & 0xFF, g = argb >> 8 & 0xFF, b = argb & 0xFF;
    return r > 150 && g < 90 && b < 90;
  };
  int red_at_rest = 0, red_in_flight = 0;
  // The flag's window, from its place on the gauge (218, 119).
  for (int y = 119; y < 139; ++y)
    for (int x = 218; x < 232; ++x) {
      red_at_rest += red(rest.at(x, y));
      red_in_flight += red(flying.at(x, y));
    }
  EXPECT_EQ(red_at_rest, 0);
  EXPECT_GT(red_in_flight, 100);
}

}  // namespace
