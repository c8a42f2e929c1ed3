// The simulator events the gauges name: the knobs' halves name theirs in
// their mouse areas, so the host sends them itself while the button is
// down, and the fuel selector sends one with trigger_key_event. A host
// answers each by moving the token it is about. Module and host read this
// one list.
#pragma once

#include <cstdint>

enum EVENT_ID : uint32_t {
  EVENT_ALTIMETER_SETTING_UP = 0x1015B,    // token 76 + 0.01 inHg
  EVENT_ALTIMETER_SETTING_DOWN = 0x1015C,  // token 76 - 0.01 inHg
  EVENT_VOR1_COURSE_DOWN = 0x1007E,        // token 854 - 1 degree
  EVENT_VOR1_COURSE_UP = 0x1007F,          // token 854 + 1 degree
  EVENT_VOR2_COURSE_DOWN = 0x10080,        // token 54 - 1 degree
  EVENT_VOR2_COURSE_UP = 0x10081,          // token 54 + 1 degree
  // EVENT_FUEL_SELECTOR_OFF + k sets token 307 to position k.
  EVENT_FUEL_SELECTOR_OFF = 0x101A3,
  EVENT_FUEL_SELECTOR_BOTH = 0x101A4,
  EVENT_FUEL_SELECTOR_LEFT = 0x101A5,
  EVENT_FUEL_SELECTOR_RIGHT = 0x101A6,
};
