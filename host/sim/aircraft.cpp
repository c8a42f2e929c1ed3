/*
 * Works out a complete aircraft state from a few curves over time. advance flies in short steps:
 * aircraft_move integrates heading and position, fuel is burned, and state_fill reads the curves
 * at the step's end and hands over to aircraft_attitude_fill for pitch, turn rate and controls.
 * Position, heading and fuel build up from step to step, while the rest of the state is computed
 * afresh. The free functions keep nothing between calls, so they also serve a caller without a
 * profile.
 */
#include "host/sim/aircraft.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

constexpr double RADIANS = std::numbers::pi / 180.0;
// Below this the turn formula has no meaning; the aircraft is on the
// ground or falling, and turns no faster than it would at this speed.
constexpr double MIN_TURN_SPEED_KT = 20;

// The floor also keeps the divisions by this speed finite: 0 kt gives the same 10.3 m/s as 20 kt.
double speed_ms(double kt) { return std::max(kt, MIN_TURN_SPEED_KT) * METRES_PER_SECOND_PER_KNOT; }

// Angle of attack for level flight at this airspeed, and more in a turn,
// where the wing carries 1 / cos(bank) g: 2 degrees at 100 kt.
double attack_angle(double speed_kt, double bank) {
  // The floors of 40 kt and 0.2 keep both divisors above zero. Level at 50 kt gives 2 / 0.25 = 8
  // degrees; banked 60 degrees at 100 kt the load is 2 and the angle 4. The result stops at 14.
  double v = std::max(speed_kt, 40.0) / 100.0;
  double load = 1.0 / std::max(std::cos(bank * RADIANS), 0.2);
  return std::min(2.0 * load / (v * v), 14.0);
}

}  // namespace

double aircraft_fuel_flow(double vertical_speed_fpm) {
  // Cruise power, more in a climb, less gliding down.
  return std::clamp(8.5 + 0.003 * vertical_speed_fpm, 3.0, 14.0);
}

double aircraft_turn_rate(double bank, double slip, double speed_kt) {
  // The ball stands out by the angle between the apparent vertical and the
  // aircraft's own; what is left of the bank turns the aircraft.
  double turn = std::tan(std::clamp(bank - slip, -80.0, 80.0) * RADIANS);
  // The first quotient is in radians per second. A bank of 15 degrees with no slip at 100 kt gives
  // 9.81 * 0.268 / 51.4 = 0.051, or about 2.9 degrees per second. The clamp to 80 degrees keeps
  // the tangent from running away near 90.
  return STANDARD_GRAVITY * turn / speed_ms(speed_kt) / RADIANS;
}

void aircraft_move(AIRCRAFT_STATE& s, double turn, double speed_kt, double dt) {
  // Half the turn is added before moving, so the straight step follows the arc's chord: from 90
  // degrees at 3 per second for 0.05 s it flies along 90.075 and ends heading 90.15.
  double heading = s.heading + turn * dt / 2;
  double metres = speed_kt * METRES_PER_SECOND_PER_KNOT * dt;
  s.position = earth_moved(s.position, {.east = metres * std::sin(heading * RADIANS),
                                        .north = metres * std::cos(heading * RADIANS)});
  s.heading = degrees_round(s.heading + turn * dt);
}

void aircraft_attitude_fill(AIRCRAFT_STATE& s, double sea_level_c, double later_vertical_speed_fpm,
                            const AIRCRAFT_GIVEN& given) {
  s.turn_rate = aircraft_turn_rate(s.bank, s.slip, s.speed_kt);
  s.outside_air_c = sea_level_c - LAPSE_RATE_PER_FOOT * s.altitude_ft;

  // The floored speed keeps the climb angle modest near standstill. At 100 kt and 500 fpm the
  // climb is about 2.8 degrees, and with 2 of attack the pitch is 4.8.
  double v = speed_ms(s.speed_kt);
  double climb = std::atan2(s.vertical_speed_fpm * METRES_PER_FOOT / 60, v) / RADIANS;
  double attack = attack_angle(s.speed_kt, s.bank);
  double level_attack = attack_angle(s.speed_kt, 0);
  double pitch_rate;
  if (!given.pitch) {
    s.pitch = climb + attack;
    // The climb angle's rate, from the vertical speed a moment later.
    double later = later_vertical_speed_fpm * METRES_PER_FOOT / 60;
    pitch_rate = (std::atan2(later, v) / RADIANS - climb) / AIRCRAFT_PITCH_RATE_SPAN;
  } else {
    // A given pitch without a rate counts as steady; a given rate without a pitch is not used.
    s.pitch = *given.pitch;
    pitch_rate = given.pitch_rate.value_or(0);
  }

  // The limits hold only for derived values; a named control passes through as it is.
  auto control = [](const std::optional<double>& named, double derived, double limit) {
    return named ? *named : std::clamp(derived, -limit, limit);
  };
  // Set before the rudder, which reads it, whether named or derived. A roll rate of 10 gives 8
  // degrees of aileron and, with the ball centred, 2 of rudder; a rate of 30 would give 24 and
  // stops at 18.
  s.controls.aileron = control(given.aileron, 0.8 * s.roll_rate, 18);
  s.controls.rudder = control(given.rudder, -1.2 * s.slip + 0.25 * s.controls.aileron, 22);
  s.controls.trim = control(given.trim, 1.2 * (level_attack - 2), 8);
  s.controls.elevator = control(given.elevator, 3 * (attack - level_attack) + 0.6 * pitch_rate, 20);
}

