/*
 * Works out what one navigation receiver shows from the aircraft's position, altitude and selected
 * course. The reading starts in its off state and is filled in stages: distance, reception, course
 * needle, then glide slope. Each early return leaves the later fields at their defaults.
 */
#include "host/sim/nav_receivers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

NAV_READING nav_receive(const std::optional<NAV_STATION>& station, const EARTH_POINT& aircraft,
                        double altitude_ft, double course, bool powered) {
  NAV_READING reading;
  if (!station || !powered || !std::isfinite(course)) return reading;
  double distance_m = earth_distance(station->position, aircraft);
  reading.distance_nm = distance_m / METRES_PER_NAUTICAL_MILE;
  // Out of range, the reading still carries the distance.
  if (reading.distance_nm > station->range_nm) return reading;
  reading.receiving = true;
  reading.radial = earth_bearing(station->position, aircraft);

  // Off the course flown toward the station; beyond 90 degrees the course
  // leads away from it, and the needle reads the course's reciprocal side.
  double off = degrees_signed(reading.radial + 180.0 - course);
  double deviation;
  if (std::abs(off) <= 90.0) {
    reading.to_from = NAV_TO;
    deviation = off;
  } else {
    reading.to_from = NAV_FROM;
    // Radial 100 on course 90 gives off = -170; subtracting 180 and wrapping -350 gives 10, so
    // deviation is -10, full left.
    deviation = -degrees_signed(off - 180.0);
  }
  reading.deviation = std::clamp(deviation / VOR_FULL_SCALE_DEGREES, -1.0, 1.0);

  if (station->glide_slope && reading.to_from == NAV_TO &&
      reading.distance_nm <= station->glide_slope->range_nm) {
    reading.glide_slope_received = true;
    double height_m = (altitude_ft - station->elevation_ft) * METRES_PER_FOOT;
    double above = std::atan2(height_m, std::max(distance_m, 1.0)) * 180.0 / std::numbers::pi;
    reading.glide_slope_deviation = std::clamp(
        (above - station->glide_slope->angle) / GLIDE_SLOPE_FULL_SCALE_DEGREES, -1.0, 1.0);
  }
  return reading;
}
