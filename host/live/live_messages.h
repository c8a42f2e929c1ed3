// What the live page may ask of the panel, read from its JSON messages.
// Every message is checked whole before anything acts on it: its type,
// every field's type and range, and no field it does not know. One that
// fails is refused with a sentence saying why, and changes nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "host/sim/live_flight.h"
#include "host/sim/scenario.h"

// The largest message the page sends is a few hundred bytes.
constexpr size_t LIVE_MESSAGE_MAX_BYTES = 4096;
constexpr double LIVE_RATE_MIN = 0.25, LIVE_RATE_MAX = 8;

enum class LIVE_INPUT_KIND {
  PRESS,      // x, y: a button goes down there
  HOLD,       // the button is still down (the page says so while it is)
  RELEASE,    // and comes up
  HOVER,      // x, y: what is under the pointer
  CONTROLS,   // the flying keys held
  TAKE_OVER,  // the pilot takes the scenario over
  PAUSE,      // flag: paused or flying
  RATE,       // value: the flight's time rate
  SETTING,    // setting (station: its ident; none: tuned to nothing)
  OVERRIDE,   // token, value in the token's unit (none: let go)
  FAILURE,    // key, flag: failed or working
  NIGHT,      // value: 0 day to 1 dark
  HOTSPOTS,   // flag
  INSPECT,    // gauge: its element tree as list --json gives it
  SCALE,      // value: screen pixels per panel pixel
};

struct LIVE_INPUT {
  LIVE_INPUT_KIND kind = LIVE_INPUT_KIND::HOVER;
  std::optional<uint64_t> id;  // the page's own number for it, echoed
  int32_t x = 0, y = 0;
  double value = 0;
  bool flag = false;
  uint32_t token = 0, key = 0;
  size_t gauge = 0;
  std::optional<double> override_value;
  LIVE_CONTROLS controls;
  SCENARIO_SETTING_KIND setting = SCENARIO_SETTING_KIND::ALTIMETER_SETTING;
  std::optional<std::string> station;
};

class LIVE_MESSAGE_ERROR : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws LIVE_MESSAGE_ERROR. Points and gauges are checked against the
// panel when they are acted on, since it may change in between.
LIVE_INPUT live_message_parse(std::string_view text);

// The settings' names as the page gives them: "altimeter_setting", ...
const char* live_setting_key(SCENARIO_SETTING_KIND kind);
