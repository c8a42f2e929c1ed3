// The VOR receiver's needle and TO/FROM window from where the aircraft is
// and the course selected, and the glide slope beside it.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "host/sim/nav_receivers.h"

namespace {

const EARTH_POINT STATION = {.lat = 47.5, .lon = -122.0};

// The point `north` and `east` nautical miles from the station.
EARTH_POINT at(double north, double east) {
  return earth_moved(STATION, {.east = east * METRES_PER_NAUTICAL_MILE, .north = north * METRES_PER_NAUTICAL_MILE});
}

// Without a slope this is a VOR alone. The elevation of 0 lets the tests use altitude as height
// above the station.
NAV_STATION station(std::optional<GLIDE_SLOPE> slope = std::nullopt) {
  return {.ident = "TST", .position = STATION, .elevation_ft = 0, .range_nm = 40, .glide_slope = slope};
}

// Positions are nautical miles from the station and the course is in degrees. Deviation is a
// fraction of full scale, from -1 to 1.
struct VOR_CASE {
  const char* what;
  double north, east, course;
  int to_from;
  double deviation;
};

// Deviation is the angle off the course line as seen from the station, with 10 degrees as full
// scale. The pegged row is atan(8 / 10) = 38.7 degrees off, which would be 3.87, and is held at
// -1. Passing abeam turns TO into FROM but leaves the needle's sign alone.
TEST(NAV_RECEIVER, NeedleAndWindowFromPositionAndCourse) {
  // One mile off at ten miles out is 5.71 degrees, or 0.571 of full scale. It is negative because
  // the aircraft is right of the course.
  double five_degrees_off = -std::atan2(1, 10) * 180 / std::numbers::pi / 10;
  const VOR_CASE cases[] = {
      {"south, flying north to it", -10, 0, 0, NAV_TO, 0},
      {"north, flying north from it", 10, 0, 0, NAV_FROM, 0},
      {"south and right of the course to it", -10, 1, 0, NAV_TO, five_degrees_off},
      {"north and right of the course from it", 10, 1, 0, NAV_FROM, five_degrees_off},
      {"south and left of the course to it", -10, -1, 0, NAV_TO, -five_degrees_off},
      {"north of the course east, before abeam", 0.2, -4, 90, NAV_TO, std::atan2(0.2, 4) * 180 / std::numbers::pi / 10},
      {"north of the course east, past abeam", 0.2, 4, 90, NAV_FROM, std::atan2(0.2, 4) * 180 / std::numbers::pi / 10},
      {"far off the course, pegged", -10, 8, 0, NAV_TO, -1},
  };
  for (const VOR_CASE& c : cases) {
    NAV_READING r = nav_receive(station(), at(c.north, c.east), 3000, c.course, true);
    EXPECT_TRUE(r.receiving) << c.what;
    EXPECT_EQ(r.to_from, c.to_from) << c.what;
    EXPECT_NEAR(r.deviation, c.deviation, 1e-3) << c.what;
  }
}

TEST(NAV_RECEIVER, OffWithoutStationPowerOrRange) {
  EXPECT_EQ(nav_receive(std::nullopt, at(-5, 0), 3000, 0, true).to_from, NAV_OFF);
  EXPECT_EQ(nav_receive(station(), at(-5, 0), 3000, 0, false).to_from, NAV_OFF);
  // One mile beyond the station's 40; the 39-mile case below is just inside.
  NAV_READING far = nav_receive(station(), at(-41, 0), 3000, 0, true);
  EXPECT_FALSE(far.receiving);
  EXPECT_EQ(far.to_from, NAV_OFF);
  // Without reception the needle rests centred, so a zero means "on course" only when receiving is
  // true.
  EXPECT_EQ(far.deviation, 0);
  EXPECT_TRUE(nav_receive(station(), at(-39, 0), 3000, 0, true).receiving);
}

// Heights for a 3-degree path 6 nm out, and the needle full scale 0.7
// degrees either side of it.
TEST(NAV_RECEIVER, GlideSlopeFromHeightAndDistance) {
  NAV_STATION s = station(GLIDE_SLOPE{.angle = 3, .range_nm = 10});
  double distance_m = 6 * METRES_PER_NAUTICAL_MILE;
  // Gives the height in feet at which the aircraft, six miles out, sees the station at that angle.
  auto height_at = [&](double degrees) {
    return std::tan(degrees * std::numbers::pi / 180) * distance_m / METRES_PER_FOOT;
  };
  // Deviation is (angle - 3) / 0.7, positive above the path. So 3.35 gives 0.5 and 2.3 gives -1,
  // while 5 would give 2.86 and is held at 1.
  struct {
    double angle, deviation;
  } cases[] = {{3, 0}, {3.35, 0.5}, {2.3, -1}, {5, 1}};
  for (auto c : cases) {
    NAV_READING r = nav_receive(s, at(-6, 0), height_at(c.angle), 0, true);
    EXPECT_TRUE(r.glide_slope_received) << c.angle;
    EXPECT_NEAR(r.glide_slope_deviation, c.deviation, 1e-6) << c.angle;
  }
  EXPECT_FALSE(nav_receive(s, at(6, 0), 1000, 0, true).glide_slope_received) << "behind the station";
  // Eleven miles is past the slope's own range of 10, though well within the 40 of the VOR.
  EXPECT_FALSE(nav_receive(s, at(-11, 0), 3000, 0, true).glide_slope_received) << "beyond its range";
  EXPECT_FALSE(nav_receive(station(), at(-6, 0), 1000, 0, true).glide_slope_received) << "a VOR alone";
}

}  // namespace
