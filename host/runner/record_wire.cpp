#include "host/runner/record_wire.h"

#include <cstdio>
#include <cstdlib>

#include "host/core/element_tree.h"
#include "host/core/failures.h"
#include "host/core/module_activity.h"
#include "host/core/mouse_areas.h"
#include "host/core/readable_memory.h"

namespace {

// ---------------------------------------------------------------------------
// The stand-ins for the module's code.

[[noreturn]] void stand_in_called() {
  std::fputs("gaugehost: internal error: a copied module routine was called\n", stderr);
  std::abort();
}

template <typename F>
struct STAND_IN;
template <typename R, typename... A>
struct STAND_IN<R(GAUGE_CALL*)(A...)> {
  static R GAUGE_CALL call(A...) { stand_in_called(); }
};

// ---------------------------------------------------------------------------
// The fields, once for both directions.

template <typename IO, typename E>
void header_fields(IO& io, E& e) {
  io.i32(e.bitmap_id);
  io.point(e.position);
  io.point(e.previous_position);
  io.point(e.offset);
  io.u32(e.image_flags);
  io.u32(e.special_flags);
  io.failures(e.failures);
}

template <typename IO, typename E>
void needle_fields(IO& io, E& e) {
  io.var(e.source);
  io.calibration(e.calibration, e.calibration_points);
  io.i32(e.max_degrees_per_tick);
  io.routine(e.callback);
}

template <typename IO, typename E>
void string_fields(IO& io, E& e) {
  io.var(e.source[0]), io.var(e.source[1]), io.var(e.source[2]);
  io.i32(e.box_width), io.i32(e.box_height);
  io.u32(e.foreground), io.u32(e.background), io.u32(e.highlight);
  io.chars(e.font_face);
  io.u32(e.font_weight), io.u32(e.charset), io.u32(e.draw_text_flags), io.u32(e.characters);
  io.routine(e.callback);
}

template <typename IO, typename E>
void slider_fields(IO& io, E& e) {
  io.var(e.source_x), io.f64(e.scale_x);
  io.var(e.source_y), io.f64(e.scale_y);
  io.routine(e.callback_x), io.routine(e.callback_y);
}

template <typename IO, typename E>
void icon_fields(IO& io, E& e) {
  io.var(e.source);
  io.u32(e.switch_type), io.f64(e.scale), io.i32(e.offset), io.u32(e.frames);
  io.routine(e.callback);
}

template <typename IO, typename E>
void moving_fields(IO& io, E& e) {
  io.var(e.source_x), io.f64(e.min_x), io.f64(e.max_x);
  io.var(e.source_y), io.f64(e.min_y), io.f64(e.max_y);
  io.routine(e.callback_x), io.routine(e.callback_y);
}

template <typename IO, typename E>
void sprite_fields(IO& io, E& e) {
  io.var(e.source_x), io.f64(e.scale_x);
  io.var(e.source_y), io.f64(e.scale_y);
  io.var(e.source_rotation), io.f64(e.scale_rotation);
  io.f32(e.texture_scale_x), io.f32(e.texture_scale_y);
  io.routine(e.callback_x), io.routine(e.callback_y), io.routine(e.callback_rotation);
}

// The kind-specific fields of an element whose kind is known.
template <typename IO, typename HEADER>
void element_fields(IO& io, HEADER& element) {
  header_fields(io, element);
  using BASE = std::remove_const_t<HEADER>;
  constexpr bool is_const = std::is_const_v<HEADER>;
  auto as = [&]<typename T>(T*) -> auto& {
    using TARGET = std::conditional_t<is_const, const T, T>;
    return reinterpret_cast<TARGET&>(element);
  };
  static_assert(std::is_same_v<BASE, ELEMENT_HEADER>);
  switch (element.kind) {
    case ELEMENT_TYPE_NEEDLE: needle_fields(io, as(static_cast<ELEMENT_NEEDLE*>(nullptr))); break;
    case ELEMENT_TYPE_STRING: string_fields(io, as(static_cast<ELEMENT_STRING*>(nullptr))); break;
    case ELEMENT_TYPE_SLIDER: slider_fields(io, as(static_cast<ELEMENT_SLIDER*>(nullptr))); break;
    case ELEMENT_TYPE_ICON: icon_fields(io, as(static_cast<ELEMENT_ICON*>(nullptr))); break;
    case ELEMENT_TYPE_MOVING_IMAGE: moving_fields(io, as(static_cast<ELEMENT_MOVING_IMAGE*>(nullptr))); break;
    case ELEMENT_TYPE_SPRITE: sprite_fields(io, as(static_cast<ELEMENT_SPRITE*>(nullptr))); break;
    default: break;
  }
}

template <typename IO, typename G>
void gauge_fields(IO& io, G& g) {
  io.u32(g.version);
  io.name(g.name);
  io.u32(g.default_width), io.u32(g.default_height);
  io.routine(g.query), io.routine(g.install), io.routine(g.initialize), io.routine(g.update);
  io.routine(g.generate), io.routine(g.draw), io.routine(g.kill), io.routine(g.callback);
  io.point(g.position);
  io.u32(g.user_data);
}

template <typename IO, typename R>
void mouse_rect_fields(IO& io, R& r) {
  io.i32(r.type);
  io.i32(r.x), io.i32(r.y), io.i32(r.width), io.i32(r.height);
  io.i32(r.cursor);
  io.u32(r.help_id), io.u32(r.mouse_flags), io.u32(r.event_id);
  if (r.type == MOUSE_RECT_USER) {
    io.name(r.action.tooltip_text);
    io.tooltip_arguments(r.api_data, r.event_id);
  } else {
    io.routine(r.action.function);
    io.presence(r.api_data);
  }
}

// ---------------------------------------------------------------------------
// Writing, from the module's records.

struct RECORD_OUT {
  WIRE_WRITER& w;
  void u32(const uint32_t& v) { w.u32(v); }
  void i32(const int32_t& v) { w.i32(v); }
  void f64(const double& v) { w.f64(v); }
  void f32(const float& v) { w.f32(v); }
  void point(const PIXPOINT& p) { w.i32(p.x), w.i32(p.y); }
  void var(const MODULE_VAR& v) { w.u32(v.token); }
  template <typename F>
  void routine(const F& f) { w.boolean(f != nullptr); }
  void presence(const void* p) { w.boolean(p != nullptr); }
  void chars(const char (&text)[32]) { w.raw(text, sizeof text); }
  void name(const char* const& text) {
    std::optional<std::string> read = text ? memory_text(text, MOUSE_TOOLTIP_TEXT_MAX) : std::nullopt;
    w.boolean(read.has_value());
    if (read) w.text(*read);
  }
  void failures(const FAILURE_RECORD* const& list) {
    uint32_t n = 0;
    while (list && list[n].key) ++n;  // the walk found the end
    w.boolean(list != nullptr);
    w.u32(n);
    for (uint32_t i = 0; i < n; ++i) w.u32(list[i].key), w.u32(list[i].action);
  }
  void calibration(const NONLINEARITY* const& table, const uint32_t& points) {
    w.boolean(table != nullptr);
    w.u32(points);
    for (uint32_t i = 0; table && i < points; ++i)
      w.i32(table[i].point.x), w.i32(table[i].point.y), w.f64(table[i].value), w.f64(table[i].degrees);
  }
  void tooltip_arguments(const void* const& data, const uint32_t& count) {
    const auto* args = static_cast<const TOOLTIP_ARG*>(data);
    // Records the host could not use are left out; lint says why.
    if (count > TOOLTIP_MAX_ARGUMENTS || !record_readable(args, count)) args = nullptr;
    w.boolean(args != nullptr);
    for (uint32_t i = 0; args && i < count; ++i) {
      w.u32(args[i].source.token);
      routine(args[i].number);
      routine(args[i].text);
    }
  }
};

// ---------------------------------------------------------------------------
// Reading, into gaugehost's own records.

struct RECORD_IN {
  WIRE_READER& r;
  RECORD_STORE& store;
  void u32(uint32_t& v) { v = r.u32(); }
  void i32(int32_t& v) { v = r.i32(); }
  void f64(double& v) { v = r.f64(); }
  void f32(float& v) { v = r.f32(); }
  void point(PIXPOINT& p) { p.x = r.i32(), p.y = r.i32(); }
  void var(MODULE_VAR& v) { v.token = r.u32(); }
  template <typename F>
  void routine(F& f) { f = r.boolean() ? &STAND_IN<F>::call : nullptr; }
  void presence(const void*& p) {
    static const TOOLTIP_ARG none = {};
    p = r.boolean() ? &none : nullptr;
  }
  void chars(char (&text)[32]) { r.raw(text, sizeof text); }
  void name(const char*& text) { text = r.boolean() ? store.text(r.text(MOUSE_TOOLTIP_TEXT_MAX)) : nullptr; }
  void failures(const FAILURE_RECORD*& list) {
    bool present = r.boolean();
    uint32_t n = r.count(FAILURE_LIST_MAX_ENTRIES - 1, 8);
    if (!present) {
      list = nullptr;
      return;
    }
    FAILURE_RECORD* copy = store.make<FAILURE_RECORD>(n + 1);
    for (uint32_t i = 0; i < n; ++i) {
      copy[i].key = r.u32(), copy[i].action = r.u32();
      if (!copy[i].key) throw PROTOCOL_ERROR("a failure list has a key 0 before its end");
    }
    list = copy;
  }
  void calibration(const NONLINEARITY*& table, uint32_t& points) {
    bool present = r.boolean();
    points = r.count(ELEMENT_MAX_CALIBRATION_POINTS, 0);
    if (!present) {
      table = nullptr;
      return;
    }
    NONLINEARITY* copy = store.make<NONLINEARITY>(points ? points : 1);
    for (uint32_t i = 0; i < points; ++i)
      copy[i].point.x = r.i32(), copy[i].point.y = r.i32(), copy[i].value = r.f64(), copy[i].degrees = r.f64();
    table = copy;
  }
  void tooltip_arguments(const void*& data, uint32_t& count) {
    if (!r.boolean()) {
      data = nullptr;
      return;
    }
    if (count > TOOLTIP_MAX_ARGUMENTS) throw PROTOCOL_ERROR("a tooltip has " + std::to_string(count) + " arguments");
    TOOLTIP_ARG* args = store.make<TOOLTIP_ARG>(count ? count : 1);
    for (uint32_t i = 0; i < count; ++i) {
      args[i].source.token = r.u32();
      routine(args[i].number);
      routine(args[i].text);
    }
    data = args;
  }
};

// What the walk of one gauge's records found wrong, without the gauge's
// name in front: the copy carries it beside the gauge.
std::string walk_fault(const GAUGEHDR& gauge, const MODULE_ERROR& e) {
  std::string text = e.what(), prefix = "gauge " + gauge_display_name(gauge) + ": ";
  return text.starts_with(prefix) ? text.substr(prefix.size()) : text;
}

void gauge_write(WIRE_WRITER& w, const GAUGEHDR& gauge) {
  RECORD_OUT out{w};
  gauge_fields(out, gauge);
  // A tree or list that cannot be walked is sent as the reason, so lint
  // can report it with the rest.
  ELEMENT_TREE tree;
  std::string fault;
  try {
    tree = element_tree_walk(gauge);
  } catch (const MODULE_ERROR& e) {
    fault = walk_fault(gauge, e);
  }
  w.text(fault);
  w.u32(static_cast<uint32_t>(tree.nodes.size()));
  for (const ELEMENT_NODE& node : tree.nodes) {
    w.i32(node.parent);
    w.u32(node.element->kind);
    element_fields(out, static_cast<const ELEMENT_HEADER&>(*node.element));
  }
  // The list as it stands up to its end; lint judges its entries.
  const MOUSERECT* list = gauge.mouse_rects;
  uint32_t entries = 0;
  fault.clear();
  for (; list; ++entries) {
    if (entries == MOUSE_LIST_MAX_ENTRIES) {
      fault = "the list has no end entry within " + std::to_string(MOUSE_LIST_MAX_ENTRIES) + " entries";
      break;
    }
    if (!record_readable(&list[entries])) {
      fault = "the list runs into memory that cannot be read at entry " + std::to_string(entries) +
              ", with no end entry before it";
      break;
    }
    if (list[entries].type == MOUSE_RECT_EOL) break;
  }
  w.text(fault);
  bool sent = list && fault.empty();
  w.boolean(sent);
  if (!sent) return;
  w.u32(entries + 1);
  for (uint32_t i = 0; i <= entries; ++i) mouse_rect_fields(out, list[i]);
}

GAUGEHDR* gauge_read(WIRE_READER& r, RECORD_STORE& store, std::string& element_fault, std::string& mouse_fault) {
  RECORD_IN in{r, store};
  GAUGEHDR* gauge = store.make<GAUGEHDR>();
  gauge_fields(in, *gauge);
  element_fault = r.text(4096);
  uint32_t nodes = r.count(ELEMENT_TREE_MAX_NODES, 40);
  if ((nodes == 0) != !element_fault.empty())
    throw PROTOCOL_ERROR("a gauge has no elements, or elements beside a fault");
  std::vector<ELEMENT_HEADER*> elements;
  std::vector<int> parents;
  for (uint32_t i = 0; i < nodes; ++i) {
    int32_t parent = r.i32();
    if (i == 0 ? parent != -1 : parent < 0 || parent >= static_cast<int32_t>(i))
      throw PROTOCOL_ERROR("element " + std::to_string(i) + " names parent " + std::to_string(parent));
    uint32_t kind = r.u32();
    if (kind > ELEMENT_TYPE_SPRITE) throw PROTOCOL_ERROR("element " + std::to_string(i) + " has kind " + std::to_string(kind));
    // The record of its kind, in the largest size any kind needs.
    auto* record = reinterpret_cast<ELEMENT_HEADER*>(store.make<ELEMENT_SPRITE>(2));
    static_assert(sizeof(ELEMENT_SPRITE) * 2 >= sizeof(ELEMENT_STRING));
    record->kind = kind;
    record->gauge = gauge;
    element_fields(in, *record);
    elements.push_back(record);
    parents.push_back(parent);
  }
  // Each element's next list: the elements that name it, in order.
  std::vector<std::vector<ELEMENT_HEADER*>> lists(nodes);
  for (uint32_t i = 1; i < nodes; ++i) lists[parents[i]].push_back(elements[i]);
  for (uint32_t i = 0; i < nodes; ++i) {
    if (i) elements[i]->previous = elements[parents[i]];
    if (lists[i].empty()) continue;
    ELEMENT_HEADER** next = store.make<ELEMENT_HEADER*>(lists[i].size() + 1);
    std::copy(lists[i].begin(), lists[i].end(), next);
    elements[i]->next = next;
  }
  if (nodes) {
    ELEMENT_HEADER** root = store.make<ELEMENT_HEADER*>();
    *root = elements[0];
    gauge->elements = root;
  }
  mouse_fault = r.text(4096);
  if (r.boolean()) {
    uint32_t entries = r.count(MOUSE_LIST_MAX_ENTRIES, 37);
    if (entries == 0) throw PROTOCOL_ERROR("a mouse-area list has no entries, not even its end");
    MOUSERECT* list = store.make<MOUSERECT>(entries);
    for (uint32_t i = 0; i < entries; ++i) {
      mouse_rect_fields(in, list[i]);
      if ((list[i].type == MOUSE_RECT_EOL) != (i + 1 == entries))
        throw PROTOCOL_ERROR("a mouse-area list's end entry is not its last");
    }
    gauge->mouse_rects = list;
  }
  return gauge;
}

}  // namespace

