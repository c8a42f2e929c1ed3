// The TIVERON gauges' values as gaugehost shows them: where the needles
// aim, where the compass strip and the barometric disk stand, and what the
// failure actions do.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>

#include "host/session/default_panel.h"
#include "host/core/needle_calibration.h"
#include "host/sim/cockpit_tokens.h"
#include "model/bitmap_catalogue.h"
#include "tests/host/support/host_fixture.h"

namespace {

double shown_degrees(const ELEMENT_STATE& s) {
  double d = std::fmod(s.angle, 360.0);
  return d < 0 ? d + 360 : d;
}

double aim_degrees(const GAUGE_INSTANCE& g, int element, PIXPOINT target) {
  PIXPOINT pivot = g.tree.nodes.at(element).element->position;
  return direction_degrees(pivot.x, pivot.y, target.x, target.y);
}

struct NEEDLE_CASE {
  const char* gauge;
  int element;
  uint32_t token;
  double value;
  PIXPOINT aimed_at;
};

void PrintTo(const NEEDLE_CASE& c, std::ostream* out) {
  *out << c.gauge << " element " << c.element << ", token " << c.token << " at " << c.value;
}

class NEEDLE_AIM : public HOST_TEST, public ::testing::WithParamInterface<NEEDLE_CASE> {};

TEST_P(NEEDLE_AIM, PointsAtTheCalibrationMark) {
  const NEEDLE_CASE& c = GetParam();
  set(c.token, c.value);
  host->frame();
  const GAUGE_INSTANCE& g = gauge(c.gauge);
  EXPECT_NEAR(shown_degrees(g.states.at(c.element)), aim_degrees(g, c.element, c.aimed_at), 1e-9);
}

// Values past a table's end hold at that end; values inside land on marks.
INSTANTIATE_TEST_SUITE_P(
    TIVERON, NEEDLE_AIM,
    ::testing::Values(NEEDLE_CASE{"vor1", 4, 849, 1.7, {232, 190}},
                      NEEDLE_CASE{"vor1", 4, 849, -1, {57, 190}},
                      NEEDLE_CASE{"vor1", 4, 849, 0, {147, 200}},
                      NEEDLE_CASE{"vor1", 5, 850, -5, {215, 93}},
                      NEEDLE_CASE{"vor2", 3, 50, 127, {210, 192}},
                      NEEDLE_CASE{"vor2", 3, 50, -400, {78, 192}},
                      NEEDLE_CASE{"Fuel", 1, 386, 80, {241, 221}},
                      NEEDLE_CASE{"Fuel", 1, 386, -3, {30, 182}},
                      NEEDLE_CASE{"Fuel", 1, 386, 25, {119, 47}},
                      NEEDLE_CASE{"VSI", 1, 65, 0, {18, 150}},
                      NEEDLE_CASE{"VSI", 1, 65, 2601, {295, 131}},
                      NEEDLE_CASE{"turn", 3, 70, -1200, {205, 76}},
                      NEEDLE_CASE{"Altimetro", 4, 74, 12000, {156, 41}}));

// Below sea level the hands go on round the dial rather than stopping at
// 0: at -250 ft the hundreds hand reads 750, the thousands hand 9.75 and
// the ten-thousands hand just short of 0.
TEST_F(HOST_TEST, AltimeterBelowSeaLevelReadsRoundTheDial) {
  set(74, -250);
  frames(400);  // the hands turn a few degrees a tick
  const GAUGE_INSTANCE& altimeter = gauge("Altimetro");
  const double zero = aim_degrees(altimeter, 4, {156, 41}), per_unit = 359.48 / 999;
  struct CASE {
    int element;
    double reads;
  } cases[] = {{2, 998}, {3, 975}, {4, 750}};
  for (const CASE& c : cases) {
    double expected = std::fmod(zero + c.reads * per_unit, 360.0);
    EXPECT_NEAR(shown_degrees(state("Altimetro", c.element)), expected, 0.5) << "element " << c.element;
  }
}

TEST_F(HOST_TEST, VsiAtZeroPointsToNineOClock) {
  host->frame();
  EXPECT_NEAR(shown_degrees(state("VSI", 1)), 270, 0.5);
}

// Between two marks the angle runs clockwise through the sweep between
// them, also across 12 o'clock: the VSI's +1000 to +1500 segment.
TEST_F(HOST_TEST, VsiInterpolatesAcrossTwelveOClock) {
  const GAUGE_INSTANCE& vsi = gauge("VSI");
  double at_1000 = aim_degrees(vsi, 1, {122, 4}), at_1500 = aim_degrees(vsi, 1, {242, 35}) + 360;
  set(65, 1250 / 0.769);
  host->frame();
  EXPECT_NEAR(state("VSI", 1).angle, (at_1000 + at_1500) / 2, 1e-6);
}

TEST_F(HOST_TEST, NeedleTurnsAtMostItsDegreesPerTick) {
  host->frame();  // VSI at 0: 270.4 degrees
  double start = state("VSI", 1).angle;
  set(65, 2000 / 0.769);  // the +2000 mark, 171 degrees on
  host->frame();
  EXPECT_DOUBLE_EQ(state("VSI", 1).angle, start + 6);
  frames(40);
  EXPECT_NEAR(shown_degrees(state("VSI", 1)), aim_degrees(gauge("VSI"), 1, {295, 131}), 1e-9);
}

// The strip shows column 37 + 1.6 x under the lubber line: "N" at 614 and
// 39, "E" at 469.5.
TEST_F(HOST_TEST, CompassStripAtHeadings) {
  struct CASE {
    double heading, fraction, label_column;
  } cases[] = {{0, 1.0, 614}, {90, 0.75, 469.5}, {360, 0.0, 39}};
  for (const CASE& c : cases) {
    set(83, c.heading);
    host->frame();
    const ELEMENT_STATE& strip = state("Whiskey", 1);
    EXPECT_DOUBLE_EQ(strip.x, c.fraction) << c.heading;
    EXPECT_DOUBLE_EQ(strip.y, 0) << c.heading;
    double under_lubber = 37 + strip.x * (651 - 75);
    EXPECT_NEAR(under_lubber, c.label_column, 2.5) << c.heading;
  }
}

TEST_F(HOST_TEST, AltimeterDiskTurnsBySettingFrom28Point1) {
  struct CASE {
    double setting, rotation;
  } cases[] = {{28.1, 0}, {27.5, 0}, {31.5, 339.9999999999999}, {32, 339.9999999999999}};
  for (const CASE& c : cases) {
    set(76, c.setting);
    host->frame();
    EXPECT_DOUBLE_EQ(state("Altimetro", 1).rotation, c.rotation) << c.setting;
  }
}

TEST_F(HOST_TEST, AttitudeCardAndRingTurnTogetherClockwiseForPositiveBank) {
  set(80, 30);
  set(78, 10);
  host->frame();
  // Counterclockwise is positive on screen: a right bank turns them back.
  EXPECT_DOUBLE_EQ(state("Attitude", 1).rotation, -30);
  EXPECT_DOUBLE_EQ(state("Attitude", 2).rotation, -30);
  EXPECT_DOUBLE_EQ(state("Attitude", 1).y, 20);  // card pixels
  EXPECT_DOUBLE_EQ(state("Attitude", 2).y, 0);
}

TEST_F(HOST_TEST, EnumeratedTokensReachTheCallbacksAsIntegers) {
  struct CASE {
    double to_from;
    int32_t frame;
  } cases[] = {{1, 0}, {2, 1}, {0, 2}, {65537, 0}, {3, -1}};
  for (const CASE& c : cases) {
    set(52, c.to_from);
    host->frame();
    EXPECT_EQ(state("vor2", 2).frame, c.frame) << c.to_from;
  }
}

TEST_F(HOST_TEST, TemperatureTextComesFromTheCallback) {
  set(350, 22.0 / 256);
  set(335, 0);
  host->frame();
  EXPECT_EQ(state("Temperature", 1).text, " 71");
  EXPECT_EQ(state("Temperature", 2).frame, 0);
}

// ---------------------------------------------------------------------------
// Failures

TEST_F(HOST_TEST, FreezeKeepsTheLastShownValue) {
  set(74, 500);
  host->frame();
  double at_500 = state("Altimetro", 4).angle;
  host->failures().insert(7);
  set(74, 900);
  host->frame();
  EXPECT_DOUBLE_EQ(state("Altimetro", 4).angle, at_500);
  host->failures().clear();
  host->frame();
  EXPECT_GT(state("Altimetro", 4).angle, at_500 + 100);
}

// The VSI's list sits on its face; the needle takes the face's action.
TEST_F(HOST_TEST, ZeroIsTakenFromTheParentsList) {
  set(65, 1000);
  frames(60);
  host->failures().insert(3);
  frames(60);
  EXPECT_NEAR(shown_degrees(state("VSI", 1)), aim_degrees(gauge("VSI"), 1, {18, 150}), 1e-9);
  EXPECT_EQ(state("VSI", 1).action, FAIL_ACTION_ZERO);
}

TEST_F(HOST_TEST, FirstFailedEntryOfTheListDecides) {
  set(65, 1000);
  frames(60);
  double shown = state("VSI", 1).angle;
  host->failures() = {3, 19};  // the list reads: key 19 freeze, key 3 zero
  set(65, -1000);
  frames(60);
  EXPECT_EQ(state("VSI", 1).action, FAIL_ACTION_FREEZE);
  EXPECT_DOUBLE_EQ(state("VSI", 1).angle, shown);
}

// The turn coordinator's face names key 18 with no action; the airplane's
// own list freezes it.
TEST_F(HOST_TEST, OwnListOverridesTheParents) {
  set(70, 546);
  host->frame();
  double shown = state("turn", 3).angle;
  host->failures().insert(18);
  set(70, -546);
  frames(10);
  EXPECT_EQ(state("turn", 0).action, FAIL_ACTION_NONE);
  EXPECT_DOUBLE_EQ(state("turn", 3).angle, shown);
}

// A ball set beyond its token's range, as `--set` or the live page may,
// rests against the tube's end like the ball at the token's own end.
TEST_F(HOST_TEST, BallSetBeyondItsRangeRestsAtTheTubesEnd) {
  const double end = 127 * 0.5625;
  struct CASE {
    double set, x;
  } cases[] = {{127, end}, {254, end}, {1e308, end}, {-127, -end}, {-5000, -end}};
  for (const CASE& c : cases) {
    set(69, c.set);
    host->frame();
    EXPECT_DOUBLE_EQ(state("turn", 2).x, c.x) << c.set;
    EXPECT_DOUBLE_EQ(state("turn", 2).y, -end / 9) << c.set;
  }
}

// A control surface set beyond its stop, as `--set` or a scenario may,
// shows its pointer at the stop, where its scale ends.
TEST_F(HOST_TEST, ControlSurfacesSetBeyondTheirStopsRestAtThem) {
  const double stop = 20 * std::numbers::pi / 180;
  struct CASE {
    uint32_t token;
    int element;
    bool vertical;
    double scale;
  } cases[] = {{783, 1, true, -100}, {784, 2, false, 100}, {782, 3, true, -70}, {786, 4, false, 80}};
  for (const CASE& c : cases)
    for (double value : {-0.6, 0.6, 30.0}) {
      set(c.token, value);
      host->frame();
      const ELEMENT_STATE& pointer = state("Control_Surfaces", c.element);
      EXPECT_DOUBLE_EQ(c.vertical ? pointer.y : pointer.x, (value < 0 ? -stop : stop) * c.scale)
          << c.token << " at " << value;
    }
}

TEST_F(HOST_TEST, NoDrawHidesTheElementButNotItsParent) {
  host->failures().insert(20);
  host->frame();
  EXPECT_TRUE(state("Temperature", 0).visible);
  EXPECT_FALSE(state("Temperature", 1).visible);
  EXPECT_FALSE(state("Temperature", 2).visible);
}

// ---------------------------------------------------------------------------
// Scaling and surfaces

TEST_F(HOST_TEST, AdjustIsScreenWidthOverFaceWidth) {
  host->frame();
  EXPECT_FLOAT_EQ(gauge("FlightMap").header->x_adjust, 1.0f);
  EXPECT_DOUBLE_EQ(gauge("Altimetro").x_adjust, 150.0 / 307);
  EXPECT_DOUBLE_EQ(gauge("Altimetro").y_adjust, 150.0 / 307);
  EXPECT_EQ(gauge("Altimetro").height, 152);
  // The fuel face sits 9 pixels in; the gauge spans it whole.
  EXPECT_EQ(gauge("Fuel").width, std::lround(311 * 150.0 / 302));
}

TEST_F(HOST_TEST, MapSurfaceIsItsBitmapAtTheGaugesScale) {
  host->panel_load(default_panel(), 2.0);
  host->frame();
  const GAUGE_INSTANCE& map = gauge("FlightMap");
  ASSERT_TRUE(map.surfaces.at(1));
  EXPECT_EQ(map.surfaces[1]->width(), 460);
  EXPECT_EQ(map.surfaces[1]->height(), 518);
  EXPECT_FLOAT_EQ(map.header->x_adjust, 2.0f);
  // The map cleared the host's state bit once it had drawn.
  EXPECT_EQ(map.tree.nodes[1].element->image_flags & IMAGE_HOST_STATE, 0u);
}

}  // namespace

