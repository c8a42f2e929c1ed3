// What the live page may ask of the panel, read from its JSON messages.
// Every message is checked whole before anything acts on it: its type,
// every field's type and range, and no field it does not know. One that
// fails is refused with a sentence saying why, and changes nothing.
//
// Each kind of message is one struct below, whose `fields` visits each of
// its fields once with its name and range. The same visit reads a message,
// writes one back as JSON, and describes the kind in the schema the page
// builds its controls from (live_schema_json), so a range is written in
// one place: the program's own constant where it has one.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

#include "host/core/gauge_instance.h"
#include "host/core/panel_events.h"
#include "host/core/panel_host.h"
#include "host/sim/aircraft.h"
#include "host/sim/live_flight.h"
#include "host/sim/nav_receivers.h"
#include "host/sim/scenario.h"

// The largest message the page sends is a few hundred bytes.
constexpr size_t LIVE_MESSAGE_MAX_BYTES = 4096;

// The values a number may take. `choices`, when given, are the ones the
// page offers (any value in the range is taken); `step` is the page's.
struct LIVE_RANGE {
  double low = 0, high = 0;
  bool above_low = false;  // low itself is refused: "above 0"
  double step = 0;         // 0: any
  std::span<const double> choices = {};
};

inline constexpr double LIVE_RATES[] = {0.25, 0.5, 1, 2, 4, 8};
// The page draws the panel as large as its window lets it, times the
// screen's pixels a point, and asks for pictures at that scale. Up to 4,
// as a screen of 2 pixels a point shows a panel twice its size: the
// renderer's layers and the pages' pictures at 4 are 16 times those at 1,
// which is as much memory as the live view should take (the command line
// draws up to HOST_SCALE_MAX).
constexpr double LIVE_DRAW_SCALE_MIN = 0.25, LIVE_DRAW_SCALE_MAX = 4;

// The page's own numbers stay within what a JavaScript number holds exactly.
constexpr double LIVE_WHOLE_MAX = 9007199254740992.0;  // 2^53

constexpr LIVE_RANGE LIVE_POINT_RANGE = {.low = 0, .high = HOST_PICTURE_SIDE_MAX - 1};
constexpr LIVE_RANGE LIVE_CONTROL_RANGE = {.low = -1, .high = 1};
constexpr LIVE_RANGE LIVE_RATE_RANGE = {.low = LIVE_RATES[0], .high = LIVE_RATES[std::size(LIVE_RATES) - 1],
                                        .choices = LIVE_RATES};
constexpr LIVE_RANGE LIVE_NIGHT_RANGE = {.low = 0, .high = 1, .step = 0.05};
constexpr LIVE_RANGE LIVE_SCALE_RANGE = {.low = LIVE_DRAW_SCALE_MIN, .high = LIVE_DRAW_SCALE_MAX};
constexpr LIVE_RANGE LIVE_SEEK_RANGE = {.low = 0, .high = SCENARIO_DURATION_MAX_S};
constexpr LIVE_RANGE LIVE_NUMBER_RANGE = {.low = 1, .high = UINT32_MAX};  // token numbers and failure keys
constexpr LIVE_RANGE LIVE_INDEX_RANGE = {.low = 0, .high = LIVE_WHOLE_MAX};
// A token held at a value in its unit, when the program knows no range
// for it (live_token_range): a token of another module's, by number.
constexpr LIVE_RANGE LIVE_TOKEN_RANGE = {.low = -1e9, .high = 1e9};

// What the pilot sets by hand from the page, as a scenario's keyframe sets
// it. A setting that moves a token gives the token: a hold of that token
// takes the setting's range too.
enum class LIVE_CONTROL { NUMBER, SLIDER, CHOICE, STATION };

struct LIVE_SETTING_ROW {
  const char* name;  // as the page sends it and the state names it
  SCENARIO_SETTING_KIND kind;
  const char* label;
  const char* unit;  // "" for none
  LIVE_CONTROL control;
  uint32_t token;  // 0: none
  LIVE_RANGE range;
  int digits = 0;                            // shown with
  std::span<const char* const> choices = {};  // CHOICE: the names of 0, 1, ...
};

inline constexpr const char* LIVE_TEMPERATURE_UNITS[] = {"°F", "°C"};

