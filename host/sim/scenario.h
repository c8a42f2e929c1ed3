// A scripted flight: how the aircraft flies (keyframes of its profile),
// what the pilot sets by hand and when, the failures switched on and off,
// the presses on the panel, and the GPS flight plan.
//
// Keyframes name any of the profile's quantities; each quantity runs
// through the keyframes that name it, on its own (host/sim/flight_curve.h):
// between two of them it moves smoothly from one value to the next, and
// before the first one that names it, it holds that keyframe's value. So
// a bank given only at t=10 banks the aircraft from t=0; to roll into a
// turn at t=10, give the bank 0 at an earlier keyframe too. What a
// keyframe sets by hand (the altimeter setting, the courses, the radio
// stations, fuel, the selector and the temperature units) is set at its
// time and stays until set again or changed by a click. Times resolve to
// milliseconds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/sim/aircraft.h"
#include "host/sim/nav_receivers.h"

// The longest flight a scenario may be, and the latest moment in it.
constexpr double SCENARIO_DURATION_MAX_S = 3600;

enum class SCENARIO_SETTING_KIND {
  ALTIMETER_SETTING,  // inHg
  NAV1_COURSE,        // degrees
  NAV2_COURSE,
  NAV1_STATION,  // or none: the receiver is tuned to nothing
  NAV2_STATION,
  FUEL_QUANTITY,      // gallons
  FUEL_SELECTOR,      // 0 off, 1 both, 2 left, 3 right
  TEMPERATURE_UNITS,  // 0 Fahrenheit, 1 Celsius
};

struct SCENARIO_SETTING {
  int64_t at_ms = 0;
  SCENARIO_SETTING_KIND kind = SCENARIO_SETTING_KIND::ALTIMETER_SETTING;
  double value = 0;
  std::optional<NAV_STATION> station;
  std::string source;  // "file:line"
};

struct SCENARIO_FAILURE {
  int64_t at_ms = 0;
  uint32_t key = 0;
  bool failed = true;  // false: repaired
  std::string note;
  std::string source;
};

// A keyframe's note, shown on the flight's timeline at its time.
struct SCENARIO_NOTE {
  int64_t at_ms = 0;
  std::string text;
  std::string source;
};

// A point of the panel: screen pixels at scale 1, or a point of a gauge's
// background (on the first window that holds it, or on the one named).
struct SCENARIO_POINT {
  bool on_gauge = false;
  double x = 0, y = 0;
  std::string gauge;
  std::optional<uint32_t> window;
};

struct SCENARIO_PRESS {
  int64_t at_ms = 0;
  int32_t hold_ms = 0;  // 0: a click
  SCENARIO_POINT point;
  std::string note;
  std::string source;
};

struct SCENARIO_WAYPOINT {
  std::string ident;  // at most 7 characters
  EARTH_POINT position;
  double altitude_ft = 0;
};

struct SCENARIO {
  std::string source;  // the file, or "default flight"
  std::string name, description;
  int64_t duration_ms = 0;
  EARTH_POINT start;
  double start_heading = 0;
  FLIGHT_PROFILE profile;
  std::vector<SCENARIO_SETTING> settings;  // in time order
  std::vector<SCENARIO_FAILURE> failures;  // in time order
  std::vector<SCENARIO_PRESS> presses;     // in time order, none overlapping
  std::vector<SCENARIO_NOTE> notes;        // in time order
  std::vector<SCENARIO_WAYPOINT> plan;
  uint32_t active_waypoint = 0;
};

// Throws HOST_INPUT_ERROR as "file:line: what is wrong": malformed JSON,
// a field that is not known or has the wrong type, a keyframe out of time
// order, an event after the flight's end.
SCENARIO scenario_parse(std::string_view text, const std::string& source);
SCENARIO scenario_read(const std::string& path);

// A flight plan alone: a file of the scenario's form of which only
// "flight_plan" and "active_waypoint" are read; a whole scenario will do.
// The result's plan and active waypoint are set, nothing else.
SCENARIO scenario_plan_parse(std::string_view text, const std::string& source);
SCENARIO scenario_plan_read(const std::string& path);

// The flight gaugehost flies when given none: about two minutes that move
// every instrument of the TIVERON panel.
SCENARIO default_flight();
extern const char default_flight_json[];

const char* scenario_setting_name(SCENARIO_SETTING_KIND kind);
