/*
 * Turns a panel's layout, element states, press reports and host calls into a flat stream of
 * values and back. Each write function has a read function that takes the same fields in the same
 * order, so a change to one side needs the same change on the other. Pointers are replaced by
 * indices into the host's window and gauge lists, the module's gauge table or a gauge's mouse
 * areas. The layout and element state readers check ranges as they go and report a bad value
 * through protocol_check.
 */
#include "host/runner/panel_wire.h"

#include <algorithm>
#include <cmath>

#include "host/core/element_tree.h"

namespace {

// Takes one number from the stream and refuses NaN and the infinities; `what` names the field in
// the message.
double finite(WIRE_READER& r, const char* what) {
  double v = r.f64();
  protocol_check(std::isfinite(v), std::string("an element state's ") + what + " is not finite");
  return v;
}

}  // namespace

// Windows go first, each with the indices of its gauges, then the gauges themselves in the order
// those indices count.
void layout_write(WIRE_WRITER& w, const PANEL_HOST& host, const std::vector<GAUGEHDR*>& table) {
  w.f64(host.scale());
  w.u32(static_cast<uint32_t>(host.windows().size()));
  for (const PANEL_WINDOW& window : host.windows()) {
    w.i32(window.number);
    w.text(window.ident);
    w.boolean(window.id.has_value());
    // An optional value is sent as a flag and then a number in either case, 0 standing in when
    // there is none, so the reader takes the same fields for both.
    w.u32(window.id.value_or(0));
    w.i32(window.x), w.i32(window.y), w.i32(window.width), w.i32(window.height);
    w.boolean(window.visible);
    w.boolean(window.background.has_value());
    w.u32(window.background.value_or(0));
    w.u32(static_cast<uint32_t>(window.gauges.size()));
    for (size_t g : window.gauges) w.u32(static_cast<uint32_t>(g));
  }
  w.u32(static_cast<uint32_t>(host.gauges().size()));
  for (const auto& gauge : host.gauges()) {
    auto at = std::find(table.begin(), table.end(), gauge->header);
    // A header missing from the table gives the index table.size(), one past the end, which
    // layout_read refuses when its table_size is the same.
    w.u32(static_cast<uint32_t>(at - table.begin()));
    w.i32(gauge->place.x), w.i32(gauge->place.y), w.i32(gauge->place.width), w.i32(gauge->place.height);
  }
}

