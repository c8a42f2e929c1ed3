// The two navigation receivers: a VOR's course deviation and TO/FROM from
// where the aircraft is and the course the pilot selected, and a glide
// slope beside the first one's station.
//
// The needle shows where the selected course line lies: right of centre
// when the aircraft is left of it, full scale 10 degrees off. TO means the
// course flown leads to the station; the window flips to FROM as the
// aircraft passes abeam of it. The glide slope's needle stands below
// centre when the aircraft is above the path, full scale 0.7 degrees.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "host/sim/earth_position.h"

struct GLIDE_SLOPE {
  double angle = 3;      // degrees above the horizon
  double range_nm = 10;  // received within this distance, approaching
};

// A station's ident, as charts print it, is a few letters.
constexpr size_t NAV_STATION_IDENT_MAX = 8;

struct NAV_STATION {
  std::string ident;
  EARTH_POINT position;
  double elevation_ft = 0;
  double range_nm = 40;
  std::optional<GLIDE_SLOPE> glide_slope;
};

enum NAV_TO_FROM : int { NAV_OFF = 0, NAV_TO = 1, NAV_FROM = 2 };

constexpr double VOR_FULL_SCALE_DEGREES = 10.0;
constexpr double GLIDE_SLOPE_FULL_SCALE_DEGREES = 0.7;

struct NAV_READING {
  bool receiving = false;
  int to_from = NAV_OFF;
  double radial = 0;       // degrees from the station to the aircraft
  double distance_nm = 0;
  double deviation = 0;    // -1 (needle full left) to 1 (full right)
  bool glide_slope_received = false;
  double glide_slope_deviation = 0;  // -1 (below the path) to 1 (above)
};

// `powered` false: the receiver has no power or has failed, and shows off.
NAV_READING nav_receive(const std::optional<NAV_STATION>& station, const EARTH_POINT& aircraft,
                        double altitude_ft, double course, bool powered);