inline constexpr LIVE_SETTING_ROW LIVE_SETTINGS[] = {
    {"altimeter_setting", SCENARIO_SETTING_KIND::ALTIMETER_SETTING, "altimeter setting", "inHg",
     LIVE_CONTROL::NUMBER, TOKEN_ALTIMETER_SETTING,
     {.low = ALTIMETER_SETTING_MIN, .high = ALTIMETER_SETTING_MAX, .step = 1 / ALTIMETER_SETTING_STEPS_PER_INHG}, 2},
    {"nav1_station", SCENARIO_SETTING_KIND::NAV1_STATION, "VOR1 station", "", LIVE_CONTROL::STATION, 0, {}},
    {"nav1_course", SCENARIO_SETTING_KIND::NAV1_COURSE, "VOR1 course", "°", LIVE_CONTROL::NUMBER,
     TOKEN_VOR1_COURSE, {.low = 0, .high = 360, .step = 1}},
    {"nav2_station", SCENARIO_SETTING_KIND::NAV2_STATION, "VOR2 station", "", LIVE_CONTROL::STATION, 0, {}},
    {"nav2_course", SCENARIO_SETTING_KIND::NAV2_COURSE, "VOR2 course", "°", LIVE_CONTROL::NUMBER,
     TOKEN_VOR2_COURSE, {.low = 0, .high = 360, .step = 1}},
    {"fuel_quantity", SCENARIO_SETTING_KIND::FUEL_QUANTITY, "fuel", "gal", LIVE_CONTROL::SLIDER, TOKEN_FUEL,
     {.low = 0, .high = AIRCRAFT_FUEL_CAPACITY_GAL, .step = 0.5}, 1},
    {"fuel_selector", SCENARIO_SETTING_KIND::FUEL_SELECTOR, "fuel selector", "", LIVE_CONTROL::CHOICE,
     TOKEN_FUEL_SELECTOR, {.low = 0, .high = std::size(FUEL_SELECTOR_POSITIONS) - 1},
     0, FUEL_SELECTOR_POSITIONS},
    {"temperature_units", SCENARIO_SETTING_KIND::TEMPERATURE_UNITS, "temperature", "", LIVE_CONTROL::CHOICE,
     TOKEN_TEMPERATURE_UNITS, {.low = 0, .high = std::size(LIVE_TEMPERATURE_UNITS) - 1}, 0,
     LIVE_TEMPERATURE_UNITS},
};

const LIVE_SETTING_ROW& live_setting_row(SCENARIO_SETTING_KIND kind);

// What a token may be held at, in its unit, and why there.
struct LIVE_HOLD_RANGE {
  LIVE_RANGE range;
  bool whole = false;  // whole numbers only
  std::string why;     // "" for LIVE_TOKEN_RANGE
};
// The range of the setting that moves the token; else the range the
// simulator reports it within (the ball, the control surfaces); else its
// own limits (model/token_names.h); else LIVE_TOKEN_RANGE.
LIVE_HOLD_RANGE live_token_range(uint32_t token);

// ---- the messages -------------------------------------------------------
//
// An IO visits each field: whole(name, integer, range), number(name,
// double, range), flag(name, bool), and the two whose value depends on
// another field, setting(message) and token_value(name, token, value).

struct LIVE_HOVER {  // what is under the pointer
  static constexpr const char* TYPE = "hover";
  int32_t x = 0, y = 0;  // screen pixels
  template <typename IO> void fields(IO& io) { io.whole("x", x, LIVE_POINT_RANGE), io.whole("y", y, LIVE_POINT_RANGE); }
};

struct LIVE_PRESS {  // a button goes down there
  static constexpr const char* TYPE = "press";
  int32_t x = 0, y = 0;
  template <typename IO> void fields(IO& io) { io.whole("x", x, LIVE_POINT_RANGE), io.whole("y", y, LIVE_POINT_RANGE); }
};

struct LIVE_HOLD {  // the button is still down (the page says so while it is)
  static constexpr const char* TYPE = "hold";
  template <typename IO> void fields(IO&) {}
};

struct LIVE_RELEASE {  // and comes up
  static constexpr const char* TYPE = "release";
  template <typename IO> void fields(IO&) {}
};

struct LIVE_KEYS {  // the flying keys held
  static constexpr const char* TYPE = "controls";
  LIVE_CONTROLS controls;
  template <typename IO> void fields(IO& io) {
    io.number("roll", controls.roll, LIVE_CONTROL_RANGE);
    io.number("pitch", controls.pitch, LIVE_CONTROL_RANGE);
    io.number("rudder", controls.rudder, LIVE_CONTROL_RANGE);
    io.number("throttle", controls.throttle, LIVE_CONTROL_RANGE);
  }
};

struct LIVE_TAKE_OVER {  // the pilot takes the scenario over
  static constexpr const char* TYPE = "take_over";
  template <typename IO> void fields(IO&) {}
};