WIRE_LAYOUT layout_read(WIRE_READER& r, size_t table_size) {
  WIRE_LAYOUT layout;
  layout.scale = r.f64();
  // NaN fails the first comparison, so it is refused together with zero and negative scales.
  protocol_check(layout.scale > 0 && layout.scale <= HOST_SCALE_MAX, "the layout's scale is out of range");
  uint32_t windows = r.count(RUNNER_COUNT_MAX, 36);
  std::vector<int> owner;
  for (uint32_t i = 0; i < windows; ++i) {
    PANEL_WINDOW window;
    window.number = r.i32();
    window.ident = r.text(4096);
    bool has_id = r.boolean();
    uint32_t id = r.u32();
    // The id is read whether or not it is used, to stay in step with the writer; the optional
    // stays empty when the flag is false.
    if (has_id) window.id = id;
    window.x = r.i32(), window.y = r.i32(), window.width = r.i32(), window.height = r.i32();
    protocol_check(window.x >= 0 && window.y >= 0 && window.x <= WIRE_SCREEN_MAX && window.y <= WIRE_SCREEN_MAX &&
              window.width > 0 && window.height > 0 && window.width <= WIRE_SCREEN_MAX &&
              window.height <= WIRE_SCREEN_MAX,
          "window " + std::to_string(window.number) + " has a place or size out of range");
    window.visible = r.boolean();
    bool has_background = r.boolean();
    uint32_t background = r.u32();
    // Only the low 24 bits are kept, so 0xFF102030 becomes 0x102030.
    if (has_background) window.background = background & 0xFFFFFF;
    uint32_t gauges = r.count(RUNNER_COUNT_MAX, 4);
    // These indices cannot be checked yet, because the number of gauges comes after the windows.
    for (uint32_t g = 0; g < gauges; ++g) window.gauges.push_back(r.u32());
    layout.windows.push_back(std::move(window));
  }
  uint32_t gauges = r.count(RUNNER_COUNT_MAX, 20);
  // The owner of each gauge is the index of its window, with -1 for not claimed yet.
  owner.assign(gauges, -1);
  for (uint32_t g = 0; g < gauges; ++g) {
    WIRE_GAUGE gauge;
    gauge.table_index = r.u32();
    protocol_check(gauge.table_index < table_size, "gauge " + std::to_string(g) + " names no gauge of the module's table");
    gauge.place.x = r.i32(), gauge.place.y = r.i32(), gauge.place.width = r.i32(), gauge.place.height = r.i32();
    // Unlike a window, a gauge may start at a negative position, down to -65536. Its height may
    // also be 0, while its width must be at least 1.
    auto in_range = [](int32_t v) { return v >= -WIRE_SCREEN_MAX && v <= WIRE_SCREEN_MAX; };
    protocol_check(in_range(gauge.place.x) && in_range(gauge.place.y) && gauge.place.width > 0 &&
              gauge.place.width <= WIRE_SCREEN_MAX && gauge.place.height >= 0 &&
              gauge.place.height <= WIRE_SCREEN_MAX,
          "gauge " + std::to_string(g) + " has a place or size out of range");
    layout.gauges.push_back(gauge);
  }
  for (size_t w = 0; w < layout.windows.size(); ++w)
    for (size_t g : layout.windows[w].gauges) {
      // The range test comes first, so owner is not indexed out of bounds. With windows listing
      // {0, 1} and {1}, the second is refused because owner[1] is already 0.
      protocol_check(g < gauges && owner[g] < 0, "a window names a gauge that is not one, or one another window has");
      owner[g] = static_cast<int>(w);
    }
  // Together with the loop above this proves that each gauge is on exactly one window.
  protocol_check(std::find(owner.begin(), owner.end(), -1) == owner.end(), "a gauge is on no window");
  return layout;
}

void element_state_write(WIRE_WRITER& w, const ELEMENT_STATE& s) {
  w.boolean(s.visible);
  w.u32(s.action);
  w.f64(s.inputs[0]), w.f64(s.inputs[1]), w.f64(s.inputs[2]);
  w.f64(s.angle), w.f64(s.x), w.f64(s.y), w.f64(s.rotation);
  w.i32(s.frame);
  w.text(s.text);
}

ELEMENT_STATE element_state_read(WIRE_READER& r) {
  ELEMENT_STATE s;
  s.visible = r.boolean();
  s.action = r.u32();
  // The values used may be anything the module computed; what is drawn
  // must be finite.
  s.inputs[0] = r.f64(), s.inputs[1] = r.f64(), s.inputs[2] = r.f64();
  s.angle = finite(r, "angle");
  s.x = finite(r, "x");
  s.y = finite(r, "y");
  s.rotation = finite(r, "rotation");
  s.frame = r.i32();
  // -1 is let through as well as the frame indices from 0 to ELEMENT_MAX_ICON_FRAMES - 1.
  protocol_check(s.frame >= -1 && s.frame < static_cast<int32_t>(ELEMENT_MAX_ICON_FRAMES), "an icon's frame is out of range");
  s.text = r.text(ELEMENT_MAX_STRING_CHARACTERS + 64);
  return s;
}

