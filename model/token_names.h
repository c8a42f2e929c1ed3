// The simulator values the gauges read, by name, and the failing systems
// they react to. A token holds a value in the module's own raw unit; a
// pilot or a panel builder thinks in feet, feet per minute, degrees and
// inches of mercury. Each entry gives the unit people use and the one
// linear step that turns it into the raw value:
//
//   raw = value * raw_per_unit
//
// Module, host, artwork and conformance programs all read this one list,
// so that which tokens are enumerated integers, and what they mean, is
// decided once.
#pragma once

#include <cstdint>
#include <limits>
#include <numbers>
#include <string_view>

#include "platform/gauge_interface.h"

enum TOKEN_ID : uint32_t {
  TOKEN_VOR1_TO_FROM = 43,
  TOKEN_VOR1_GLIDE_SLOPE_RECEIVED = 44,
  TOKEN_VOR2_DEVIATION = 50,
  TOKEN_VOR2_TO_FROM = 52,
  TOKEN_VOR2_COURSE = 54,
  TOKEN_VERTICAL_SPEED = 65,
  TOKEN_BALL = 69,
  TOKEN_TURN_RATE = 70,
  TOKEN_ALTITUDE = 74,
  TOKEN_ALTIMETER_SETTING = 76,
  TOKEN_PITCH = 78,
  TOKEN_BANK = 80,
  TOKEN_HEADING = 83,
  TOKEN_TURN_FLAG = 279,
  TOKEN_FUEL_SELECTOR = 307,
  TOKEN_TEMPERATURE_UNITS = 335,
  TOKEN_OUTSIDE_AIR = 350,
  TOKEN_FUEL = 386,
  TOKEN_ELEVATOR = 782,
  TOKEN_ELEVATOR_TRIM = 783,
  TOKEN_AILERON = 784,
  TOKEN_RUDDER = 786,
  TOKEN_VOR1_WARNING = 848,
  TOKEN_VOR1_DEVIATION = 849,
  TOKEN_VOR1_GLIDE_SLOPE = 850,
  TOKEN_VOR1_GLIDE_SLOPE_FLAG = 852,
  TOKEN_VOR1_TO_FROM_FLAG = 853,
  TOKEN_VOR1_COURSE = 854,
};

constexpr double TOKEN_UNBOUNDED = std::numeric_limits<double>::infinity();

struct TOKEN_NAME {
  const char* name;  // upper case, as typed after --set
  uint32_t token;
  const char* unit;
  double raw_per_unit;
  bool enumerated;  // the host hands it over as a 32-bit integer
  const char* meaning;
  // What it can be, in its unit: the states an enumeration or a flag has,
  // a needle's full scale, and for the aircraft's own quantities what the
  // scenarios take. Unbounded where a setting of the host's gives it a
  // range instead (the altimeter setting, courses, fuel).
  double low = -TOKEN_UNBOUNDED, high = TOKEN_UNBOUNDED;
};

// The vertical speed token counts metres per second in 1/256ths; the
// outside air temperature token holds degrees C divided by 256, which the
// module multiplies back before showing it.
constexpr double RAW_PER_FOOT_PER_MINUTE = 0.3048 / 60 * 256;
constexpr double RAW_PER_DEGREE_CELSIUS = 1.0 / 256;
constexpr double RAW_PER_DEGREE_OF_ARC = std::numbers::pi / 180;
// 546 is a standard-rate turn, 3 degrees a second.
constexpr double RAW_PER_DEGREE_PER_SECOND = 546.0 / 3;
// The ball's token runs to ±127 at the end of its tube, 20 degrees out.
constexpr double RAW_PER_DEGREE_OF_SLIP = 127.0 / 20;

