/*
 * Resolves a screen point to a gauge's mouse area and carries out a left press on it. panel_hover
 * fills a report with what lies there, tooltip included; panel_press_start builds on it, fixes the
 * click offset and acts once, and panel_press_repeat acts again on the same report. press_act
 * therefore relies on the area, gauge and offset the start left there. Calls into the module are
 * bracketed by module_activity_set and module_activity_idle, which mark the routine in progress.
 */
#include "host/core/panel_mouse.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/core/host_error.h"
#include "host/core/module_activity.h"
#include "host/core/readable_memory.h"
#include "host/core/tooltip_format.h"

namespace {

// The pointer comes from the module, so it is read through memory_text under a length limit, and a
// failed read becomes an error naming the gauge and entry. Null counts as empty text.
std::string module_text(const char* text, const std::string& gauge, int entry) {
  if (!text) return {};
  std::optional<std::string> read = memory_text(text, MOUSE_TOOLTIP_TEXT_MAX);
  if (!read)
    throw MODULE_ERROR("gauge " + gauge + ": the tooltip of mouse-area entry " + std::to_string(entry) +
                       " has text that cannot be read");
  return *read;
}

// The offset of a screen point from the child's corner, in screen pixels.
// A module's area may start far outside the gauge (INT_MIN); the offset
// is worked out as a double and held to what the click record can carry.
int32_t click_offset(int32_t gauge_point, double design_corner, double adjust) {
  // For a point 30 pixels into the gauge, a corner at design 10 and an adjust of 1.5, the offset
  // is 30 - 15 = 15.
  double offset = gauge_point - std::round(design_corner * adjust);
  return static_cast<int32_t>(std::clamp(offset, double{INT32_MIN}, double{INT32_MAX}));
}

int32_t instance_index(const GAUGE_HOST& host, const GAUGE_INSTANCE& gauge) {
  for (size_t i = 0; i < host.gauges().size(); ++i)
    if (host.gauges()[i].get() == &gauge) return static_cast<int32_t>(i);
  return -1;
}

}  // namespace

std::string mouse_tooltip_text(GAUGE_HOST& host, const GAUGE_INSTANCE& gauge,
                               const MOUSERECT& entry) {
  const auto* args = static_cast<const TOOLTIP_ARG*>(entry.api_data);
  int32_t instance = instance_index(host, gauge);
  // The subtraction gives an index only if entry is an element of this gauge's own table; a copied
  // MOUSERECT would break it.
  auto entry_index = static_cast<int32_t>(&entry - gauge.header->mouse_rects);
  std::string gauge_name = gauge_display_name(*gauge.header);
  std::vector<TOOLTIP_VALUE> values;
  // In a tooltip entry event_id is the number of argument records, not an event. Without records
  // the text is formatted with no values.
  for (uint32_t i = 0; args && i < entry.event_id; ++i) {
    // The module's record; only its variable is the host's to fill.
    TOOLTIP_ARG arg = args[i];
    // Filling the copy leaves the module's record as it was, while the callback below still
    // receives the original's address.
    token_store_fill(host.tokens(), arg.source);
    double number = module_var_as_double(arg.source);
    void* record = const_cast<TOOLTIP_ARG*>(&args[i]);
    TOOLTIP_VALUE value;
    if (arg.text) {
      value.is_text = true;
      module_activity_set(MODULE_STEP::TOOLTIP_CALLBACK, instance, entry_index, MODULE_ROUTINE_KIND::TOOLTIP_TEXT);
      // Arguments are numbered from 1. The returned text is copied before the next callback runs,
      // so a module may reuse one buffer for them all.
      const char* text = arg.text(number, static_cast<int32_t>(i + 1), record, gauge.header, nullptr);
      // Idle comes before the text is read, so a throw from module_text does not leave the
      // callback marked as running.
      module_activity_idle();
      value.text = module_text(text, gauge_name, entry_index);
    } else if (arg.number) {
      module_activity_set(MODULE_STEP::TOOLTIP_CALLBACK, instance, entry_index, MODULE_ROUTINE_KIND::TOOLTIP_NUMBER);
      value.number = arg.number(number, static_cast<int32_t>(i + 1), record, gauge.header, nullptr);
      module_activity_idle();
    } else {
      value.number = number;
    }
    values.push_back(std::move(value));
  }
  return tooltip_format(module_text(entry.action.tooltip_text, gauge_name, entry_index), values);
}

