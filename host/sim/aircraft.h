// The simulated aircraft: a light single flown along a scripted profile.
// The profile gives what the pilot flies (altitude, airspeed, bank, the
// ball's slip, and the day's pressure and temperature); the aircraft works
// out the rest as physics has it, so every instrument tells of the same
// flight:
//
// - the turn rate from bank and airspeed, g tan(bank - slip) / V, less the
//   part of the bank that the slip spends: banked with the ball out to the
//   low wing, the aircraft slips rather than turns;
// - heading and position by flying that turn at that airspeed (no wind);
// - the vertical speed from the altitude's rate of change;
// - unless the profile names them, the pitch (the climb angle plus the
//   angle of attack the airspeed and bank ask for) and the controls: the
//   aileron with the roll rate, the rudder against the slip, the elevator
//   with the angle of attack and pitch rate, the trim with the airspeed;
// - fuel burning at a flow that rises in a climb, none with the selector
//   off;
// - the outside air temperature falling 1.98 degrees C per 1,000 ft.
#pragma once

#include <array>
#include <optional>

#include "host/sim/earth_position.h"
#include "host/sim/flight_curve.h"

enum FLIGHT_QUANTITY : int {
  FLIGHT_ALTITUDE,     // feet above sea level
  FLIGHT_SPEED,        // knots, true airspeed
  FLIGHT_BANK,         // degrees, right wing down positive
  FLIGHT_SLIP,         // degrees the ball stands out, right positive
  FLIGHT_PITCH,        // degrees, nose up positive
  FLIGHT_QNH,          // inHg, the sea-level pressure
  FLIGHT_TEMPERATURE,  // degrees C at sea level
  FLIGHT_ELEVATOR,     // degrees, trailing edge up positive
  FLIGHT_TRIM,         // degrees, nose-up trim positive
  FLIGHT_AILERON,      // degrees, right roll positive
  FLIGHT_RUDDER,       // degrees, right yaw positive
  FLIGHT_QUANTITIES
};

const char* flight_quantity_name(int quantity);

using FLIGHT_PROFILE = std::array<FLIGHT_CURVE, FLIGHT_QUANTITIES>;

constexpr double STANDARD_GRAVITY = 9.80665;
constexpr double STANDARD_RATE = 3.0;  // degrees per second: a turn in two minutes
constexpr double STANDARD_QNH = 29.92;
constexpr double STANDARD_TEMPERATURE = 15.0;
constexpr double LAPSE_RATE_PER_FOOT = 0.0019812;  // degrees C
// The aircraft flies in steps of at most this many seconds, and takes the
// climb angle's rate over this look-ahead.
constexpr double AIRCRAFT_MAX_STEP = 0.05;
constexpr double AIRCRAFT_PITCH_RATE_SPAN = 0.05;

struct AIRCRAFT_CONTROLS {
  double elevator = 0, trim = 0, aileron = 0, rudder = 0;  // degrees
};

// What the tanks hold: the fuel gauge's full scale.
constexpr double AIRCRAFT_FUEL_CAPACITY_GAL = 75;

struct AIRCRAFT_STATE {
  double time = 0;  // seconds into the flight
  EARTH_POINT position;
  double altitude_ft = 0;
  double vertical_speed_fpm = 0;
  double heading = 0;   // degrees true, 0 to 360
  double speed_kt = 0;  // true airspeed, and over the ground
  double bank = 0;      // degrees, right wing down positive
  double roll_rate = 0;  // degrees per second
  double pitch = 0;      // degrees, nose up positive
  double slip = 0;       // degrees the ball stands out, right positive
  double turn_rate = 0;  // degrees per second, right positive
  double fuel_gal = 0;
  double fuel_flow_gph = 0;
  double qnh = STANDARD_QNH;
  double outside_air_c = STANDARD_TEMPERATURE;
  AIRCRAFT_CONTROLS controls;
};

// The bank of a coordinated standard-rate turn at this airspeed.
double standard_rate_bank(double speed_kt);

// The physics the aircraft flies by, for a pilot who flies it by hand as
// well as for a scripted profile.
//
// Degrees per second, right positive, banked and slipping at this speed.
double aircraft_turn_rate(double bank, double slip, double speed_kt);
// Gallons per hour at this vertical speed, the selector on.
double aircraft_fuel_flow(double vertical_speed_fpm);
// Flies `dt` seconds turning at `turn` degrees per second at `speed_kt`:
// the heading and position, the turn taken at its middle.
void aircraft_move(AIRCRAFT_STATE& state, double turn, double speed_kt, double dt);

// What a profile names outright rather than leaves to the physics.
struct AIRCRAFT_GIVEN {
  std::optional<double> pitch, pitch_rate;
  std::optional<double> elevator, trim, aileron, rudder;
};

// Fills in what follows from what the pilot flies, already in `state`
// (altitude, vertical speed, speed, bank, roll rate, slip, QNH): the turn
// rate, the outside air from the sea-level temperature, the pitch (the
// climb angle, whose rate comes from the vertical speed the look-ahead
// later, plus the angle of attack) and the controls, unless given.
void aircraft_attitude_fill(AIRCRAFT_STATE& state, double sea_level_c, double later_vertical_speed_fpm,
                            const AIRCRAFT_GIVEN& given);

class AIRCRAFT {
 public:
  AIRCRAFT(FLIGHT_PROFILE profile, EARTH_POINT start, double heading, double fuel_gal);

  const AIRCRAFT_STATE& state() const { return state_; }

  // Flies on to `time` (not before the present), in steps of at most
  // 50 ms. `fuel_flowing` false stops the burn (selector off).
  void advance(double time, bool fuel_flowing);
  void fuel_set(double gallons);
  // Back to a state it was in, to fly on from there again.
  void state_restore(const AIRCRAFT_STATE& state) { state_ = state; }

 private:
  double turn_rate_at(double t) const;
  void state_fill(double t);

  FLIGHT_PROFILE profile_;
  AIRCRAFT_STATE state_;
};
