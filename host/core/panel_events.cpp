#include "host/core/panel_events.h"

#include <cstdio>

namespace {

constexpr uint32_t FUEL_SELECTOR_OFF = 0x101A3;
constexpr uint32_t FUEL_SELECTOR_RIGHT = 0x101A6;
constexpr uint32_t FUEL_SELECTOR_TOKEN = 307;

}  // namespace

bool panel_event_answer(TOKEN_STORE& tokens, uint32_t event_id, uint32_t) {
  if (event_id >= FUEL_SELECTOR_OFF && event_id <= FUEL_SELECTOR_RIGHT) {
    token_store_set(tokens, FUEL_SELECTOR_TOKEN, event_id - FUEL_SELECTOR_OFF);
    return true;
  }
  return false;
}

std::string event_sent_text(const EVENT_SENT& event) {
  char text[96];
  std::snprintf(text, sizeof text, "0x%X value %u%s", event.id, event.value,
                event.by_module ? " (by the module)" : "");
  return text;
}
