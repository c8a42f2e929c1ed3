/*
 * Turns latitude and longitude into flat metres and back, and into the fixed-point words of a GPS
 * record. Bearing and distance both come from earth_offset, so they share its flat ground and its
 * east scale, taken at the starting point's latitude; swapping the two points can change the
 * distance slightly.
 */
#include "host/sim/earth_position.h"

#include <cmath>
#include <numbers>

#include "model/numeric.h"

namespace {

constexpr double TWO_TO_32 = 4294967296.0;
constexpr double TWO_TO_64 = 18446744073709551616.0;

double metres_per_degree_east(double lat) {
  return METRES_PER_DEGREE_EAST_AT_EQUATOR * std::cos(lat * std::numbers::pi / 180.0);
}

}  // namespace

double degrees_signed(double degrees) {
  double d = std::fmod(degrees, 360.0);
  if (d > 180.0) d -= 360.0;
  if (d <= -180.0) d += 360.0;
  return d;
}

double degrees_round(double degrees) {
  double d = std::fmod(degrees, 360.0);
  if (d < 0) d += 360.0;
  // A tiny negative angle plus 360 can round to exactly 360, which must become 0 to stay below the
  // upper bound.
  return d >= 360.0 ? 0.0 : d;
}

GROUND_OFFSET earth_offset(const EARTH_POINT& from, const EARTH_POINT& to) {
  return {.east = degrees_signed(to.lon - from.lon) * metres_per_degree_east(from.lat),
          .north = (to.lat - from.lat) * METRES_PER_DEGREE_NORTH};
}

EARTH_POINT earth_moved(const EARTH_POINT& from, const GROUND_OFFSET& by) {
  double per_degree_east = metres_per_degree_east(from.lat);
  // At a pole a degree east has almost no length, so the longitude is kept instead of dividing by
  // nearly zero.
  double lon = per_degree_east > 1e-6 ? from.lon + by.east / per_degree_east : from.lon;
  return {.lat = from.lat + by.north / METRES_PER_DEGREE_NORTH, .lon = degrees_signed(lon)};
}

double earth_bearing(const EARTH_POINT& from, const EARTH_POINT& to) {
  GROUND_OFFSET d = earth_offset(from, to);
  return degrees_round(std::atan2(d.east, d.north) * 180.0 / std::numbers::pi);
}

double earth_distance(const EARTH_POINT& from, const EARTH_POINT& to) {
  GROUND_OFFSET d = earth_offset(from, to);
  return std::hypot(d.east, d.north);
}

POSITION64 earth_position_words(const EARTH_POINT& point, double altitude_m) {
  // A longitude of exactly 180 degrees is the word 2^63, the same as -180.
  double share = degrees_signed(point.lon) / 360.0;
  uint64_t lon = share >= 0.5 ? uint64_t{1} << 63
                              : static_cast<uint64_t>(truncate_to_i64(share * TWO_TO_64));
  return {.lat = truncate_to_i64(point.lat * METRES_PER_DEGREE_NORTH * TWO_TO_32),
          .lon = lon,
          .alt = truncate_to_i64(altitude_m * TWO_TO_32)};
}

EARTH_POINT earth_point_of(const POSITION64& words) {
  // Read as signed, longitude words from 2^63 up come back as west: 3 * 2^62 gives -90 degrees.
  return {.lat = static_cast<double>(words.lat) / TWO_TO_32 / METRES_PER_DEGREE_NORTH,
          .lon = static_cast<double>(static_cast<int64_t>(words.lon)) / TWO_TO_64 * 360.0};
}
