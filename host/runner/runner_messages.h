// Every message gaugehost and a runner exchange (runner_protocol.h tells
// the conversation), each record with its fields once: wire_fields lists
// them in their order on the wire, with their forms and bounds, and
// message_wire.h writes, reads and measures by that list. Checks a record
// can make of itself sit in its list; checks against the receiver's own
// state (a gauge index against its panel) are the receiver's.
//
// A reply is DONE whatever it answers: the request says which record it
// is. Adding a message is a record here, its kind and its handler; adding
// a field is a line in its record and one in its list.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "host/core/bitmap_sizes.h"
#include "host/core/element_state.h"
#include "host/core/element_tree.h"
#include "host/core/gauge_instance.h"
#include "host/core/module_activity.h"
#include "host/core/module_library.h"
#include "host/core/panel_config.h"
#include "host/core/panel_host.h"
#include "host/core/token_store.h"
#include "host/runner/message_wire.h"
#include "host/runner/record_wire.h"

// ---------------------------------------------------------------------------
// The runner's first words and its last.

struct RUNNER_HELLO {
  static constexpr RUNNER_MESSAGE KIND = RUNNER_MESSAGE::HELLO;
  uint32_t magic = RUNNER_MAGIC;
  uint32_t version = RUNNER_PROTOCOL_VERSION;
  uint32_t pointer_bits = 0;
  std::string platform;  // "linux", "windows"
  bool operator==(const RUNNER_HELLO&) const = default;
};

void wire_fields(auto& io, wire_record_of<RUNNER_HELLO> auto& m) {
  io.u32(m.magic), io.u32(m.version), io.u32(m.pointer_bits);
  io.text(m.platform, RUNNER_PLATFORM_MAX);
}

// CRASHED or HUNG, as the kind says. A fault handler writes them, so they
// are of fixed size and measured when the runner is built.
struct RUNNER_LAST_WORDS {
  bool hung = false;  // the kind, not a field
  uint32_t code = 0;  // signal number, or Windows exception code
  MODULE_ACTIVITY activity = {};
  bool operator==(const RUNNER_LAST_WORDS&) const = default;
};

constexpr void wire_fields(auto& io, wire_record_of<MODULE_ACTIVITY> auto& a) {
  io.i32(a.step), io.i32(a.routine), io.i32(a.gauge), io.i32(a.element);
}

constexpr void wire_fields(auto& io, wire_record_of<RUNNER_LAST_WORDS> auto& m) {
  io.u32(m.code);
  io.record(m.activity);
}

// What the runner's core threw, for gaugehost to throw again.
struct FAILED_REPLY {
  static constexpr RUNNER_MESSAGE KIND = RUNNER_MESSAGE::FAILED;
  RUNNER_FAILURE failure = RUNNER_FAILURE::INTERNAL;
  std::string what;
  bool operator==(const FAILED_REPLY&) const = default;
};

void wire_fields(auto& io, wire_record_of<FAILED_REPLY> auto& m) {
  io.u8(m.failure);
  io.text(m.what);
}

// ---------------------------------------------------------------------------
// Loading the module, and the sizes of its bitmaps.

struct LOAD_REQUEST {
  static constexpr RUNNER_MESSAGE KIND = RUNNER_MESSAGE::LOAD;
  std::string path;  // as the runner opens it: for Wine, a Windows path
  bool operator==(const LOAD_REQUEST&) const = default;
};

void wire_fields(auto& io, wire_record_of<LOAD_REQUEST> auto& m) { io.text(m.path); }

struct LOAD_DONE {
  static constexpr RUNNER_MESSAGE KIND = RUNNER_MESSAGE::DONE;
  std::vector<std::string> notes;  // MODULE_LIBRARY::version_notes
  MODULE_RECORDS records;          // the path is each side's own
  RECORD_STORE store;              // gaugehost's side: where its copies live
};

void wire_fields(auto& io, wire_record_of<LOAD_DONE> auto& m) {
  io.list(m.notes, RUNNER_COUNT_MAX);
  io.u32(m.records.module_id), io.u32(m.records.version);
  io.gauges(m.records, m.store, MODULE_MAX_GAUGES);
}

// A bitmap's size as gaugehost read it; or, when it has none, why.
struct BITMAP_SIZE_SENT {
  int32_t id = 0;
  bool known = false;
  BITMAP_SIZE size;      // when known
  std::string unusable;  // when not: why the file's bitmap cannot be used, or empty when there is none
  bool operator==(const BITMAP_SIZE_SENT&) const = default;
};