const char* RECORD_STORE::text(const std::string& value) {
  char* copy = make<char>(value.size() + 1);
  std::copy(value.begin(), value.end(), copy);
  return copy;
}

void module_records_write(WIRE_WRITER& w, const MODULE_LIBRARY& module) {
  const GAUGESLINKAGE& linkage = *module.linkage();
  w.u32(linkage.module_id);
  w.u32(linkage.version);
  std::vector<GAUGEHDR*> gauges = module.gauges();
  w.u32(static_cast<uint32_t>(gauges.size()));
  for (size_t g = 0; g < gauges.size(); ++g) {
    module_activity_set(MODULE_STEP::WALKING, static_cast<int32_t>(g));
    gauge_write(w, *gauges[g]);
  }
  module_activity_idle();
}

MODULE_RECORDS module_records_read(WIRE_READER& r, RECORD_STORE& store, const std::string& path) {
  MODULE_RECORDS records;
  records.path = path;
  records.module_id = r.u32();
  records.version = r.u32();
  uint32_t gauges = r.count(MODULE_MAX_GAUGES, 38);
  records.element_faults.resize(gauges);
  records.mouse_faults.resize(gauges);
  for (uint32_t g = 0; g < gauges; ++g)
    records.gauges.push_back(gauge_read(r, store, records.element_faults[g], records.mouse_faults[g]));
  return records;
}
