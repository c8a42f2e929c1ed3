/*
 * Turns a gauge's header, element tree and mouse-area list into bytes and rebuilds them. The field
 * lists are templates over an IO object, and three kinds run through them: RECORD_SIZE adds up the
 * shortest form, RECORD_OUT writes, RECORD_IN reads and assigns. The order of calls in a field
 * list is therefore the wire order itself. Tree pointers do not travel: gauge_write sends each
 * element with its parent's index, and gauge_read links the copies again from those. The copies
 * live in the caller's RECORD_STORE, so the gauge that gauge_read returns lasts only as long as
 * the store's blocks.
 */
#include "host/runner/record_wire.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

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
// The fields, once for both directions. The records are packed, so no
// field is bound to a reference: each is read by value and, when reading
// from the wire, set through the small setter F makes.

#define F(field) io.visit(field, [&](auto value) { field = value; })

// The kind is not listed because element_fields switches on it: gauge_read must have it before any
// field. The links to gauge, parent and children are left out too, as gauge_read sets them itself.
template <typename IO, typename E>
void header_fields(IO& io, E& e) {
  F(e.bitmap_id);
  F(e.position);
  F(e.previous_position);
  F(e.offset);
  F(e.image_flags);
  F(e.special_flags);
  F(e.failures);
}

template <typename IO, typename E>
void needle_fields(IO& io, E& e) {
  F(e.source);
  // Table and count go through one call because the count is the table's length: the reader must
  // check it before making the copy, then set both.
  io.calibration(e.calibration, e.calibration_points, [&](auto table, auto points) {
    e.calibration = table;
    e.calibration_points = points;
  });
  F(e.max_degrees_per_tick);
  F(e.callback);
}

template <typename IO, typename E>
void string_fields(IO& io, E& e) {
  // The commas join whole visit calls, and the comma operator runs them left to right, so the
  // fields travel in the order written.
  F(e.source[0]), F(e.source[1]), F(e.source[2]);
  F(e.box_width), F(e.box_height);
  F(e.foreground), F(e.background), F(e.highlight);
  // An array cannot be passed by value as F does, so its 32 bytes are copied in place, with no
  // setter.
  io.chars(e.font_face);
  F(e.font_weight), F(e.charset), F(e.draw_text_flags), F(e.characters);
  F(e.callback);
}

template <typename IO, typename E>
void slider_fields(IO& io, E& e) {
  F(e.source_x), F(e.scale_x);
  F(e.source_y), F(e.scale_y);
  F(e.callback_x), F(e.callback_y);
}

template <typename IO, typename E>
void icon_fields(IO& io, E& e) {
  F(e.source);
  F(e.switch_type), F(e.scale), F(e.offset), F(e.frames);
  F(e.callback);
}

template <typename IO, typename E>
void moving_fields(IO& io, E& e) {
  F(e.source_x), F(e.min_x), F(e.max_x);
  F(e.source_y), F(e.min_y), F(e.max_y);
  F(e.callback_x), F(e.callback_y);
}

template <typename IO, typename E>
void sprite_fields(IO& io, E& e) {
  F(e.source_x), F(e.scale_x);
  F(e.source_y), F(e.scale_y);
  F(e.source_rotation), F(e.scale_rotation);
  F(e.texture_scale_x), F(e.texture_scale_y);
  F(e.callback_x), F(e.callback_y), F(e.callback_rotation);
}