void wire_fields(auto& io, wire_record_of<BITMAP_SIZE_SENT> auto& b) {
  io.i32(b.id);
  io.flag(b.known);
  io.i32(b.size.width), io.i32(b.size.height);
  io.text(b.unusable);
}

struct SIZES_REQUEST {
  static constexpr RUNNER_MESSAGE KIND = RUNNER_MESSAGE::SIZES;
  std::vector<BITMAP_SIZE_SENT> bitmaps;
  bool operator==(const SIZES_REQUEST&) const = default;
};

void wire_fields(auto& io, wire_record_of<SIZES_REQUEST> auto& m) { io.list(m.bitmaps, RUNNER_COUNT_MAX); }

struct SIZES_DONE {
  static constexpr RUNNER_MESSAGE KIND = RUNNER_MESSAGE::DONE;
  bool operator==(const SIZES_DONE&) const = default;
};

void wire_fields(auto&, wire_record_of<SIZES_DONE> auto&) {}

// ---------------------------------------------------------------------------
// What one side changed that the other must see.

struct TOKEN_VALUE {
  uint32_t token = 0;
  double value = 0;
  bool operator==(const TOKEN_VALUE&) const = default;
};

void wire_fields(auto& io, wire_record_of<TOKEN_VALUE> auto& t) { io.u32(t.token), io.f64(t.value); }

// Tokens and failures from gaugehost's aircraft, tokens the host's events
// moved in the runner, and the GPS records either side wrote.
struct PANEL_SYNC {
  bool has_tokens = false;
  std::vector<TOKEN_VALUE> tokens;  // all of them, when any changed
  bool has_failures = false;
  std::vector<uint32_t> failures;
  bool has_gps = false;
  std::vector<uint8_t> gps;  // gps_portable_bytes
  bool operator==(const PANEL_SYNC&) const = default;
};

void wire_fields(auto& io, wire_record_of<PANEL_SYNC> auto& s) {
  io.flag(s.has_tokens);
  if (s.has_tokens) io.list(s.tokens, RUNNER_COUNT_MAX);
  io.flag(s.has_failures);
  if (s.has_failures) io.u32_list(s.failures, RUNNER_COUNT_MAX);
  io.flag(s.has_gps);
  if (s.has_gps) {
    io.u8_list(s.gps, GPS_PORTABLE_SIZE);
    io.check(s.gps.size() == GPS_PORTABLE_SIZE, [&] {
      return "the GPS records sent are " + std::to_string(s.gps.size()) + " bytes, not the size both sides use";
    });
  }
}

void wire_fields(auto& io, wire_record_of<ELEMENT_STATE> auto& s) {
  io.flag(s.visible);
  io.u32(s.action);
  // The values used may be anything the module computed; what is drawn
  // must be finite.
  io.f64(s.inputs[0]), io.f64(s.inputs[1]), io.f64(s.inputs[2]);
  io.f64(s.angle), io.check(std::isfinite(s.angle), "an element state's angle is not finite");
  io.f64(s.x), io.check(std::isfinite(s.x), "an element state's x is not finite");
  io.f64(s.y), io.check(std::isfinite(s.y), "an element state's y is not finite");
  io.f64(s.rotation), io.check(std::isfinite(s.rotation), "an element state's rotation is not finite");
  io.i32(s.frame);
  io.check(s.frame >= -1 && s.frame < static_cast<int32_t>(ELEMENT_MAX_ICON_FRAMES), "an icon's frame is out of range");
  // The core cuts a string's text to its characters.
  io.text(s.text, ELEMENT_MAX_STRING_CHARACTERS);
}

struct ELEMENT_CHANGE {
  uint32_t element = 0;
  ELEMENT_STATE state;
  bool operator==(const ELEMENT_CHANGE&) const = default;
};

void wire_fields(auto& io, wire_record_of<ELEMENT_CHANGE> auto& e) {
  io.u32(e.element);
  io.record(e.state);
}

struct GAUGE_CHANGE {
  uint32_t gauge = 0;
  bool updated = false;
  uint64_t revision = 0;
  std::vector<ELEMENT_CHANGE> states;  // those that moved
  bool operator==(const GAUGE_CHANGE&) const = default;
};

void wire_fields(auto& io, wire_record_of<GAUGE_CHANGE> auto& g) {
  io.u32(g.gauge);
  io.flag(g.updated);
  io.u64(g.revision);
  io.list(g.states, RUNNER_COUNT_MAX);
}

