/*
 * Turns an aircraft's state into what its gauges read: token values and the GPS receiver's data
 * block. The altimeter setting and both courses are read back from the tokens, so the pilot's
 * settings must be stored before the readings are written. The standard-day functions build one
 * fixed state and pass it through the same writers in that order.
 */
#include "host/sim/cockpit_tokens.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "host/core/panel_events.h"

namespace {

constexpr double RADIANS = std::numbers::pi / 180.0;
// The standard atmosphere's pressure-height relation, in feet.
constexpr double ISA_HEIGHT_FT = 145366.45;
constexpr double ISA_EXPONENT = 0.190284;

}  // namespace

// Finds the static pressure at the true altitude, then the height at which an atmosphere based on
// the setting has that pressure. At 3,000 ft with 29.92 outside and 30.02 in the window it returns
// about 3,090 ft.
double indicated_altitude(double true_altitude_ft, double qnh, double setting) {
  if (!(setting > 0) || !(qnh > 0)) return true_altitude_ft;
  // Above 145,366 ft the ratio would turn negative, and pow of a negative base with a fractional
  // exponent is NaN.
  double ratio = std::max(1.0 - true_altitude_ft / ISA_HEIGHT_FT, 1e-6);
  double pressure = qnh * std::pow(ratio, 1.0 / ISA_EXPONENT);
  return ISA_HEIGHT_FT * (1.0 - std::pow(pressure / setting, ISA_EXPONENT));
}

void cockpit_tokens_write(TOKEN_STORE& tokens, const AIRCRAFT_STATE& a, const COCKPIT_RADIOS& radios,
                          const FAILURE_SET& failed) {
  auto set = [&](uint32_t token, double value) { token_store_set(tokens, token, value); };
  // In the units a pilot reads, turned into the token's raw unit by the
  // same table `--set NAME=VALUE` uses.
  auto set_in_units = [&](uint32_t token, double value) { set(token, value * token_name_of(token)->raw_per_unit); };
  // Read from the store rather than the state, so a turn of the knob counts at the next write.
  double setting = token_store_get(tokens, TOKEN_ALTIMETER_SETTING);
  set_in_units(TOKEN_ALTITUDE, indicated_altitude(a.altitude_ft, a.qnh, setting));
  set_in_units(TOKEN_VERTICAL_SPEED, a.vertical_speed_fpm);
  set_in_units(TOKEN_TURN_RATE, a.turn_rate);
  // The ball stops against the ends of its tube.
  set(TOKEN_BALL, token_value_reported(TOKEN_BALL, a.slip * token_name_of(TOKEN_BALL)->raw_per_unit));
  bool panel_power = !failed.count(FAIL_PANEL_POWER);
  // The turn coordinator's gyro is electric: its flag shows without power.
  set(TOKEN_TURN_FLAG, panel_power && !failed.count(FAIL_TURN_COORDINATOR) ? 0 : 1);
  set_in_units(TOKEN_PITCH, a.pitch);
  set_in_units(TOKEN_BANK, a.bank);
  set_in_units(TOKEN_HEADING, a.heading);
  set_in_units(TOKEN_FUEL, a.fuel_gal);
  set_in_units(TOKEN_OUTSIDE_AIR, a.outside_air_c);
  set_in_units(TOKEN_ELEVATOR, a.controls.elevator);
  set_in_units(TOKEN_ELEVATOR_TRIM, a.controls.trim);
  set_in_units(TOKEN_AILERON, a.controls.aileron);
  set_in_units(TOKEN_RUDDER, a.controls.rudder);

  // The receivers need both supplies: a panel power failure stops them even when the avionics' own
  // has not failed.
  bool avionics = panel_power && !failed.count(FAIL_AVIONICS_POWER);
  NAV_READING nav1 = nav_receive(radios.nav1, a.position, a.altitude_ft,
                                 token_store_get(tokens, TOKEN_VOR1_COURSE),
                                 avionics && !failed.count(FAIL_NAV1));
  set(TOKEN_VOR1_DEVIATION, nav1.deviation);
  set(TOKEN_VOR1_GLIDE_SLOPE, nav1.glide_slope_deviation);
  set(TOKEN_VOR1_TO_FROM, nav1.to_from);
  set(TOKEN_VOR1_TO_FROM_FLAG, nav1.to_from);
  set(TOKEN_VOR1_GLIDE_SLOPE_RECEIVED, nav1.glide_slope_received);
  set(TOKEN_VOR1_GLIDE_SLOPE_FLAG, nav1.glide_slope_received);
  set(TOKEN_VOR1_WARNING, !nav1.receiving);

  NAV_READING nav2 = nav_receive(radios.nav2, a.position, a.altitude_ft,
                                 token_store_get(tokens, TOKEN_VOR2_COURSE),
                                 avionics && !failed.count(FAIL_NAV2));
  set(TOKEN_VOR2_DEVIATION, std::round(nav2.deviation * token_name_of(TOKEN_VOR2_DEVIATION)->raw_per_unit));
  set(TOKEN_VOR2_TO_FROM, nav2.to_from);
}

