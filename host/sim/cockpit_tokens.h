// The aircraft as the host hands it to gauges: its tokens, in the units a
// module reads them, and the GPS receiver's records.
//
// What the pilot sets by hand (the altimeter setting, both courses, the
// fuel selector, the temperature units) lives in the tokens themselves:
// knob clicks change it there, and the readings that depend on it are
// worked out from it, so a click on the setting moves the hands and a click
// on a course moves its needle.
#pragma once

#include <optional>

#include "host/core/failures.h"
#include "host/core/gps_records.h"
#include "host/core/token_store.h"
#include "host/sim/aircraft.h"
#include "host/sim/nav_receivers.h"

// Tokens the host writes from the aircraft.
enum COCKPIT_TOKEN : uint32_t {
  TOKEN_VOR1_TO_FROM = 43,
  TOKEN_VOR1_GLIDE_SLOPE_RECEIVED = 44,
  TOKEN_VOR2_DEVIATION = 50,
  TOKEN_VOR2_TO_FROM = 52,
  TOKEN_VERTICAL_SPEED = 65,  // m/s x 256
  TOKEN_BALL = 69,            // -127 to 127
  TOKEN_TURN_RATE = 70,       // 546 per standard rate
  TOKEN_ALTITUDE = 74,        // indicated, feet
  TOKEN_PITCH = 78,           // degrees, nose down positive
  TOKEN_BANK = 80,            // degrees, left positive
  TOKEN_HEADING = 83,
  TOKEN_TURN_FLAG = 279,
  TOKEN_TEMPERATURE_UNITS = 335,  // 0 Fahrenheit, else Celsius
  TOKEN_OUTSIDE_AIR = 350,        // degrees C / 256
  TOKEN_FUEL = 386,               // gallons
  TOKEN_ELEVATOR = 782,           // radians, as are the three below
  TOKEN_ELEVATOR_TRIM = 783,
  TOKEN_AILERON = 784,
  TOKEN_RUDDER = 786,
  TOKEN_VOR1_WARNING = 848,
  TOKEN_VOR1_DEVIATION = 849,  // -1 to 1
  TOKEN_VOR1_GLIDE_SLOPE = 850,
  TOKEN_VOR1_GLIDE_SLOPE_FLAG = 852,
  TOKEN_VOR1_TO_FROM_FLAG = 853,
};

constexpr double TURN_TOKEN_PER_STANDARD_RATE = 546;
constexpr double BALL_FULL_SCALE_DEGREES = 20;  // token 69 at 127
// A real ball stops against the ends of its tube. The turn coordinator's
// tube lets the ball's centre out 56.5 px either way (its 70 px half-length
// less the ball's 13.5 px radius), and the ball slides 0.5625 px a unit:
// token 69 at 127 would hang it 15 px beyond the glass.
constexpr double BALL_AT_TUBE_END = 100;

struct COCKPIT_RADIOS {
  std::optional<NAV_STATION> nav1, nav2;
};

// The altimeter's reading: the altitude at which the standard atmosphere,
// from the setting in its window, has the static pressure found at the
// aircraft's true altitude on a day of this sea-level pressure. With the
// setting at the day's pressure it reads the true altitude; each hundredth
// of an inch more reads about ten feet higher.
double indicated_altitude(double true_altitude_ft, double qnh, double setting);

// Writes every token the aircraft moves. The gyros and radios need the
// panel's power (failure 20); the radios the avionics' too (21), and each
// its own receiver (14, 15).
void cockpit_tokens_write(TOKEN_STORE& tokens, const AIRCRAFT_STATE& aircraft,
                          const COCKPIT_RADIOS& radios, const FAILURE_SET& failed);

// The receiver's position, speed, heading and track, and its place in the
// plan: the active waypoint moves on once the aircraft is within half a
// mile of it.
void cockpit_gps_write(GPS_RECORDS& gps, const AIRCRAFT_STATE& aircraft);

constexpr double GPS_WAYPOINT_REACHED_NM = 0.5;