// What a request changed in the runner: its sync back, the frames run,
// the windows shown or hidden, and the gauges whose states moved.
struct PANEL_CHANGES {
  PANEL_SYNC sync;
  uint64_t frames = 0;
  bool windows_changed = false;
  uint64_t layout_revision = 0;  // when they changed
  std::vector<bool> visible;     // every window's, when they changed
  std::vector<GAUGE_CHANGE> gauges;
  bool operator==(const PANEL_CHANGES&) const = default;
};

void wire_fields(auto& io, wire_record_of<PANEL_CHANGES> auto& c) {
  io.record(c.sync);
  io.u64(c.frames);
  io.flag(c.windows_changed);
  if (c.windows_changed) {
    io.u64(c.layout_revision);
    io.flag_list(c.visible, RUNNER_COUNT_MAX);
  }
  io.list(c.gauges, RUNNER_COUNT_MAX);
}

// ---------------------------------------------------------------------------
// Loading a panel, or one gauge, and the layout it loaded into.

void wire_fields(auto& io, wire_record_of<PANEL_GAUGE_CONFIG> auto& g) {
  io.text(g.module), io.text(g.gauge);
  io.i32(g.x), io.i32(g.y), io.i32(g.width), io.i32(g.height);
  io.text(g.source);
}

void wire_fields(auto& io, wire_record_of<PANEL_WINDOW_CONFIG> auto& w) {
  io.i32(w.number);
  io.text(w.ident);
  io.i32(w.x), io.i32(w.y), io.i32(w.width), io.i32(w.height);
  io.flag(w.visible);
  io.optional_u32(w.background);
  io.f64(w.unit_x), io.f64(w.unit_y);
  io.text(w.source);
  io.list(w.gauges, RUNNER_COUNT_MAX);
}

// The warnings stay with gaugehost, which gives them to the user.
void wire_fields(auto& io, wire_record_of<PANEL_CONFIG> auto& c) {
  io.text(c.source);
  io.list(c.windows, RUNNER_COUNT_MAX);
}

struct PANEL_REQUEST {
  static constexpr RUNNER_MESSAGE KIND = RUNNER_MESSAGE::PANEL;
  PANEL_CONFIG config;
  double scale = 1;
  bool operator==(const PANEL_REQUEST&) const = default;
};

void wire_fields(auto& io, wire_record_of<PANEL_REQUEST> auto& m) {
  io.record(m.config);
  io.f64(m.scale);
}

struct GAUGE_REQUEST {
  static constexpr RUNNER_MESSAGE KIND = RUNNER_MESSAGE::GAUGE;
  std::string name;
  double scale = 1;
  bool operator==(const GAUGE_REQUEST&) const = default;
};

void wire_fields(auto& io, wire_record_of<GAUGE_REQUEST> auto& m) {
  io.text(m.name);
  io.f64(m.scale);
}

void wire_fields(auto& io, wire_record_of<PANEL_WINDOW> auto& w) {
  io.i32(w.number);
  io.text(w.ident);
  io.optional_u32(w.id);
  io.i32(w.x), io.i32(w.y), io.i32(w.width), io.i32(w.height);
  io.flag(w.visible);
  io.optional_u32(w.background);
  io.u32_list(w.gauges, RUNNER_COUNT_MAX);
}

struct WIRE_GAUGE {
  uint32_t table_index = 0;  // in the module's gauge table
  GAUGE_PLACEMENT place;
  bool operator==(const WIRE_GAUGE&) const = default;
};

void wire_fields(auto& io, wire_record_of<WIRE_GAUGE> auto& g) {
  io.u32(g.table_index);
  io.i32(g.place.x), io.i32(g.place.y), io.i32(g.place.width), io.i32(g.place.height);
}

struct WIRE_LAYOUT {
  double scale = 1;
  std::vector<PANEL_WINDOW> windows;
  std::vector<WIRE_GAUGE> gauges;
  bool operator==(const WIRE_LAYOUT&) const = default;
};

// Why a layout is not one the core could have made, or empty: places and
// sizes beyond what the core draws, a gauge on no window or on two.
std::string wire_layout_fault(const WIRE_LAYOUT& layout);