// The kind-specific fields of an element whose kind is known.
template <typename IO, typename HEADER>
void element_fields(IO& io, HEADER& element) {
  header_fields(io, element);
  constexpr bool is_const = std::is_const_v<HEADER>;
  // Views the header as the full record of its kind, keeping const when writing. The storage
  // behind it must really be that large, which gauge_read sees to for its copies. The null
  // pointers in the cases only carry a type to T; nothing reads through them.
  auto as = [&]<typename T>(T*) -> auto& {
    using TARGET = std::conditional_t<is_const, const T, T>;
    return reinterpret_cast<TARGET&>(element);
  };
  switch (element.kind) {
    case ELEMENT_TYPE_NEEDLE: needle_fields(io, as(static_cast<ELEMENT_NEEDLE*>(nullptr))); break;
    case ELEMENT_TYPE_STRING: string_fields(io, as(static_cast<ELEMENT_STRING*>(nullptr))); break;
    case ELEMENT_TYPE_SLIDER: slider_fields(io, as(static_cast<ELEMENT_SLIDER*>(nullptr))); break;
    case ELEMENT_TYPE_ICON: icon_fields(io, as(static_cast<ELEMENT_ICON*>(nullptr))); break;
    case ELEMENT_TYPE_MOVING_IMAGE: moving_fields(io, as(static_cast<ELEMENT_MOVING_IMAGE*>(nullptr))); break;
    case ELEMENT_TYPE_SPRITE: sprite_fields(io, as(static_cast<ELEMENT_SPRITE*>(nullptr))); break;
    // A kind with no case here has just its header fields on the wire.
    default: break;
  }
}

// The elements and mouse_rects pointers are missing on purpose: gauge_write sends what they lead
// to after these fields.
template <typename IO, typename G>
void gauge_fields(IO& io, G& g) {
  F(g.version);
  F(g.name);
  F(g.default_width), F(g.default_height);
  F(g.query), F(g.install), F(g.initialize), F(g.update);
  F(g.generate), F(g.draw), F(g.kill), F(g.callback);
  F(g.position);
  F(g.user_data);
}

template <typename IO, typename R>
void failure_fields(IO& io, R& f) {
  F(f.key), F(f.action);
}

template <typename IO, typename P>
void calibration_point_fields(IO& io, P& p) {
  F(p.point), F(p.value), F(p.degrees);
}

template <typename IO, typename A>
void tooltip_argument_fields(IO& io, A& a) {
  F(a.source);
  F(a.number), F(a.text);
}

template <typename IO, typename R>
void mouse_rect_fields(IO& io, R& r) {
  // Type and event_id must come before the branch. When reading, the branch tests the type just
  // set, and tooltip_arguments takes the event_id just set as its argument count.
  F(r.type);
  F(r.x), F(r.y), F(r.width), F(r.height);
  F(r.cursor);
  F(r.help_id), F(r.mouse_flags), F(r.event_id);
  if (r.type == MOUSE_RECT_USER) {
    F(r.action.tooltip_text);
    io.tooltip_arguments(r.api_data, r.event_id, [&](auto data) { r.api_data = data; });
  } else {
    F(r.action.function);
    // What api_data points to has no known layout for this type, so only whether it was set is
    // sent.
    io.presence(r.api_data, [&](auto data) { r.api_data = data; });
  }
}

#undef F

// Keeps the general visit(R, SET) overloads to function pointers; without it they would also
// accept any type that has no overload of its own.
template <typename F>
constexpr bool is_routine = std::is_pointer_v<F> && std::is_function_v<std::remove_pointer_t<F>>;

// ---------------------------------------------------------------------------
// Measuring: the fewest bytes a record takes, which a count of them is
// checked against before anything is made for it.

struct RECORD_SIZE {
  // These widths must match what RECORD_OUT writes. A figure too large would make the reader
  // refuse lists that are well formed.
  size_t bytes = 0;
  template <typename SET> void visit(uint32_t, SET) { bytes += 4; }
  template <typename SET> void visit(int32_t, SET) { bytes += 4; }
  template <typename SET> void visit(double, SET) { bytes += 8; }
  template <typename SET> void visit(float, SET) { bytes += 4; }
  template <typename SET> void visit(PIXPOINT, SET) { bytes += 8; }
  template <typename SET> void visit(const MODULE_VAR&, SET) { bytes += 4; }
  template <typename R, typename SET> requires is_routine<R>
  void visit(R, SET) { bytes += 1; }
  template <typename SET> void visit(const char*, SET) { bytes += 1; }            // absent
  template <typename SET> void visit(const FAILURE_RECORD*, SET) { bytes += 5; }  // absent, no entries
  template <typename SET> void presence(const void*, SET) { bytes += 1; }
  void chars(const char (&text)[32]) { bytes += sizeof text; }
  // One byte for the presence flag and four for the count, which is sent even without a table.
  template <typename SET> void calibration(const NONLINEARITY*, uint32_t, SET) { bytes += 5; }
  // Only the flag: the argument count has already travelled as event_id.
  template <typename SET> void tooltip_arguments(const void*, uint32_t, SET) { bytes += 1; }
};

