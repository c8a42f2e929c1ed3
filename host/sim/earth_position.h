// Positions on the earth as the GPS records count them: latitude in metres
// north of the equator, a quarter circle being 10,001,750 m; longitude as a
// share of the circle, whose metres east shrink with the cosine of the
// latitude. Over the few tens of miles that a flight and its radio stations
// span, the ground is taken as flat in these metres.
#pragma once

#include <cstdint>

#include "platform/gauge_interface.h"

struct EARTH_POINT {
  double lat = 0;  // degrees, north positive
  double lon = 0;  // degrees, east positive
};

struct GROUND_OFFSET {
  double east = 0;   // metres
  double north = 0;  // metres
};

constexpr double METRES_PER_DEGREE_NORTH = 10001750.0 / 90.0;
constexpr double METRES_PER_DEGREE_EAST_AT_EQUATOR = 40075000.0 / 360.0;
constexpr double METRES_PER_NAUTICAL_MILE = 1852.0;
constexpr double METRES_PER_FOOT = 0.3048;
constexpr double METRES_PER_SECOND_PER_KNOT = 1852.0 / 3600.0;

// The offset of `to` from `from`, east measured at `from`'s latitude and
// the shorter way round the circle.
GROUND_OFFSET earth_offset(const EARTH_POINT& from, const EARTH_POINT& to);
EARTH_POINT earth_moved(const EARTH_POINT& from, const GROUND_OFFSET& by);

// Degrees clockwise from true north, 0 to 360.
double earth_bearing(const EARTH_POINT& from, const EARTH_POINT& to);
double earth_distance(const EARTH_POINT& from, const EARTH_POINT& to);  // metres

// The three words of a GPS record's position, and back.
POSITION64 earth_position_words(const EARTH_POINT& point, double altitude_m);
EARTH_POINT earth_point_of(const POSITION64& words);

// An angle brought into (-180, 180].
double degrees_signed(double degrees);
// An angle brought into [0, 360).
double degrees_round(double degrees);