void wire_fields(auto& io, wire_record_of<WIRE_LAYOUT> auto& l) {
  io.f64(l.scale);
  io.check(l.scale > 0 && l.scale <= HOST_SCALE_MAX, "the layout's scale is out of range");
  io.list(l.windows, RUNNER_COUNT_MAX);
  io.list(l.gauges, RUNNER_COUNT_MAX);
  std::string fault = wire_layout_fault(l);
  io.check(fault.empty(), fault);
}

struct LAYOUT_DONE {
  static constexpr RUNNER_MESSAGE KIND = RUNNER_MESSAGE::DONE;
  WIRE_LAYOUT layout;
  PANEL_CHANGES changes;
  bool operator==(const LAYOUT_DONE&) const = default;
};

void wire_fields(auto& io, wire_record_of<LAYOUT_DONE> auto& m) {
  io.record(m.layout);
  io.record(m.changes);
}

// ---------------------------------------------------------------------------
// Frames.

void wire_fields(auto& io, wire_record_of<HOST_CALL> auto& c) {
  io.i32(c.slot);
  io.u64(c.first), io.u64(c.second);
  io.text(c.name);
  io.i64(c.result);
}

struct FRAME_REQUEST {
  static constexpr RUNNER_MESSAGE KIND = RUNNER_MESSAGE::FRAME;
  PANEL_SYNC sync;
  bool recorded = false;  // the host calls made are kept, as a press's are
  uint64_t answers_seen = 0;  // the runner's answers gaugehost had read when it made the sync
  bool operator==(const FRAME_REQUEST&) const = default;
};

void wire_fields(auto& io, wire_record_of<FRAME_REQUEST> auto& m) {
  io.record(m.sync);
  io.flag(m.recorded);
  io.u64(m.answers_seen);
}

struct FRAME_DONE {
  static constexpr RUNNER_MESSAGE KIND = RUNNER_MESSAGE::DONE;
  bool recorded = false;  // as the request asked: not sent again
  // False for a frame made before gaugehost had read an answer that
  // changed what it sends: the module was not called, and nothing follows.
  bool ran = true;
  PANEL_CHANGES changes;
  std::vector<HOST_CALL> calls;  // when recorded
  bool operator==(const FRAME_DONE&) const = default;
};

void wire_fields(auto& io, wire_record_of<FRAME_DONE> auto& m) {
  io.flag(m.ran);
  if (!m.ran) return;
  io.record(m.changes);
  if (m.recorded) io.list(m.calls, RUNNER_COUNT_MAX);
}

// ---------------------------------------------------------------------------
// Presses and hovers, with the window, gauge and mouse area they found by
// their indices rather than by the runner's pointers.

// PRESS_START or HOVER, as the kind says.
struct POINT_REQUEST {
  PANEL_SYNC sync;
  int32_t x = 0, y = 0;
  bool operator==(const POINT_REQUEST&) const = default;
};

void wire_fields(auto& io, wire_record_of<POINT_REQUEST> auto& m) {
  io.record(m.sync);
  io.i32(m.x), io.i32(m.y);
}

struct REPEAT_REQUEST {
  static constexpr RUNNER_MESSAGE KIND = RUNNER_MESSAGE::PRESS_REPEAT;
  PANEL_SYNC sync;
  int32_t at_ms = 0;
  bool operator==(const REPEAT_REQUEST&) const = default;
};

void wire_fields(auto& io, wire_record_of<REPEAT_REQUEST> auto& m) {
  io.record(m.sync);
  io.i32(m.at_ms);
}

void wire_fields(auto& io, wire_record_of<MOUSE_CALL> auto& c) {
  io.i32(c.at_ms), io.i32(c.x), io.i32(c.y), io.u32(c.flags), io.i32(c.result);
}

void wire_fields(auto& io, wire_record_of<EVENT_SENT> auto& e) {
  io.u32(e.id), io.u32(e.value), io.flag(e.by_module);
}

struct WIRE_PRESS {
  PRESS_REPORT report;  // window, gauge and area left NULL
  int32_t window = -1, gauge = -1, area = -1;  // -1 for none
  bool operator==(const WIRE_PRESS&) const = default;
};

void wire_fields(auto& io, wire_record_of<WIRE_PRESS> auto& p) {
  auto& r = p.report;
  io.i32(r.x), io.i32(r.y);
  io.i32(p.window), io.i32(p.gauge), io.i32(p.area);
  io.f64(r.design_x), io.f64(r.design_y);
  io.flag(r.child);
  io.i32(r.cursor);
  io.u32(r.help_id);
  io.flag(r.has_tooltip);
  io.text(r.tooltip);
  io.i32(r.held_ms);
  io.flag(r.acts), io.flag(r.repeats);
  io.i32(r.click_x), io.i32(r.click_y);
  io.list(r.mouse_calls, RUNNER_COUNT_MAX);
  io.list(r.events, RUNNER_COUNT_MAX);
  io.list(r.host_calls, RUNNER_COUNT_MAX);
}