// Measured on a zeroed record: its shortest form (an element of the kind
// with no fields of its own, lists absent).
template <typename R, typename FIELDS>
size_t record_min_size(FIELDS fields) {
  // A const record works here because the setters are generic lambdas, whose assignments are
  // compiled only if called. RECORD_SIZE, like RECORD_OUT, never calls them.
  const R zero = {};
  RECORD_SIZE size;
  fields(size, zero);
  return size.bytes;
}

const size_t FAILURE_MIN_SIZE = record_min_size<FAILURE_RECORD>([](auto& io, auto& f) { failure_fields(io, f); });
const size_t CALIBRATION_POINT_MIN_SIZE =
    record_min_size<NONLINEARITY>([](auto& io, auto& p) { calibration_point_fields(io, p); });
// Both branches of mouse_rect_fields come to two bytes at their shortest, a flag for action and a
// flag for api_data, so the result does not depend on which type a zeroed record has.
const size_t MOUSE_RECT_MIN_SIZE = record_min_size<MOUSERECT>([](auto& io, auto& r) { mouse_rect_fields(io, r); });
// An element's parent and kind come before its fields.
const size_t ELEMENT_MIN_SIZE = 8 + record_min_size<ELEMENT_HEADER>([](auto& io, auto& e) { element_fields(io, e); });
// A gauge's header, then two fault texts, its element count and whether a
// mouse-area list follows.
const size_t GAUGE_MIN_SIZE = record_min_size<GAUGEHDR>([](auto& io, auto& g) { gauge_fields(io, g); }) + 4 + 4 + 4 + 1;

// ---------------------------------------------------------------------------
// Writing, from the module's records.

struct RECORD_OUT {
  WIRE_WRITER& w;
  template <typename SET> void visit(uint32_t v, SET) { w.u32(v); }
  template <typename SET> void visit(int32_t v, SET) { w.i32(v); }
  template <typename SET> void visit(double v, SET) { w.f64(v); }
  template <typename SET> void visit(float v, SET) { w.f32(v); }
  template <typename SET> void visit(PIXPOINT p, SET) { w.i32(p.x), w.i32(p.y); }
  // Only the token crosses; the reader's MODULE_VAR gets nothing else from the module.
  template <typename SET> void visit(const MODULE_VAR& v, SET) { w.u32(v.token); }
  template <typename R, typename SET> requires is_routine<R>
  void visit(R f, SET) { w.boolean(f != nullptr); }
  template <typename SET> void visit(const char* text, SET) {
    // Text that memory_text cannot give is sent as absent, so the reader cannot tell it from a
    // null pointer.
    std::optional<std::string> read = text ? memory_text(text, MOUSE_TOOLTIP_TEXT_MAX) : std::nullopt;
    w.boolean(read.has_value());
    if (read) w.text(*read);
  }
  template <typename SET> void visit(const FAILURE_RECORD* list, SET) {
    // This loop has no limit of its own: it relies on element_tree_walk having accepted the tree
    // before any element is written. The end entry is counted out, so keys 5, 9, 0 give n = 2 and
    // two entries are sent.
    uint32_t n = 0;
    while (list && list[n].key) ++n;  // the walk found the end
    w.boolean(list != nullptr);
    w.u32(n);
    for (uint32_t i = 0; i < n; ++i) failure_fields(*this, list[i]);
  }
  template <typename SET> void presence(const void* p, SET) { w.boolean(p != nullptr); }
  void chars(const char (&text)[32]) { w.raw(text, sizeof text); }
  template <typename SET> void calibration(const NONLINEARITY* table, uint32_t points, SET) {
    w.boolean(table != nullptr);
    w.u32(points);
    for (uint32_t i = 0; table && i < points; ++i) calibration_point_fields(*this, table[i]);
  }
  template <typename SET> void tooltip_arguments(const void* data, uint32_t count, SET) {
    const auto* args = static_cast<const TOOLTIP_ARG*>(data);
    // Records the host could not use are left out; lint says why.
    if (count > TOOLTIP_MAX_ARGUMENTS || !record_readable(args, count)) args = nullptr;
    w.boolean(args != nullptr);
    for (uint32_t i = 0; args && i < count; ++i) {
      TOOLTIP_ARG arg;
      // Copied bytewise, which asks no alignment of the module's pointer.
      std::memcpy(&arg, &args[i], sizeof arg);
      tooltip_argument_fields(*this, arg);
    }
  }
};

