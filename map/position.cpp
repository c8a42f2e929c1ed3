/*
 * Turns a waypoint's position into a pixel offset from the aircraft, and a point on the map back
 * into a position. Both directions go through metres east and north of the aircraft, turned by the
 * heading, and work on position words in unsigned 64-bit arithmetic so that overflow wraps. Both
 * scale longitude by the cosine of the aircraft's own latitude, which must stay the same in the
 * two for one to undo the other.
 */
#include "map/position.h"

#include "map/trigonometry.h"
#include "model/numeric.h"

namespace {

constexpr uint64_t LOW_BITS_CLEARED = 0xFFFFFFFFFFFF0000u;

// With 16 low bits cleared at most 48 significant bits remain, so the double holds the value
// exactly; the signed cast makes a difference past half a circle negative.
double word_to_real(uint64_t word) {
  return static_cast<double>(static_cast<int64_t>(word & LOW_BITS_CLEARED));
}

}  // namespace

uint64_t fixed_add(uint64_t a, uint64_t b) { return a + b; }
uint64_t fixed_sub(uint64_t a, uint64_t b) { return a - b; }

double fixed_to_real(uint64_t word) { return word_to_real(word) * 2.3283064365386963e-10; }

int64_t real_to_fixed(double value) { return truncate_to_i64(value * 4294967296.0); }

// The quarter circle is 10001750 m, and pi is taken to eleven decimals.
double lat_fixed_to_radians(uint64_t word) { return word_to_real(word) * 3.656655283481889e-17; }

double lon_fixed_to_degrees(uint64_t difference) {
  return fixed_to_real(difference) * 8.381903171539307e-08;
}

uint64_t lon_degrees_to_fixed(double degrees) {
  // The factor is 2^32 / 360 and real_to_fixed supplies another 2^32: 90 degrees becomes 2^30,
  // then 2^62, a quarter of the circle.
  return static_cast<uint64_t>(real_to_fixed(degrees * 11930464.711111112));
}

// 40075000 m round the equator, narrowing with the cosine of the latitude.
double lon_degrees_to_metres(double degrees, double lat_radians) {
  return (degrees * 111319.44444444444) * trigonometry_cos(lat_radians);
}

double lon_metres_to_degrees(double metres, double lat_radians) {
  return (metres * 8.983156581409856e-06) / trigonometry_cos(lat_radians);
}

MAP_OFFSET map_offset(const POSITION64& aircraft, const POSITION64& waypoint, double heading,
                      double sx, double sy) {
  double east = lon_degrees_to_metres(lon_fixed_to_degrees(fixed_sub(waypoint.lon, aircraft.lon)),
                                      lat_fixed_to_radians(static_cast<uint64_t>(aircraft.lat)));
  double north = fixed_to_real(fixed_sub(static_cast<uint64_t>(waypoint.lat),
                                         static_cast<uint64_t>(aircraft.lat)));
  double s = trigonometry_sin(heading);
  double c = trigonometry_cos(heading);
  // Pixel y grows downward, hence the negated second row. A waypoint 20000 m dead ahead gives x =
  // 0 and y = -20000, which at scale 1 is 100 pixels above the centre.
  double x = east * c - north * s;
  double y = (-east) * s - north * c;
  return {truncate_to_i32((x * sx) * MAP_PIXELS_PER_METRE),
          truncate_to_i32((y * sy) * MAP_PIXELS_PER_METRE)};
}

MAP_POSITION map_point_to_position(double px, double py, double heading,
                                   const POSITION64& aircraft) {
  double a = px / MAP_PIXELS_PER_METRE;
  double b = py / MAP_PIXELS_PER_METRE;
  double s = trigonometry_sin(heading);
  double c = trigonometry_cos(heading);
  double east = a * c - b * s;
  double north = -a * s - b * c;
  uint64_t lat = static_cast<uint64_t>(aircraft.lat);
  return {static_cast<int64_t>(fixed_add(lat, static_cast<uint64_t>(real_to_fixed(north)))),
          fixed_add(aircraft.lon,
                    lon_degrees_to_fixed(lon_metres_to_degrees(east, lat_fixed_to_radians(lat))))};
}