// ---------------------------------------------------------------------------
// The VOR windows under failure: without power or a receiver each shows
// OFF, as a real indicator's flag does, never a TO with a centred needle.

namespace {

struct VOR_FAILURE_CASE {
  const char* name;
  FAILURE_SET failed;
  int vor1_frame, vor2_frame;  // 0 TO, 2 OFF
};

int frame_of(const GAUGE_INSTANCE& gauge, int32_t bitmap_id) {
  for (size_t i = 0; i < gauge.tree.nodes.size(); ++i)
    if (gauge.tree.nodes[i].element->bitmap_id == bitmap_id) return gauge.states[i].frame;
  throw std::runtime_error("no element shows bitmap " + std::to_string(bitmap_id));
}

}  // namespace

// Both receivers tuned to a station straight ahead on the course flown,
// so each shows TO while it works.
TEST_F(HOST_TEST, VorWindowsShowOffWithoutPowerOrReceiver) {
  const VOR_FAILURE_CASE cases[] = {
      {"working", {}, 0, 0},
      {"panel power", {FAIL_PANEL_POWER}, 2, 2},
      {"avionics power", {FAIL_AVIONICS_POWER}, 2, 2},
      {"first receiver", {FAIL_NAV1}, 2, 0},
      {"second receiver", {FAIL_NAV2}, 0, 2},
  };
  for (const VOR_FAILURE_CASE& c : cases) {
    vor_receivers_tune(true, c.failed);
    host->frame();
    EXPECT_EQ(frame_of(gauge("vor1"), BMP_VOR1_TO), c.vor1_frame) << c.name;
    EXPECT_EQ(frame_of(gauge("vor2"), BMP_VOR2_TO), c.vor2_frame) << c.name;
  }
}

// The failure alone, with the TO/FROM token left at TO: zero gives the
// window's variable 0, which the gauge shows as OFF.
TEST_F(HOST_TEST, ZeroShowsTheFrameTheGaugeGivesZero) {
  set(TOKEN_VOR2_TO_FROM, 1);
  host->frame();
  EXPECT_EQ(frame_of(gauge("vor2"), BMP_VOR2_TO), 0);
  host->failures().insert(FAIL_PANEL_POWER);
  host->frame();
  EXPECT_EQ(frame_of(gauge("vor2"), BMP_VOR2_TO), 2);
}
