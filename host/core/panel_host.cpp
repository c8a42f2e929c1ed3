/*
 * Finds what lies under a screen point and plays a timed press against a host. Later windows and
 * gauges in the lists count as lying on top, so the point search runs backwards. panel_press
 * drives the host in a fixed order: a frame, the press, then a frame before each repeat.
 * Visibility changes go through one setter, which raises the layout revision only when the state
 * really changes.
 */
#include "host/core/panel_host.h"

#include <algorithm>

#include "host/core/host_error.h"
#include "host/core/mouse_areas.h"

const PANEL_WINDOW* PANEL_HOST::window_by_id(uint32_t id) const {
  for (const PANEL_WINDOW& window : windows_)
    if (window.id == id) return &window;
  return nullptr;
}

GAUGE_INSTANCE* PANEL_HOST::gauge_by_name(const std::string& name) const {
  for (const auto& gauge : gauges_)
    if (gauge->name == name) return gauge.get();
  return nullptr;
}

void PANEL_HOST::window_visible_set(size_t index, bool visible) {
  if (index >= windows_.size() || windows_[index].visible == visible) return;
  windows_[index].visible = visible;
  ++layout_revision_;
}

PANEL_POINT panel_point_find(const PANEL_HOST& host, int32_t x, int32_t y) {
  PANEL_POINT point;
  const auto& windows = host.windows();
  // The search stops at the topmost visible window, so a point on its bare background never
  // reaches a gauge in a window below.
  for (auto w = windows.rbegin(); w != windows.rend() && !point.window; ++w)
    if (w->visible && x >= w->x && x < w->x + w->width && y >= w->y && y < w->y + w->height) point.window = &*w;
  if (!point.window) return point;
  const PANEL_WINDOW& window = *point.window;
  // A gauge takes presses on its background and on its mouse areas, which
  // may reach past it.
  for (auto g = window.gauges.rbegin(); g != window.gauges.rend(); ++g) {
    const GAUGE_INSTANCE& gauge = *host.gauges()[*g];
    int32_t gx = x - window.x - gauge.x, gy = y - window.y - gauge.y;
    // Areas are tested in design units: 30 pixels in at an x_adjust of 1.5 is 20.
    double dx = gx / gauge.x_adjust, dy = gy / gauge.y_adjust;
    bool on_background = gx >= 0 && gx < gauge.width && gy >= 0 && gy < gauge.height;
    if (on_background || mouse_hit_test(gauge.areas, dx, dy).innermost >= 0) {
      point.gauge = *g;
      point.design_x = dx;
      point.design_y = dy;
      break;
    }
  }
  return point;
}

void PANEL_HOST::screen_measure() {
  // Hidden windows count too, so toggling one does not change the screen's size; with no windows
  // it is 1 x 1.
  screen_width_ = screen_height_ = 1;
  for (const PANEL_WINDOW& window : windows_) {
    screen_width_ = std::max(screen_width_, window.x + window.width);
    screen_height_ = std::max(screen_height_, window.y + window.height);
  }
}

void panel_scale_check(double scale) {
  // Written as a negation so that a NaN, for which the comparison is false, is refused as well.
  if (!(scale > 0) || scale > HOST_SCALE_MAX)
    throw HOST_INPUT_ERROR("the scale must be above 0 and at most " +
                           std::to_string(static_cast<int>(HOST_SCALE_MAX)));
}

PRESS_REPORT panel_press(PANEL_HOST& host, int32_t x, int32_t y, int32_t hold_ms) {
  if (hold_ms < 0 || hold_ms > MOUSE_HOLD_MAX_MS)
    throw HOST_INPUT_ERROR("a press is held from 0 to " + std::to_string(MOUSE_HOLD_MAX_MS) + " ms");
  host.frame();
  PRESS_REPORT report = host.press_start(x, y);
  // Frames run between repeats, but only the press's own calls are kept.
  if (report.repeats)
    for (int32_t at = MOUSE_REPEAT_MS; at <= hold_ms; at += MOUSE_REPEAT_MS) {
      host.frame();
      host.press_repeat(report, at);
    }
  // A 250 ms hold repeats at 100 and 200; this records the full 250 rather than the last repeat's
  // time.
  report.held_ms = hold_ms;
  return report;
}