// The answer to PRESS_START, PRESS_REPEAT and HOVER.
struct PRESS_DONE {
  static constexpr RUNNER_MESSAGE KIND = RUNNER_MESSAGE::DONE;
  PANEL_CHANGES changes;
  WIRE_PRESS press;
  bool operator==(const PRESS_DONE&) const = default;
};

void wire_fields(auto& io, wire_record_of<PRESS_DONE> auto& m) {
  io.record(m.changes);
  io.record(m.press);
}

// ---------------------------------------------------------------------------
// Windows shown or hidden, and the drawing surfaces.

// Every window's visibility, in the panel's order.
struct WINDOWS_REQUEST {
  static constexpr RUNNER_MESSAGE KIND = RUNNER_MESSAGE::WINDOWS;
  std::vector<bool> visible;
  bool operator==(const WINDOWS_REQUEST&) const = default;
};

void wire_fields(auto& io, wire_record_of<WINDOWS_REQUEST> auto& m) {
  io.flag_list(m.visible, RUNNER_COUNT_MAX);
}

// The answer to WINDOWS.
struct CHANGES_DONE {
  static constexpr RUNNER_MESSAGE KIND = RUNNER_MESSAGE::DONE;
  PANEL_CHANGES changes;
  bool operator==(const CHANGES_DONE&) const = default;
};

void wire_fields(auto& io, wire_record_of<CHANGES_DONE> auto& m) { io.record(m.changes); }

struct SURFACES_REQUEST {
  static constexpr RUNNER_MESSAGE KIND = RUNNER_MESSAGE::SURFACES;
  bool operator==(const SURFACES_REQUEST&) const = default;
};

void wire_fields(auto&, wire_record_of<SURFACES_REQUEST> auto&) {}

// Pixels of one row that changed, from `x` on.
struct SURFACE_SPAN {
  int32_t row = 0, x = 0;
  std::vector<uint32_t> pixels;
  bool operator==(const SURFACE_SPAN&) const = default;
};

void wire_fields(auto& io, wire_record_of<SURFACE_SPAN> auto& s) {
  io.i32(s.row), io.i32(s.x);
  io.u32_list(s.pixels, HOST_PICTURE_SIDE_MAX);
}

// A drawing surface of element `element` of gauge `gauge`, and its spans.
struct SURFACE_CHANGE {
  uint32_t gauge = 0, element = 0;
  int32_t width = 0, height = 0;
  std::vector<SURFACE_SPAN> spans;
  bool operator==(const SURFACE_CHANGE&) const = default;
};

void wire_fields(auto& io, wire_record_of<SURFACE_CHANGE> auto& c) {
  io.u32(c.gauge), io.u32(c.element);
  io.i32(c.width), io.i32(c.height);
  io.list(c.spans, RUNNER_COUNT_MAX);
  for (const SURFACE_SPAN& s : c.spans)
    io.check(s.row >= 0 && s.row < c.height && s.x >= 0 && !s.pixels.empty() && s.x < c.width &&
                 s.pixels.size() <= static_cast<size_t>(c.width - s.x),
             "the runner sent pixels outside its drawing surface");
}

struct SURFACES_DONE {
  static constexpr RUNNER_MESSAGE KIND = RUNNER_MESSAGE::DONE;
  std::vector<SURFACE_CHANGE> surfaces;  // those that changed
  bool operator==(const SURFACES_DONE&) const = default;
};

void wire_fields(auto& io, wire_record_of<SURFACES_DONE> auto& m) { io.list(m.surfaces, RUNNER_COUNT_MAX); }

struct QUIT_REQUEST {
  static constexpr RUNNER_MESSAGE KIND = RUNNER_MESSAGE::QUIT;
  bool operator==(const QUIT_REQUEST&) const = default;
};

void wire_fields(auto&, wire_record_of<QUIT_REQUEST> auto&) {}

// ---------------------------------------------------------------------------

void tokens_apply(TOKEN_STORE& store, const std::vector<TOKEN_VALUE>& tokens);
std::vector<TOKEN_VALUE> tokens_list(const TOKEN_STORE& store);