PRESS_REPORT panel_hover(GAUGE_HOST& host, int32_t x, int32_t y) {
  PRESS_REPORT report;
  report.x = x;
  report.y = y;
  PANEL_POINT point = panel_point_find(host, x, y);
  report.window = point.window;
  if (point.gauge) {
    report.gauge = host.gauges()[*point.gauge].get();
    report.design_x = point.design_x;
    report.design_y = point.design_y;
  }
  if (!report.gauge) return report;
  const GAUGE_INSTANCE& gauge = *report.gauge;
  MOUSE_HIT hit = mouse_hit_test(gauge.areas, report.design_x, report.design_y);
  if (hit.innermost >= 0) report.area = &gauge.areas.areas[hit.innermost];
  // A press takes the child from report.area, so whenever this is set, area has to be that child.
  report.child = hit.child >= 0;
  report.cursor = hit.cursor;
  report.help_id = hit.help_id;
  if (hit.tooltip >= 0) {
    report.has_tooltip = true;
    report.tooltip = mouse_tooltip_text(host, gauge, *gauge.areas.areas[hit.tooltip].rect);
  }
  return report;
}

namespace {

void press_act(GAUGE_HOST& host, PRESS_REPORT& report, int32_t at_ms) {
  const MOUSERECT& child = *report.area->rect;
  auto* gauge = const_cast<GAUGE_INSTANCE*>(report.gauge);
  host.services().recording_start();
  host.events_record_start();
  // An entry may have both an event and a function; the event goes first. An event id of 0 sends
  // nothing.
  if (child.event_id) host.event_send(child.event_id, 0, false);
  if (child.action.function) {
    module_activity_set(MODULE_STEP::MOUSE_FUNCTION, instance_index(host, *gauge), report.area->entry);
    int32_t result =
        host.mouse_call(*gauge, child.action.function, report.click_x, report.click_y, MOUSE_LEFTSINGLE);
    module_activity_idle();
    report.mouse_calls.push_back({.at_ms = at_ms,
                                  .x = report.click_x,
                                  .y = report.click_y,
                                  .flags = MOUSE_LEFTSINGLE,
                                  .result = result});
  }
  // Appended, not assigned, so a held press gathers the events and calls of its repeats in one
  // report.
  for (EVENT_SENT& event : host.events_record_stop()) report.events.push_back(event);
  for (HOST_CALL& call : host.services().recording_stop()) report.host_calls.push_back(call);
}

}  // namespace

PRESS_REPORT panel_press_start(GAUGE_HOST& host, int32_t x, int32_t y) {
  PRESS_REPORT report = panel_hover(host, x, y);
  if (!report.child) return report;
  const MOUSERECT& child = *report.area->rect;
  // Only left presses are made here; a child that does not take them is
  // hit but does nothing.
  if (!(child.mouse_flags & MOUSE_LEFTSINGLE)) return report;
  report.acts = true;
  report.repeats = child.mouse_flags & MOUSE_REPEAT;
  const PANEL_WINDOW& window = *report.window;
  // Worked out once: each repeat passes the function this same offset.
  report.click_x = click_offset(x - window.x - report.gauge->x, report.area->x, report.gauge->x_adjust);
  report.click_y = click_offset(y - window.y - report.gauge->y, report.area->y, report.gauge->y_adjust);
  press_act(host, report, 0);
  return report;
}

void panel_press_repeat(GAUGE_HOST& host, PRESS_REPORT& press, int32_t at_ms) {
  // Also stops a press that hit no child, where report.area may be null and press_act would
  // dereference it.
  if (!press.acts || !press.repeats) return;
  press.held_ms = std::max(press.held_ms, at_ms);
  press_act(host, press, at_ms);
}