// ---------------------------------------------------------------------------
// Reading, into gaugehost's own records.

struct RECORD_IN {
  WIRE_READER& r;
  RECORD_STORE& store;
  // In these overloads the first argument only selects by type; its value, the field as it was
  // before reading, is ignored.
  template <typename SET> void visit(uint32_t, SET set) { set(r.u32()); }
  template <typename SET> void visit(int32_t, SET set) { set(r.i32()); }
  template <typename SET> void visit(double, SET set) { set(r.f64()); }
  template <typename SET> void visit(float, SET set) { set(r.f32()); }
  template <typename SET> void visit(PIXPOINT, SET set) {
    PIXPOINT p;
    p.x = r.i32(), p.y = r.i32();
    set(p);
  }
  template <typename SET> void visit(const MODULE_VAR&, SET set) {
    MODULE_VAR v{};
    v.token = r.u32();
    set(v);
  }
  template <typename R, typename SET> requires is_routine<R>
  void visit(R, SET set) { set(r.boolean() ? &STAND_IN<R>::call : static_cast<R>(nullptr)); }
  template <typename SET> void visit(const char*, SET set) {
    set(r.boolean() ? store.text(r.text(MOUSE_TOOLTIP_TEXT_MAX)) : static_cast<const char*>(nullptr));
  }
  template <typename SET> void visit(const FAILURE_RECORD*, SET set) {
    bool present = r.boolean();
    // The count is read even for an absent list, because the writer sends it either way and the
    // next field starts after it. The limit is one below the maximum to leave room for the end
    // entry.
    uint32_t n = r.count(FAILURE_LIST_MAX_ENTRIES - 1, FAILURE_MIN_SIZE);
    if (!present) {
      set(static_cast<const FAILURE_RECORD*>(nullptr));
      return;
    }
    // make zeroes the block, so the extra record is the key 0 that ends the list: two entries read
    // give three records.
    FAILURE_RECORD* copy = store.make<FAILURE_RECORD>(n + 1);
    for (uint32_t i = 0; i < n; ++i) {
      failure_fields(*this, copy[i]);
      // Such an entry would end the list early for whoever walks the copy and hide the entries
      // behind it.
      if (!copy[i].key) throw PROTOCOL_ERROR("a failure list has a key 0 before its end");
    }
    set(static_cast<const FAILURE_RECORD*>(copy));
  }
  template <typename SET> void presence(const void*, SET set) {
    // Gives a non-null address to stand for "was set". It holds nothing of the module's, so its
    // content must not be read as the module's data.
    static const TOOLTIP_ARG none = {};
    set(r.boolean() ? static_cast<const void*>(&none) : nullptr);
  }
  void chars(char (&text)[32]) { r.raw(text, sizeof text); }
  template <typename SET> void calibration(const NONLINEARITY*, uint32_t, SET set) {
    bool present = r.boolean();
    // An absent table keeps its count, with no points after it.
    uint32_t points = r.count(ELEMENT_MAX_CALIBRATION_POINTS, present ? CALIBRATION_POINT_MIN_SIZE : 0);
    if (!present) {
      set(static_cast<const NONLINEARITY*>(nullptr), points);
      return;
    }
    // At least one record is made, so a table that is present but has no points still differs from
    // an absent one.
    NONLINEARITY* copy = store.make<NONLINEARITY>(points ? points : 1);
    for (uint32_t i = 0; i < points; ++i) calibration_point_fields(*this, copy[i]);
    set(static_cast<const NONLINEARITY*>(copy), points);
  }
  template <typename SET> void tooltip_arguments(const void*, uint32_t count, SET set) {
    if (!r.boolean()) {
      set(nullptr);
      return;
    }
    // The count came in as a plain event_id, with no limit applied, so it is checked before it
    // sizes the block. With no arguments present, any event_id is accepted.
    if (count > TOOLTIP_MAX_ARGUMENTS) throw PROTOCOL_ERROR("a tooltip has " + std::to_string(count) + " arguments");
    TOOLTIP_ARG* args = store.make<TOOLTIP_ARG>(count ? count : 1);
    for (uint32_t i = 0; i < count; ++i) tooltip_argument_fields(*this, args[i]);
    set(static_cast<const void*>(args));
  }
};