const char* flight_quantity_name(int quantity) {
  switch (quantity) {
    case FLIGHT_ALTITUDE: return "altitude";
    case FLIGHT_SPEED: return "speed";
    case FLIGHT_BANK: return "bank";
    case FLIGHT_SLIP: return "slip";
    case FLIGHT_PITCH: return "pitch";
    case FLIGHT_QNH: return "qnh";
    case FLIGHT_TEMPERATURE: return "temperature";
    case FLIGHT_ELEVATOR: return "elevator";
    case FLIGHT_TRIM: return "trim";
    case FLIGHT_AILERON: return "aileron";
    case FLIGHT_RUDDER: return "rudder";
  }
  return "unknown";
}

double standard_rate_bank(double speed_kt) {
  // The inverse of aircraft_turn_rate without slip: about 15.4 degrees at 100 kt.
  return std::atan(STANDARD_RATE * RADIANS * speed_ms(speed_kt) / STANDARD_GRAVITY) / RADIANS;
}

AIRCRAFT::AIRCRAFT(FLIGHT_PROFILE profile, EARTH_POINT start, double heading, double fuel_gal)
    : profile_(std::move(profile)) {
  state_.position = start;
  state_.heading = degrees_round(heading);
  state_.fuel_gal = std::max(fuel_gal, 0.0);
  // Makes the state whole at time 0, so it can be read before the first advance; the fuel flow
  // stays 0 until then.
  state_fill(0);
}

double AIRCRAFT::turn_rate_at(double t) const {
  return aircraft_turn_rate(profile_[FLIGHT_BANK].value(t), profile_[FLIGHT_SLIP].value(t),
                            profile_[FLIGHT_SPEED].value(t));
}

void AIRCRAFT::advance(double time, bool fuel_flowing) {
  while (state_.time < time) {
    // The last step lands on `time` itself, whatever the rounding.
    double next = time - state_.time <= AIRCRAFT_MAX_STEP ? time : state_.time + AIRCRAFT_MAX_STEP;
    double dt = next - state_.time;
    // Turn, speed and climb are sampled halfway through the step, which follows a changing curve
    // better than its start would. Advancing from 0 to 0.12 takes steps ending at 0.05, 0.10 and
    // 0.12.
    double mid = state_.time + dt / 2;
    aircraft_move(state_, turn_rate_at(mid), profile_[FLIGHT_SPEED].value(mid), dt);
    if (fuel_flowing)
      state_.fuel_gal = std::max(
          0.0, state_.fuel_gal - aircraft_fuel_flow(profile_[FLIGHT_ALTITUDE].slope(mid) * 60) * dt / 3600);
    state_fill(next);
  }
  // Set outside the loop, so switching the selector shows even when time has not moved.
  state_.fuel_flow_gph =
      fuel_flowing && state_.fuel_gal > 0 ? aircraft_fuel_flow(state_.vertical_speed_fpm) : 0;
}

void AIRCRAFT::fuel_set(double gallons) { state_.fuel_gal = std::max(gallons, 0.0); }

void AIRCRAFT::state_fill(double t) {
  AIRCRAFT_STATE& s = state_;
  const FLIGHT_PROFILE& p = profile_;
  s.time = t;
  s.altitude_ft = p[FLIGHT_ALTITUDE].value(t);
  s.vertical_speed_fpm = p[FLIGHT_ALTITUDE].slope(t) * 60;
  s.speed_kt = std::max(p[FLIGHT_SPEED].value(t), 0.0);
  s.bank = p[FLIGHT_BANK].value(t);
  s.roll_rate = p[FLIGHT_BANK].slope(t);
  s.slip = p[FLIGHT_SLIP].value(t);
  s.qnh = p[FLIGHT_QNH].empty() ? STANDARD_QNH : p[FLIGHT_QNH].value(t);
  double sea_level = p[FLIGHT_TEMPERATURE].empty() ? STANDARD_TEMPERATURE : p[FLIGHT_TEMPERATURE].value(t);

  AIRCRAFT_GIVEN given;
  // An empty curve means the profile does not name the quantity; its optional stays unset and the
  // value is derived.
  if (!p[FLIGHT_PITCH].empty()) {
    given.pitch = p[FLIGHT_PITCH].value(t);
    given.pitch_rate = p[FLIGHT_PITCH].slope(t);
  }
  auto named = [&](int quantity, std::optional<double>& control) {
    if (!p[quantity].empty()) control = p[quantity].value(t);
  };
  named(FLIGHT_AILERON, given.aileron);
  named(FLIGHT_RUDDER, given.rudder);
  named(FLIGHT_TRIM, given.trim);
  named(FLIGHT_ELEVATOR, given.elevator);
  aircraft_attitude_fill(s, sea_level, p[FLIGHT_ALTITUDE].slope(t + AIRCRAFT_PITCH_RATE_SPAN) * 60, given);
}