void press_write(WIRE_WRITER& w, const PANEL_HOST& host, const PRESS_REPORT& p) {
  // Pointer subtraction gives the index, so p.window must point into this host's own window list,
  // not at a copy of a window.
  auto window = p.window ? static_cast<int32_t>(p.window - host.windows().data()) : -1;
  int32_t gauge = -1, area = -1;
  // Gauges are held through pointers, not side by side, so the index has to be found by comparing
  // addresses. The loop does not run when there is no gauge, and a gauge not found stays -1.
  for (size_t g = 0; p.gauge && g < host.gauges().size(); ++g)
    if (host.gauges()[g].get() == p.gauge) gauge = static_cast<int32_t>(g);
  // An area's index counts within its own gauge's areas, so it means something only together with
  // the gauge index.
  if (p.gauge && p.area) area = static_cast<int32_t>(p.area - p.gauge->areas.areas.data());
  w.i32(p.x), w.i32(p.y);
  w.i32(window), w.i32(gauge), w.i32(area);
  w.f64(p.design_x), w.f64(p.design_y);
  w.boolean(p.child);
  w.i32(p.cursor);
  w.u32(p.help_id);
  w.boolean(p.has_tooltip);
  w.text(p.tooltip);
  w.i32(p.held_ms);
  w.boolean(p.acts), w.boolean(p.repeats);
  w.i32(p.click_x), w.i32(p.click_y);
  w.u32(static_cast<uint32_t>(p.mouse_calls.size()));
  for (const MOUSE_CALL& c : p.mouse_calls) w.i32(c.at_ms), w.i32(c.x), w.i32(c.y), w.u32(c.flags), w.i32(c.result);
  w.u32(static_cast<uint32_t>(p.events.size()));
  for (const EVENT_SENT& e : p.events) w.u32(e.id), w.u32(e.value), w.boolean(e.by_module);
  host_calls_write(w, p.host_calls);
}

void host_calls_write(WIRE_WRITER& w, const std::vector<HOST_CALL>& calls) {
  w.u32(static_cast<uint32_t>(calls.size()));
  for (const HOST_CALL& c : calls) {
    w.i32(c.slot);
    // Both values travel as 64 bits whatever the width of a pointer; the reader casts them back to
    // its own uintptr_t.
    w.u64(c.first), w.u64(c.second);
    w.text(c.name);
    w.i64(c.result);
  }
}

std::vector<HOST_CALL> host_calls_read(WIRE_READER& r) {
  std::vector<HOST_CALL> calls;
  uint32_t n = r.count(RUNNER_COUNT_MAX, 32);
  for (uint32_t i = 0; i < n; ++i) {
    HOST_CALL c;
    c.slot = r.i32();
    // The comma operator fixes the order of the two reads. Written as arguments of one call, they
    // could be evaluated in either order and swap the values.
    c.first = static_cast<uintptr_t>(r.u64()), c.second = static_cast<uintptr_t>(r.u64());
    c.name = r.text(4096);
    c.result = r.i64();
    calls.push_back(std::move(c));
  }
  return calls;
}

WIRE_PRESS press_read(WIRE_READER& r) {
  WIRE_PRESS wire;
  // A reference into the result: the plain fields land in the report itself, while the three
  // indices go into the WIRE_PRESS around it.
  PRESS_REPORT& p = wire.report;
  p.x = r.i32(), p.y = r.i32();
  wire.window = r.i32(), wire.gauge = r.i32(), wire.area = r.i32();
  p.design_x = r.f64(), p.design_y = r.f64();
  p.child = r.boolean();
  p.cursor = r.i32();
  p.help_id = r.u32();
  p.has_tooltip = r.boolean();
  p.tooltip = r.text(RUNNER_TEXT_MAX);
  p.held_ms = r.i32();
  p.acts = r.boolean(), p.repeats = r.boolean();
  p.click_x = r.i32(), p.click_y = r.i32();
  // The 20 matches the five 32-bit values read for each call below.
  uint32_t calls = r.count(RUNNER_COUNT_MAX, 20);
  for (uint32_t i = 0; i < calls; ++i) {
    MOUSE_CALL c;
    c.at_ms = r.i32(), c.x = r.i32(), c.y = r.i32(), c.flags = r.u32(), c.result = r.i32();
    p.mouse_calls.push_back(c);
  }
  uint32_t events = r.count(RUNNER_COUNT_MAX, 9);
  for (uint32_t i = 0; i < events; ++i) {
    EVENT_SENT e;
    e.id = r.u32(), e.value = r.u32(), e.by_module = r.boolean();
    p.events.push_back(e);
  }
  p.host_calls = host_calls_read(r);
  return wire;
}
