// Simulator events a host is sent, by a mouse area or by a module's
// trigger_key_event, and how the host answers them: as the simulator would,
// by changing the tokens the event is about.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>

#include "host/core/token_store.h"
#include "model/event_ids.h"

struct EVENT_SENT {
  uint32_t id = 0;
  uint32_t value = 0;
  bool by_module = false;  // trigger_key_event, rather than a mouse area's event id
  bool operator==(const EVENT_SENT&) const = default;
};

// The knob stops where the altimeter's setting window ends, and moves the
// setting a hundredth of an inch a click.
constexpr double ALTIMETER_SETTING_MIN = 28.10;
constexpr double ALTIMETER_SETTING_MAX = 31.50;
constexpr double ALTIMETER_SETTING_STEPS_PER_INHG = 100;

// The fuel selector's positions, in the order of their events.
inline constexpr const char* FUEL_SELECTOR_POSITIONS[] = {"off", "both", "left", "right"};
static_assert(std::size(FUEL_SELECTOR_POSITIONS) == EVENT_FUEL_SELECTOR_RIGHT - EVENT_FUEL_SELECTOR_OFF + 1);

// Returns whether the host knows the event (model/event_ids.h). The
// setting moves in steps of 0.01 inHg within its range; courses step a
// degree and run round 0-360; the fuel selector's four events
// EVENT_FUEL_SELECTOR_OFF + k set the selector to position k: off, both,
// left, right.
bool panel_event_answer(TOKEN_STORE& tokens, uint32_t event_id, uint32_t value);

// "altimeter setting up", or NULL for an event the host does not know.
const char* panel_event_name(uint32_t event_id);

// "altimeter setting up (0x1015B), value 0".
std::string event_sent_text(const EVENT_SENT& event);