void gauge_write(WIRE_WRITER& w, const GAUGEHDR& gauge) {
  RECORD_OUT out{w};
  gauge_fields(out, gauge);
  // A tree or list that cannot be walked is sent as the reason, so lint
  // can report it with the rest.
  ELEMENT_TREE tree;
  std::string fault;
  try {
    // If the walk throws, tree stays empty, so a fault goes out with a count of 0. gauge_read
    // insists on that pairing.
    tree = element_tree_walk(gauge);
  } catch (const MODULE_ERROR& e) {
    fault = gauge_fault_text(gauge, e);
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
  // On leaving at the end entry, entries is that entry's index. The limit and readability are
  // tested before the type is read, since the list is module memory and may have no end.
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
  // Three outcomes reach the reader: no list (empty fault, false), a broken list (fault, false)
  // and a whole list (empty fault, true).
  bool sent = list && fault.empty();
  w.boolean(sent);
  if (!sent) return;
  // The end entry is sent too: with it at index 3, four entries go out. The limit above keeps this
  // sum within MOUSE_LIST_MAX_ENTRIES, which the reader enforces.
  w.u32(entries + 1);
  for (uint32_t i = 0; i <= entries; ++i) mouse_rect_fields(out, list[i]);
}

GAUGEHDR* gauge_read(WIRE_READER& r, RECORD_STORE& store, std::string& element_fault, std::string& mouse_fault) {
  RECORD_IN in{r, store};
  GAUGEHDR* gauge = store.make<GAUGEHDR>();
  gauge_fields(in, *gauge);
  element_fault = r.text();
  uint32_t nodes = r.count(ELEMENT_TREE_MAX_NODES, ELEMENT_MIN_SIZE);
  // Exactly one of the two must be there: no elements with an empty fault is refused, and so is
  // three elements with a fault text.
  if ((nodes == 0) != !element_fault.empty())
    throw PROTOCOL_ERROR("a gauge has no elements, or elements beside a fault");
  std::vector<ELEMENT_HEADER*> elements;
  std::vector<int> parents;
  for (uint32_t i = 0; i < nodes; ++i) {
    int32_t parent = r.i32();
    // The root names -1 and every other element an earlier one, so element 3 may name 0, 1 or 2.
    // This rules out cycles and keeps the indexing by parent below in range.
    if (i == 0 ? parent != -1 : parent < 0 || parent >= static_cast<int32_t>(i))
      throw PROTOCOL_ERROR("element " + std::to_string(i) + " names parent " + std::to_string(parent));
    uint32_t kind = r.u32();
    // Checked before the record is viewed as its kind's type.
    if (kind > ELEMENT_TYPE_SPRITE) throw PROTOCOL_ERROR("element " + std::to_string(i) + " has kind " + std::to_string(kind));
    // The record of its kind, in the largest size any kind needs.
    auto* record = reinterpret_cast<ELEMENT_HEADER*>(store.make<ELEMENT_SPRITE>(2));
    static_assert(sizeof(ELEMENT_SPRITE) * 2 >= sizeof(ELEMENT_STRING));
    // Must be set before element_fields, which picks the field list by it.
    record->kind = kind;
    record->gauge = gauge;
    element_fields(in, *record);
    elements.push_back(record);
    parents.push_back(parent);
  }
  // Each element's next list: the elements that name it, in order.
  std::vector<std::vector<ELEMENT_HEADER*>> lists(nodes);
  // Starts at 1 because the root's parent is -1. Going upward keeps siblings in order: parents -1,
  // 0, 0, 1 give element 0 the list {1, 2} and element 1 the list {3}.
  for (uint32_t i = 1; i < nodes; ++i) lists[parents[i]].push_back(elements[i]);
  for (uint32_t i = 0; i < nodes; ++i) {
    if (i) elements[i]->previous = elements[parents[i]];
    // A leaf keeps the null next of its zeroed record.
    if (lists[i].empty()) continue;
    // One slot more than the children; zeroed by make, it is the null that ends the list.
    ELEMENT_HEADER** next = store.make<ELEMENT_HEADER*>(lists[i].size() + 1);
    std::copy(lists[i].begin(), lists[i].end(), next);
    elements[i]->next = next;
  }
  if (nodes) {
    // gauge->elements points to a pointer, so the root needs a slot that outlives this call. With
    // a fault it stays null.
    ELEMENT_HEADER** root = store.make<ELEMENT_HEADER*>();
    *root = elements[0];
    gauge->elements = root;
  }
  mouse_fault = r.text();
  if (r.boolean()) {
    uint32_t entries = r.count(MOUSE_LIST_MAX_ENTRIES, MOUSE_RECT_MIN_SIZE);
    if (entries == 0) throw PROTOCOL_ERROR("a mouse-area list has no entries, not even its end");
    MOUSERECT* list = store.make<MOUSERECT>(entries);
    for (uint32_t i = 0; i < entries; ++i) {
      mouse_rect_fields(in, list[i]);
      // Of four entries, only the one at index 3 may be the end, and it must be. A walk that stops
      // at the end entry thus stays inside the copy and misses nothing.
      if ((list[i].type == MOUSE_RECT_EOL) != (i + 1 == entries))
        throw PROTOCOL_ERROR("a mouse-area list's end entry is not its last");
    }
    gauge->mouse_rects = list;
  }
  return gauge;
}

}  // namespace

const char* RECORD_STORE::text(const std::string& value) {
  // The extra char, zeroed by make, terminates the string.
  char* copy = make<char>(value.size() + 1);
  std::copy(value.begin(), value.end(), copy);
  return copy;
}

void gauge_records_write(WIRE_WRITER& w, const GAUGEHDR& gauge, size_t index) {
  // The walk reads module memory and may crash or hang; the runner's last words report this step
  // and gauge index from the activity.
  module_activity_set(MODULE_STEP::WALKING, static_cast<int32_t>(index));
  gauge_write(w, gauge);
  module_activity_idle();
}

GAUGEHDR* gauge_records_read(WIRE_READER& r, RECORD_STORE& store, std::string& element_fault,
                             std::string& mouse_fault) {
  return gauge_read(r, store, element_fault, mouse_fault);
}

// A lower bound, not a typical size: a gauge that gauge_read accepts also carries a fault text or
// at least one element, and neither is counted.
size_t gauge_records_min_size() { return GAUGE_MIN_SIZE; }