struct LIVE_PAUSE {
  static constexpr const char* TYPE = "pause";
  bool paused = false;
  template <typename IO> void fields(IO& io) { io.flag("on", paused); }
};

struct LIVE_RATE {  // the flight's time rate
  static constexpr const char* TYPE = "rate";
  double rate = 1;
  template <typename IO> void fields(IO& io) { io.number("value", rate, LIVE_RATE_RANGE); }
};

struct LIVE_SETTING {
  static constexpr const char* TYPE = "setting";
  SCENARIO_SETTING_KIND setting = SCENARIO_SETTING_KIND::ALTIMETER_SETTING;
  double value = 0;                    // in the setting's unit
  std::optional<std::string> station;  // its ident; none: tuned to nothing
  template <typename IO> void fields(IO& io) { io.setting(*this); }
};

struct LIVE_OVERRIDE {  // a token held at a value
  static constexpr const char* TYPE = "override";
  uint32_t token = 0;
  std::optional<double> value;  // in the token's unit; none: let go
  template <typename IO> void fields(IO& io) {
    io.whole("token", token, LIVE_NUMBER_RANGE);
    io.token_value("value", token, value);
  }
};

struct LIVE_FAILURE {
  static constexpr const char* TYPE = "failure";
  uint32_t key = 0;
  bool failed = false;  // false: working again
  template <typename IO> void fields(IO& io) { io.whole("key", key, LIVE_NUMBER_RANGE), io.flag("on", failed); }
};

struct LIVE_NIGHT {
  static constexpr const char* TYPE = "night";
  double night = 0;  // 0 day to 1 dark
  template <typename IO> void fields(IO& io) { io.number("value", night, LIVE_NIGHT_RANGE); }
};

struct LIVE_HOTSPOTS {
  static constexpr const char* TYPE = "hotspots";
  bool shown = false;
  template <typename IO> void fields(IO& io) { io.flag("on", shown); }
};

struct LIVE_INSPECT {  // a gauge's element tree, as list --json gives it
  static constexpr const char* TYPE = "inspect";
  size_t gauge = 0;  // checked against the panel when acted on
  template <typename IO> void fields(IO& io) { io.whole("gauge", gauge, LIVE_INDEX_RANGE); }
};

struct LIVE_SCALE {  // the page's pictures at this scale, to be sharp on its screen
  static constexpr const char* TYPE = "scale";
  double scale = 1;  // picture pixels per screen pixel of the panel
  template <typename IO> void fields(IO& io) { io.number("value", scale, LIVE_SCALE_RANGE); }
};

struct LIVE_SEEK {  // the scenario plays on from this moment of it
  static constexpr const char* TYPE = "seek";
  double t = 0;  // seconds; checked against the scenario's length when acted on
  template <typename IO> void fields(IO& io) { io.number("t", t, LIVE_SEEK_RANGE); }
};

struct LIVE_RESUME {  // the scenario taken back from the pilot, at the flight's time
  static constexpr const char* TYPE = "resume";
  template <typename IO> void fields(IO&) {}
};

// A hover first, so an input made by default does nothing.
using LIVE_MESSAGE = std::variant<LIVE_HOVER, LIVE_PRESS, LIVE_HOLD, LIVE_RELEASE, LIVE_KEYS, LIVE_TAKE_OVER,
                                  LIVE_PAUSE, LIVE_RATE, LIVE_SETTING, LIVE_OVERRIDE, LIVE_FAILURE, LIVE_NIGHT,
                                  LIVE_HOTSPOTS, LIVE_INSPECT, LIVE_SCALE, LIVE_SEEK, LIVE_RESUME>;

struct LIVE_INPUT {
  std::optional<uint64_t> id;    // the page's own number for it, echoed
  std::optional<uint64_t> page;  // the number its page was let in with (live_channel.h)
  LIVE_MESSAGE message;
};

class LIVE_MESSAGE_ERROR : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws LIVE_MESSAGE_ERROR. Points and gauges are checked against the
// panel when they are acted on, since it may change in between.
LIVE_INPUT live_message_parse(std::string_view text);

// A message's fields as JSON, as the page sends them (no "type").
nlohmann::json live_message_json(const LIVE_MESSAGE& message);

// What the page builds its controls from, sent as the stream begins:
//   {"messages": {TYPE: {FIELD: {"kind", "min", "max", ...}}},
//    "settings": [{"name", "label", "unit", "control", "min", "max", ...}],
//    "holds": {TOKEN: {"min", "max", "whole", "why"}}}, every token the
// program knows a range of
nlohmann::json live_schema_json();
