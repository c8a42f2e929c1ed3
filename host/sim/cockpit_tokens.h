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
#include "model/token_names.h"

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

// What the pilot has set before a flight: the altimeter on 29.92 inHg, the
// fuel selector on both tanks, the temperature shown in Celsius.
void cockpit_settings_start(TOKEN_STORE& tokens);

constexpr double STANDARD_DAY_ALTITUDE_FT = 3000;
constexpr double STANDARD_DAY_SPEED_KT = 110;
constexpr double STANDARD_DAY_FUEL_GAL = 40;

// The aircraft level at 3,000 ft and 110 kt, heading north over Puget
// Sound on a standard day (29.92 inHg, 15 degrees C at sea level), with
// the settings above and no radio tuned, as the failures leave it: the
// state a single picture shows unless told otherwise.
void cockpit_standard_day_write(TOKEN_STORE& tokens, GPS_RECORDS& gps, const FAILURE_SET& failed);
// That aircraft's state.
AIRCRAFT_STATE cockpit_standard_day_state();