inline constexpr TOKEN_NAME TOKEN_NAMES[] = {
    {"ALTITUDE", TOKEN_ALTITUDE, "ft", 1, false, "indicated altitude", -1500, 60000},
    {"ALTIMETER_SETTING", TOKEN_ALTIMETER_SETTING, "inHg", 1, false, "altimeter setting (Kollsman window)"},
    {"VERTICAL_SPEED", TOKEN_VERTICAL_SPEED, "ft/min", RAW_PER_FOOT_PER_MINUTE, false, "vertical speed, climb positive", -10000, 10000},
    {"TURN_RATE", TOKEN_TURN_RATE, "deg/s", RAW_PER_DEGREE_PER_SECOND, false, "rate of turn, right positive", -30, 30},
    {"BALL", TOKEN_BALL, "deg", RAW_PER_DEGREE_OF_SLIP, false, "how far the ball stands out, right positive"},
    {"TURN_FLAG", TOKEN_TURN_FLAG, "0/1", 1, false, "1: the turn coordinator's OFF flag shows", 0, 1},
    {"PITCH", TOKEN_PITCH, "deg", -1, false, "pitch attitude, nose up positive", -60, 60},
    {"BANK", TOKEN_BANK, "deg", -1, false, "bank, right wing down positive", -85, 85},
    {"HEADING", TOKEN_HEADING, "deg", 1, false, "magnetic heading", 0, 360},
    {"OUTSIDE_AIR", TOKEN_OUTSIDE_AIR, "degC", RAW_PER_DEGREE_CELSIUS, false, "outside air temperature", -90, 60},
    {"TEMPERATURE_UNITS", TOKEN_TEMPERATURE_UNITS, "0/1", 1, false, "0 Fahrenheit, 1 Celsius"},
    {"FUEL", TOKEN_FUEL, "gal", 1, false, "fuel quantity"},
    {"FUEL_SELECTOR", TOKEN_FUEL_SELECTOR, "0-3", 1, true, "0 off, 1 both, 2 left, 3 right"},
    {"ELEVATOR", TOKEN_ELEVATOR, "deg", RAW_PER_DEGREE_OF_ARC, false, "elevator, trailing edge up positive"},
    {"ELEVATOR_TRIM", TOKEN_ELEVATOR_TRIM, "deg", RAW_PER_DEGREE_OF_ARC, false, "elevator trim, nose up positive"},
    {"AILERON", TOKEN_AILERON, "deg", RAW_PER_DEGREE_OF_ARC, false, "aileron, right roll positive"},
    {"RUDDER", TOKEN_RUDDER, "deg", RAW_PER_DEGREE_OF_ARC, false, "rudder, right yaw positive"},
    {"VOR1_COURSE", TOKEN_VOR1_COURSE, "deg", 1, false, "first VOR's selected course (OBS)"},
    {"VOR1_DEVIATION", TOKEN_VOR1_DEVIATION, "full scale", 1, false, "course needle, -1 full left to 1 full right", -1, 1},
    {"VOR1_TO_FROM", TOKEN_VOR1_TO_FROM, "0-2", 1, true, "0 off, 1 TO, 2 FROM", 0, 2},
    {"VOR1_TO_FROM_FLAG", TOKEN_VOR1_TO_FROM_FLAG, "0-2", 1, false, "0 off, 1 TO, 2 FROM (the window's own token)", 0, 2},
    {"VOR1_WARNING", TOKEN_VOR1_WARNING, "0/1", 1, false, "1: no usable signal", 0, 1},
    {"VOR1_GLIDE_SLOPE", TOKEN_VOR1_GLIDE_SLOPE, "full scale", 1, false, "glide-slope needle, -1 up to 1 down", -1, 1},
    {"VOR1_GLIDE_SLOPE_RECEIVED", TOKEN_VOR1_GLIDE_SLOPE_RECEIVED, "0/1", 1, false, "1: a glide slope is received", 0, 1},
    {"VOR1_GLIDE_SLOPE_FLAG", TOKEN_VOR1_GLIDE_SLOPE_FLAG, "0/1", 1, false, "the glide-slope flag's own token", 0, 1},
    {"VOR2_COURSE", TOKEN_VOR2_COURSE, "deg", 1, false, "second VOR's selected course (OBS)"},
    {"VOR2_DEVIATION", TOKEN_VOR2_DEVIATION, "full scale", 127, false, "course needle, -1 full left to 1 full right", -1, 1},
    {"VOR2_TO_FROM", TOKEN_VOR2_TO_FROM, "0-2", 1, true, "0 off, 1 TO, 2 FROM", 0, 2},
};

constexpr const TOKEN_NAME* token_name_of(uint32_t token) {
  for (const TOKEN_NAME& entry : TOKEN_NAMES)
    if (entry.token == token) return &entry;
  return nullptr;
}

// Names are matched in any case.
constexpr bool name_same_ignoring_case(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

constexpr const TOKEN_NAME* token_name_find(std::string_view name) {
  for (const TOKEN_NAME& entry : TOKEN_NAMES)
    if (name_same_ignoring_case(entry.name, name)) return &entry;
  return nullptr;
}

constexpr bool token_is_enumerated(uint32_t token) {
  const TOKEN_NAME* entry = token_name_of(token);
  return entry && entry->enumerated;
}

struct FAILURE_NAME {
  const char* name;  // lower case, as in scenarios and after --fail
  uint32_t key;
  const char* meaning;
};

inline constexpr FAILURE_NAME FAILURE_NAMES[] = {
    {"pitot_static", FAIL_PITOT_STATIC, "pitot-static system"},
    {"altimeter", FAIL_ALTIMETER, "altimeter"},
    {"attitude", FAIL_ATTITUDE, "attitude indicator"},
    {"fuel_indicators", FAIL_FUEL_INDICATORS, "fuel indicators"},
    {"compass", FAIL_COMPASS, "magnetic compass"},
    {"nav1", FAIL_NAV1, "first navigation receiver"},
    {"nav2", FAIL_NAV2, "second navigation receiver"},
    {"turn_coordinator", FAIL_TURN_COORDINATOR, "turn coordinator"},
    {"vsi", FAIL_VSI, "vertical speed indicator"},
    {"panel_power", FAIL_PANEL_POWER, "panel electrical power"},
    {"avionics_power", FAIL_AVIONICS_POWER, "avionics electrical power"},
};

constexpr const FAILURE_NAME* failure_name_of(uint32_t key) {
  for (const FAILURE_NAME& entry : FAILURE_NAMES)
    if (entry.key == key) return &entry;
  return nullptr;
}

constexpr const FAILURE_NAME* failure_name_find(std::string_view name) {
  for (const FAILURE_NAME& entry : FAILURE_NAMES)
    if (name_same_ignoring_case(entry.name, name)) return &entry;
  return nullptr;
}