void cockpit_settings_start(TOKEN_STORE& tokens) {
  token_store_set(tokens, TOKEN_ALTIMETER_SETTING, STANDARD_QNH);
  token_store_set(tokens, TOKEN_FUEL_SELECTOR, 1);  // both
  token_store_set(tokens, TOKEN_TEMPERATURE_UNITS, 1);
}

// A curve with one keyframe is flat at all times, so altitude and speed hold. The state is taken
// as constructed, with no step flown.
AIRCRAFT_STATE cockpit_standard_day_state() {
  FLIGHT_PROFILE profile;
  profile[FLIGHT_ALTITUDE] = FLIGHT_CURVE({{0, STANDARD_DAY_ALTITUDE_FT}});
  profile[FLIGHT_SPEED] = FLIGHT_CURVE({{0, STANDARD_DAY_SPEED_KT}});
  return AIRCRAFT(profile, {.lat = 47.5, .lon = -122.3}, 0, STANDARD_DAY_FUEL_GAL).state();
}

void cockpit_standard_day_write(TOKEN_STORE& tokens, GPS_RECORDS& gps, const FAILURE_SET& failed) {
  AIRCRAFT_STATE aircraft = cockpit_standard_day_state();
  // Must come first: the altitude written next is worked out from the setting stored here.
  cockpit_settings_start(tokens);
  cockpit_tokens_write(tokens, aircraft, {}, failed);
  cockpit_gps_write(gps, aircraft);
}

void cockpit_gps_write(GPS_RECORDS& gps, const AIRCRAFT_STATE& a) {
  GPS_DATA_BLOCK& data = gps.data;
  data.position = earth_position_words(a.position, a.altitude_ft * METRES_PER_FOOT);
  data.ground_speed = a.speed_kt * METRES_PER_SECOND_PER_KNOT;
  data.heading = a.heading * RADIANS;
  data.track = a.heading * RADIANS;  // no wind: the track is the heading
  // Keeps the indexes used below within the plan's array, whatever count the record holds.
  uint32_t count = std::min(data.waypoint_count, GPS_PLAN_CAPACITY);
  auto distance_to = [&](uint32_t index) {
    return earth_distance(a.position, earth_point_of(gps.data_plan[index].position));
  };
  // Passes several waypoints in one call when each in turn lies within 926 m, but stops at the
  // last, which stays active once reached.
  while (data.active_waypoint + 1 < count &&
         distance_to(data.active_waypoint) < GPS_WAYPOINT_REACHED_NM * METRES_PER_NAUTICAL_MILE)
    ++data.active_waypoint;
  // An empty plan gives no valid waypoint and distance 0, without reading an entry.
  data.waypoint_valid = data.active_waypoint < count;
  data.waypoint_distance = data.waypoint_valid ? distance_to(data.active_waypoint) : 0;
}
