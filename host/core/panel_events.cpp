/*
 * Answers simulator events by changing tokens, and puts events into words for reports.
 * panel_event_answer picks the token and the step; the two helpers read the token, move it and
 * store it back within its range. No state is kept here: the token store holds it all.
 */
#include "host/core/panel_events.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

void setting_step(TOKEN_STORE& tokens, double steps) {
  double setting = token_store_get(tokens, TOKEN_ALTIMETER_SETTING);
  // std::clamp would let a NaN through, so a setting that is not finite starts from the minimum.
  if (!std::isfinite(setting)) setting = ALTIMETER_SETTING_MIN;
  // Whole steps, so a thousand clicks add up to what they should.
  double stepped = std::round(setting * ALTIMETER_SETTING_STEPS_PER_INHG + steps) / ALTIMETER_SETTING_STEPS_PER_INHG;
  // From 29.92 a click up gives round(2992 + 1) / 100 = 29.93; from 31.50 it stays at 31.50.
  token_store_set(tokens, TOKEN_ALTIMETER_SETTING,
                  std::clamp(stepped, ALTIMETER_SETTING_MIN, ALTIMETER_SETTING_MAX));
}

void course_step(TOKEN_STORE& tokens, uint32_t token, double degrees) {
  double course = token_store_get(tokens, token);
  if (!std::isfinite(course)) course = 0;
  // fmod keeps the sign, so 0 - 1 gives -1 and needs the turn added to become 359; 359 + 1 gives
  // 0.
  course = std::fmod(course + degrees, 360.0);
  if (course < 0) course += 360.0;
  token_store_set(tokens, token, course);
}

}  // namespace

// The event's value is ignored: each event moves or sets its token by a fixed amount.
bool panel_event_answer(TOKEN_STORE& tokens, uint32_t event_id, uint32_t) {
  switch (event_id) {
    case EVENT_ALTIMETER_SETTING_UP: setting_step(tokens, +1); return true;
    case EVENT_ALTIMETER_SETTING_DOWN: setting_step(tokens, -1); return true;
    case EVENT_VOR1_COURSE_DOWN: course_step(tokens, TOKEN_VOR1_COURSE, -1); return true;
    case EVENT_VOR1_COURSE_UP: course_step(tokens, TOKEN_VOR1_COURSE, +1); return true;
    case EVENT_VOR2_COURSE_DOWN: course_step(tokens, TOKEN_VOR2_COURSE, -1); return true;
    case EVENT_VOR2_COURSE_UP: course_step(tokens, TOKEN_VOR2_COURSE, +1); return true;
  }
  // Relies on the four event ids being consecutive, so that the offset from the first is the
  // position, 0 to 3.
  if (event_id >= EVENT_FUEL_SELECTOR_OFF && event_id <= EVENT_FUEL_SELECTOR_RIGHT) {
    token_store_set(tokens, TOKEN_FUEL_SELECTOR, event_id - EVENT_FUEL_SELECTOR_OFF);
    return true;
  }
  // An unknown event leaves the tokens untouched.
  return false;
}

const char* panel_event_name(uint32_t event_id) {
  switch (event_id) {
    case EVENT_ALTIMETER_SETTING_UP: return "altimeter setting up";
    case EVENT_ALTIMETER_SETTING_DOWN: return "altimeter setting down";
    case EVENT_VOR1_COURSE_DOWN: return "VOR1 course down";
    case EVENT_VOR1_COURSE_UP: return "VOR1 course up";
    case EVENT_VOR2_COURSE_DOWN: return "VOR2 course down";
    case EVENT_VOR2_COURSE_UP: return "VOR2 course up";
    case EVENT_FUEL_SELECTOR_OFF: return "fuel selector off";
    case EVENT_FUEL_SELECTOR_BOTH: return "fuel selector both";
    case EVENT_FUEL_SELECTOR_LEFT: return "fuel selector left";
    case EVENT_FUEL_SELECTOR_RIGHT: return "fuel selector right";
  }
  return nullptr;
}

// The brackets go with the name: an event without one reads "0x1015B, value 0".
std::string event_sent_text(const EVENT_SENT& event) {
  char text[128];
  const char* name = panel_event_name(event.id);
  std::snprintf(text, sizeof text, "%s%s0x%X%s, value %u%s", name ? name : "", name ? " (" : "", event.id,
                name ? ")" : "", event.value, event.by_module ? " (by the module)" : "");
  return text;
}
