// Simulator events a host is sent, by a mouse area or by a module's
// trigger_key_event, and how the host answers them: as the simulator would,
// by changing the tokens the event is about.
#pragma once

#include <cstdint>
#include <string>

#include "host/core/token_store.h"

struct EVENT_SENT {
  uint32_t id = 0;
  uint32_t value = 0;
  bool by_module = false;  // trigger_key_event, rather than a mouse area's event id
};

// Returns whether the host knows the event. The fuel selector's four
// events 0x101A3 + k set the selector (token 307) to position k: off,
// both, left, right.
bool panel_event_answer(TOKEN_STORE& tokens, uint32_t event_id, uint32_t value);

std::string event_sent_text(const EVENT_SENT& event);
