/*
 * Drives a module through its data, resources, routines, value callbacks and mouse functions, and
 * writes what it finds to the suite's trace, one line per fact or call, so that two builds can be
 * compared by their text. Pointers appear as set, null, shared or a name, since addresses differ
 * between builds. The sections share the one conformance host, which must have the module
 * installed before them: it names the elements, answers the lookups and hands back the calls made.
 * A section that changes answers or token values sets them back at its end, and drops calls left
 * from earlier before it measures its own.
 */
#include "conformance/conformance_suite.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "conformance/conformance_host.h"
#include "host/core/module_resources.h"
#include "model/token_names.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

std::string yes_no(bool v) { return v ? "yes" : "no"; }
std::string set_or_null(const void* p) { return p ? "set" : "null"; }
std::string i32(int32_t v) { return std::to_string(v); }

// The bounds every callback tests against, each with its neighbours just
// inside and outside, and the values no token should hold but may.
std::vector<double> token_doubles() {
  // The fractions over 256 are written as divisions to keep them exact where they can be: 22.0 /
  // 256 is 0.0859375 with no rounding, so its neighbours are one step off the true bound.
  const double bounds[] = {0,      1,     -1,      2,     3,     28.1,  31.5,   27.5,   32,
                           0.769,  2000,  -2000,   2600,  2601,  -3000, 900,    -900,   0.0625,
                           43,     -43,   50,      75,    80,    -3,    25,     360,    -360,
                           359.5,  361,   999,     1000,  10000, 99999, 100000, 12345.9, -250.7,
                           -1.5,   0.99,  10005,   -99,   1.7,   -5,    0.5,    22.0 / 256, -40.0 / 256,
                           -0.4 / 256, 5, -0.5,   -0.3,  127,   -128,  546,    -546};
  std::vector<double> values;
  for (double b : bounds) {
    // Each bound gives three values: 1 becomes 1, 1.0000000000000002 and 0.9999999999999999. A
    // callback that tests with < where another build tests with <= differs on the bound itself,
    // and a slightly different constant shows on a neighbour.
    values.push_back(b);
    values.push_back(std::nextafter(b, INF));
    values.push_back(std::nextafter(b, -INF));
  }
  // NaN of both signs, infinities, negative zero, the smallest subnormal and normal numbers, and
  // values on both sides of the 32-bit and 64-bit integer limits, where a careless conversion to
  // an integer has no defined result. With the 53 bounds taken three times, these 24 make 183
  // values.
  const double hostile[] = {NaN,           -NaN,          INF,           -INF,         1e300,
                            -1e300,        -0.0,          5e-324,        -5e-324,      2.2250738585072014e-308,
                            2147483647.0,  2147483648.0,  2147483649.0,  -2147483648.0, -2147483649.0,
                            4294967296.0,  9.2233720368547758e18, 9.3e18, -9.2233720368547758e18,
                            -9.3e18,       1.8446744073709552e19, 1.7976931348623157e308, 0.1, 1e-300};
  values.insert(values.end(), std::begin(hostile), std::end(hostile));
  return values;
}

// Enumerated tokens are read as integers, some through their low 16 bits.
const int32_t TOKEN_INTEGERS[] = {0,     1,     2,          3,       4,       -1,     -2,    7,
                                  65535, 65536, 65537,      65538,   131073,  -65535, -65536,
                                  INT_MAX, INT_MIN, 0x7FFF0002, INT_MIN + 1};

// Names shared records by the first element that points at them, so a
// shared failure list or calibration table shows as one object.
struct SHARED_NAMES {
  std::map<const void*, std::string> names;
  // The first owner to bring an address is kept: a table first met at Gauge#2 prints new@Gauge#2
  // there and same@Gauge#2 at each later element. The text therefore depends on the order of the
  // walk, which must not change between the runs compared.
  std::string name(const void* p, const std::string& owner) {
    if (!p) return "null";
    auto [it, added] = names.emplace(p, owner);
    return (added ? "new@" : "same@") + it->second;
  }
};

std::string module_var_text(const MODULE_VAR& v) {
  // Compares the whole record with one that holds nothing but the token, so a single byte set
  // elsewhere, the value included, shows as host-fields-set.
  MODULE_VAR zero = {};
  zero.token = v.token;
  bool rest_zero = std::memcmp(&zero, &v, sizeof v) == 0;
  return "token=" + hex_u64(v.token) + (rest_zero ? "" : "(host-fields-set)");
}

std::string failures_text(const FAILURE_RECORD* f) {
  if (!f) return "";
  std::string out;
  // A zero key ends the list. A list with no entries gives "end" and a missing one gives nothing,
  // so the two stay apart in the trace.
  for (; f->key; ++f) out += hex_u64(f->key) + ":" + hex_u64(f->action) + (f->reserved ? "(reserved-set)" : "") + ",";
  return out + "end";
}

std::string calibration_text(const NONLINEARITY* c, uint32_t count) {
  std::string out;
  // The pointer is tested with the count, so a null table with a nonzero count gives empty text;
  // the caller prints the count itself beside it.
  for (uint32_t i = 0; c && i < count; ++i)
    out += "(" + i32(c[i].point.x) + "," + i32(c[i].point.y) + ")=" + hex_double(c[i].value) + "/" +
           hex_double(c[i].degrees) + ";";
  return out;
}

// By address: the host's fields sit at 4-byte offsets of packed records.
bool all_zero(const void* fields, size_t size) {
  const auto* b = static_cast<const uint8_t*>(fields);
  for (size_t i = 0; i < size; ++i)
    if (b[i]) return false;
  return true;
}

// Writes two lines for an element: the header that all kinds share, then the fields of its own
// kind. The names come from the conformance host, so an element it was not given at install prints
// as unknown-element.
void dump_element(SUITE& suite, SHARED_NAMES& shared, GAUGEHDR* gauge, ELEMENT_HEADER* e) {
  std::string name = conformance_host().element_name(e);
  int next_count = 0;
  if (e->next)
    for (ELEMENT_HEADER* const* n = e->next; *n; ++n) ++next_count;
  std::string next_names;
  if (e->next)
    for (ELEMENT_HEADER* const* n = e->next; *n; ++n) next_names += conformance_host().element_name(*n) + ",";
  suite.trace.line("element " + name + " kind=" + hex_u64(e->kind) + " bitmap=" + i32(e->bitmap_id) +
                   " position=" + i32(e->position.x) + "," + i32(e->position.y) + " previous_position=" +
                   i32(e->previous_position.x) + "," + i32(e->previous_position.y) + " offset=" +
                   i32(e->offset.x) + "," + i32(e->offset.y) + " gauge=" +
                   (e->gauge == gauge ? "own" : set_or_null(e->gauge)) + " previous=" + set_or_null(e->previous) +
                   " next=" + (e->next ? std::to_string(next_count) + ":" + next_names : "null") +
                   " failures=" + shared.name(e->failures, name) + ":" + failures_text(e->failures) +
                   " flags=" + hex_u64(e->image_flags) + " special=" + hex_u64(e->special_flags) +
                   " reserved=" + hex_u64(e->reserved));
  std::string p;
  // The kind decides which record the header belongs to, and each cast below relies on it. A kind
  // not listed is written as unknown-kind and nothing past the header is read.
  switch (e->kind) {
    case ELEMENT_TYPE_STATIC_IMAGE: {
      auto* s = reinterpret_cast<ELEMENT_STATIC_IMAGE*>(e);
      // host=yes means that the host's part of the record is still all zero bytes, not that a host
      // is there.
      p = "image=" + set_or_null(s->image) + " hdc=" + set_or_null(s->hdc) + " host=" + yes_no(all_zero(&s->host, sizeof s->host));
      break;
    }
    case ELEMENT_TYPE_NEEDLE: {
      auto* n = reinterpret_cast<ELEMENT_NEEDLE*>(e);
      p = module_var_text(n->source) + " calibration=" + shared.name(n->calibration, name) + ":" +
          std::to_string(n->calibration_points) + ":" + calibration_text(n->calibration, n->calibration_points) +
          " max_degrees=" + i32(n->max_degrees_per_tick) + " callback=" + set_or_null(reinterpret_cast<void*>(n->callback)) +
          " angle=" + hex_double(n->angle);
      break;
    }
    case ELEMENT_TYPE_STRING: {
      auto* s = reinterpret_cast<ELEMENT_STRING*>(e);
      // The face is written as text and again as bytes of the whole array, so that a difference
      // after the terminator can show too.
      p = "sources=" + module_var_text(s->source[0]) + "," + module_var_text(s->source[1]) + "," +
          module_var_text(s->source[2]) + " box=" + i32(s->box_width) + "x" + i32(s->box_height) +
          " colours=" + hex_u64(s->foreground) + "," + hex_u64(s->background) + "," + hex_u64(s->highlight) +
          " font=" + quoted(s->font_face, sizeof s->font_face) + " face_bytes=" +
          hex_bytes(s->font_face, sizeof s->font_face) + " weight=" + hex_u64(s->font_weight) + " charset=" +
          hex_u64(s->charset) + " draw_text=" + hex_u64(s->draw_text_flags) + " characters=" +
          hex_u64(s->characters) + " callback=" + set_or_null(reinterpret_cast<void*>(s->callback)) +
          " text=" + set_or_null(s->text);
      break;
    }
    case ELEMENT_TYPE_SLIDER: {
      auto* s = reinterpret_cast<ELEMENT_SLIDER*>(e);
      p = "x=" + module_var_text(s->source_x) + "*" + hex_double(s->scale_x) + " y=" + module_var_text(s->source_y) +
          "*" + hex_double(s->scale_y) + " callbacks=" + set_or_null(reinterpret_cast<void*>(s->callback_x)) + "," +
          set_or_null(reinterpret_cast<void*>(s->callback_y));
      break;
    }
    case ELEMENT_TYPE_ICON: {
      auto* i = reinterpret_cast<ELEMENT_ICON*>(e);
      p = module_var_text(i->source) + " switch=" + hex_u64(i->switch_type) + " scale=" + hex_double(i->scale) +
          " offset=" + i32(i->offset) + " frames=" + hex_u64(i->frames) +
          " callback=" + set_or_null(reinterpret_cast<void*>(i->callback));
      break;
    }
    case ELEMENT_TYPE_MOVING_IMAGE: {
      auto* m = reinterpret_cast<ELEMENT_MOVING_IMAGE*>(e);
      p = "x=" + module_var_text(m->source_x) + ":" + hex_double(m->min_x) + ".." + hex_double(m->max_x) +
          " y=" + module_var_text(m->source_y) + ":" + hex_double(m->min_y) + ".." + hex_double(m->max_y) +
          " callbacks=" + set_or_null(reinterpret_cast<void*>(m->callback_x)) + "," +
          set_or_null(reinterpret_cast<void*>(m->callback_y));
      break;
    }
    case ELEMENT_TYPE_SPRITE: {
      auto* s = reinterpret_cast<ELEMENT_SPRITE*>(e);
      p = "x=" + module_var_text(s->source_x) + "*" + hex_double(s->scale_x) + " y=" + module_var_text(s->source_y) +
          "*" + hex_double(s->scale_y) + " rotation=" + module_var_text(s->source_rotation) + "*" +
          hex_double(s->scale_rotation) + " texture_scale=" + hex_float(s->texture_scale_x) + "," +
          hex_float(s->texture_scale_y) + " callbacks=" + set_or_null(reinterpret_cast<void*>(s->callback_x)) + "," +
          set_or_null(reinterpret_cast<void*>(s->callback_y)) + "," +
          set_or_null(reinterpret_cast<void*>(s->callback_rotation));
      break;
    }
    default: p = "unknown-kind"; break;
  }
  suite.trace.line("element " + name + " " + p);
}

void dump_mouse_rects(SUITE& suite, GAUGEHDR* gauge) {
  const MOUSERECT* r = gauge->mouse_rects;
  // A gauge without mouse regions writes nothing, because the null test fails at once. Otherwise
  // the end record is written too, before the break, and a list without one stops after 66
  // records, at i = 65.
  for (int i = 0; r; ++i, ++r) {
    std::string action;
    // The type tells which member of the action union is in use. For a user region it is the
    // tooltip's text, api_data is its argument array and event_id the number of arguments, of
    // which at most 16 are read; other types have a function there.
    if (r->type == MOUSE_RECT_USER) {
      action = "text=" + quoted(r->action.tooltip_text);
      auto* args = static_cast<const TOOLTIP_ARG*>(r->api_data);
      for (uint32_t k = 0; args && k < r->event_id && k < 16; ++k)
        action += " arg" + std::to_string(k) + "=" + module_var_text(args[k].source) + ",number=" +
                  set_or_null(reinterpret_cast<void*>(args[k].number)) +
                  ",text=" + set_or_null(reinterpret_cast<void*>(args[k].text));
    } else {
      action = "function=" + set_or_null(reinterpret_cast<void*>(r->action.function)) +
               " api=" + set_or_null(r->api_data);
    }
    suite.trace.line("mouse " + std::string(gauge->name) + "[" + std::to_string(i) + "] type=" + i32(r->type) +
                     " box=" + i32(r->x) + "," + i32(r->y) + "," + i32(r->width) + "," + i32(r->height) +
                     " cursor=" + i32(r->cursor) + " help=" + hex_u64(r->help_id) + " flags=" +
                     hex_u64(r->mouse_flags) + " event=" + hex_u64(r->event_id) + " " + action);
    if (r->type == MOUSE_RECT_EOL || i > 64) break;
  }
}

}  // namespace

// Finds a gauge by its exact name, case included, and returns null when the table has none.
GAUGEHDR* SUITE::gauge(const char* name) const {
  for (GAUGEHDR* const* g = linkage->gauges; *g; ++g)
    if (std::strcmp((*g)->name, name) == 0) return *g;
  return nullptr;
}

void suite_module_data(SUITE& suite) {
  TRACE& t = suite.trace;
  IMPORT_TABLE* it = suite.import_table;
  t.line("import entry0 id=" + hex_u64(it->service.id) + " panels=" + set_or_null(it->service.panels));
  t.line("import entry1 id=" + hex_u64(it->end.id) + " pointer=" + set_or_null(it->end.pointer));
  GAUGESLINKAGE* l = suite.linkage;
  t.line("linkage module_id=" + hex_u64(l->module_id) + " init=" + set_or_null(reinterpret_cast<void*>(l->module_init)) +
         " deinit=" + set_or_null(reinterpret_cast<void*>(l->module_deinit)) + " flags=" + hex_u64(l->flags) +
         " priority=" + hex_u64(l->priority) + " version=" + hex_u64(l->version));
  int count = 0;
  // Stopping one short of the table's size keeps gauges[count] readable on the line after the
  // loop. There "then=null" says that the list ended at its terminator, and "then=set" that it
  // filled the table.
  for (; count + 1 < GAUGE_TABLE_MAX && l->gauges[count]; ++count)
    t.line("linkage gauge[" + std::to_string(count) + "]=" + quoted(l->gauges[count]->name));
  t.line("linkage gauges=" + std::to_string(count) + " then=" + set_or_null(l->gauges[count]));

  GAUGEHDR* first = l->gauges[0];
  // One name table for all gauges, so a record shared between two gauges shows as well as one
  // shared within a gauge.
  SHARED_NAMES shared;
  for (GAUGEHDR* const* g = l->gauges; *g; ++g) {
    GAUGEHDR* h = *g;
    // Compares each routine with the first gauge's. The first gauge therefore reads "shared"
    // throughout, and so do two nulls; "own" means a routine that differs from the first gauge's.
    auto same = [&](auto a, auto b) { return a == b ? std::string("shared") : std::string(a ? "own" : "null"); };
    t.line("gauge " + std::string(h->name) + " version=" + hex_u64(h->version) + " elements=" +
           set_or_null(h->elements) + " routines=" + same(h->query, first->query) + "," +
           same(h->install, first->install) + "," + same(h->initialize, first->initialize) + "," +
           same(h->update, first->update) + "," + same(h->generate, first->generate) + "," +
           same(h->draw, first->draw) + "," + same(h->kill, first->kill) + " reserved=" +
           set_or_null(h->reserved1) + "," + set_or_null(h->reserved2) + "," + set_or_null(h->reserved3) + "," +
           set_or_null(h->reserved4) + " size=" + hex_u64(h->default_width) + "x" + hex_u64(h->default_height) +
           " adjust=" + hex_float(h->x_adjust) + "," + hex_float(h->y_adjust) + " position=" + i32(h->position.x) +
           "," + i32(h->position.y) + " mouse=" + set_or_null(h->mouse_rects) + " callback=" +
           set_or_null(reinterpret_cast<void*>(h->callback)) + " user=" + hex_u64(h->user_data) +
           " host=" + yes_no(all_zero(&h->host, sizeof h->host)));
    for (ELEMENT_HEADER* e : gauge_elements(h)) dump_element(suite, shared, h, e);
    dump_mouse_rects(suite, h);
  }
}

namespace {

uint64_t fnv1a(const void* data, size_t size) {
  // The 64-bit FNV-1a hash: each byte is mixed in by xor before the multiplication, which wraps
  // modulo 2 to the 64. Empty data gives the starting constant. It stands in the trace for data
  // too long to print.
  uint64_t h = 0xcbf29ce484222325ull;
  const auto* b = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) {
    h ^= b[i];
    h *= 0x100000001b3ull;
  }
  return h;
}

}  // namespace

void suite_module_resources(SUITE& suite) {
  TRACE& t = suite.trace;
  // Failures are caught at two levels: a bitmap that can't be decoded costs only its own pixel
  // text, while an error elsewhere ends the section with UNREADABLE, after the lines already
  // written.
  try {
    MODULE_RESOURCES resources(suite.module);
    std::vector<int32_t> ids = resources.bitmap_ids();
    t.line("resources bitmaps=" + std::to_string(ids.size()));
    for (int32_t id : ids) {
      auto dib = resources.bitmap_dib(id);
      std::string line = "resources bitmap " + i32(id);
      // The raw bytes are hashed apart from the decoded pixels below, so the trace tells a
      // difference in the stored bitmap from one in its decoding. With no raw bytes this part is
      // left out.
      if (dib) line += " bytes=" + std::to_string(dib->size()) + " dib=" + hex_u64(fnv1a(dib->data(), dib->size()));
      try {
        if (auto bitmap = resources.bitmap(id))
          line += " " + i32(bitmap->width) + "x" + i32(bitmap->height) + " pixels=" +
                  hex_u64(fnv1a(bitmap->pixels.data(), bitmap->pixels.size() * sizeof(uint32_t)));
      } catch (const MODULE_ERROR&) {
        // What the line holds so far is kept, so a malformed bitmap still shows its id and its raw
        // hash.
        line += " MALFORMED";
      }
      t.line(line);
    }
    auto block = resources.version_block();
    t.line("resources version block=" + (block ? hex_u64(fnv1a(block->data(), block->size())) : std::string("none")));
    for (const char* key : {"FileVersion", "ProductVersion", "CompanyName", "FileDescription", "ProductName"}) {
      auto text = resources.version_string(key);
      t.line(std::string("resources version ") + key + "=" + (text ? quoted(text->c_str()) : std::string("none")));
    }
  } catch (const MODULE_ERROR&) {
    // The message names the file, which differs between builds.
    t.line("resources UNREADABLE");
  }
}

void suite_gauge_routines(SUITE& suite) {
  CONFORMANCE_HOST& host = conformance_host();
  // Drops the calls recorded before this section, which would otherwise be joined to the first
  // query's line.
  host.take_calls();
  // The middle handle fits in 32 bits, so it prints alike in builds of both pointer sizes. The
  // handles are only passed on to install, as marks to find again in the recorded call.
  const uintptr_t handles[] = {0, 0x12345678, static_cast<uintptr_t>(-1)};
  const uint32_t phases[] = {0, 1, 0xFFFFFFFF};
  for (GAUGEHDR* const* g = suite.linkage->gauges; *g; ++g) {
    GAUGEHDR* h = *g;
    std::string name = h->name;
    // The routines run in the order of a gauge's life, from query to kill, and the calls are taken
    // after each one, so a line holds what that routine alone asked of the host.
    h->query();
    suite.trace.line("routine " + name + " query " + host.take_calls());
    for (uintptr_t handle : handles) {
      h->install(reinterpret_cast<void*>(handle));
      // The handle is pointer-sized: all ones reads the same in every build.
      std::string shown = handle == static_cast<uintptr_t>(-1) ? std::string("all-ones") : hex_u64(handle);
      suite.trace.line("routine " + name + " install(" + shown + ") " + host.take_calls());
    }
    h->initialize();
    suite.trace.line("routine " + name + " initialize " + host.take_calls());
    h->update();
    suite.trace.line("routine " + name + " update " + host.take_calls());
    for (uint32_t phase : phases) {
      h->generate(phase);
      suite.trace.line("routine " + name + " generate(" + hex_u64(phase) + ") " + host.take_calls());
    }
    h->draw();
    suite.trace.line("routine " + name + " draw " + host.take_calls());
    h->kill();
    suite.trace.line("routine " + name + " kill " + host.take_calls());
  }
  // The module's own start and end routines run once, after the gauges have been through theirs.
  suite.linkage->module_init();
  suite.trace.line("routine module_init " + host.take_calls());
  suite.linkage->module_deinit();
  suite.trace.line("routine module_deinit " + host.take_calls());
}

namespace {

// One call of a callback with its token set as the host sets it.
template <typename ELEMENT, typename CALLBACK>
void run_axis(SUITE& suite, ELEMENT* e, const std::string& axis, MODULE_VAR& source, CALLBACK callback) {
  if (!callback) return;
  CONFORMANCE_HOST& host = conformance_host();
  std::string name = host.element_name(e) + "." + axis;
  host.take_calls();
  for (double v : token_doubles()) {
    module_var_set_number(source, v);
    // The callback runs in a statement of its own: inside the long expression below, take_calls
    // could be evaluated before it and miss its calls.
    double r = callback(e);
    suite.trace.line("callback " + name + " " + hex_double(v) + " -> " + hex_double(r) + " " + host.take_calls());
  }
  // Integers are tried only where the token is enumerated. They test the cut to 16 bits: 65537 and
  // 131073 both have 1 in their low half, and 65535 has all ones, which is -1 if read as signed.
  if (token_is_enumerated(source.token))
    for (int32_t v : TOKEN_INTEGERS) {
      module_var_set_integer(source, v);
      double r = callback(e);
      suite.trace.line("callback " + name + " int " + i32(v) + " -> " + hex_double(r) + " " + host.take_calls());
    }
  // Leaves the value as zero bytes, as a fresh record has it, so later callbacks and lookups don't
  // start from the last value tried here.
  module_var_set_number(source, 0);
}

// Tries each value in the first source with each unit in the second: 8 units by 183 values, 1464
// calls for one string element. The third source is left alone.
void run_string(SUITE& suite, ELEMENT_STRING* s) {
  if (!s->callback) return;
  CONFORMANCE_HOST& host = conformance_host();
  std::string name = host.element_name(s);
  const double units[] = {0, -0.0, 1, 2, -1, NaN, INF, 5e-324};
  char buffer[64];
  host.take_calls();
  for (double unit : units)
    for (double v : token_doubles()) {
      // Refilled before each call, so the text of the last call can't pass for this one's and the
      // # signs show which bytes the callback left untouched. The zero in the last byte keeps the
      // buffer terminated even if the callback writes nothing.
      std::memset(buffer, '#', sizeof buffer);
      buffer[sizeof buffer - 1] = '\0';
      s->text = buffer;
      module_var_set_number(s->source[0], v);
      module_var_set_number(s->source[1], unit);
      double r = s->callback(s);
      suite.trace.line("callback " + name + ".text " + hex_double(v) + "," + hex_double(unit) + " -> " +
                       hex_double(r) + " text=" + quoted(buffer, sizeof buffer) + " " + host.take_calls());
    }
  // The buffer ends with this function, so the element must not keep a pointer to it.
  s->text = nullptr;
  module_var_set_number(s->source[0], 0);
  module_var_set_number(s->source[1], 0);
}

}  // namespace

void suite_value_callbacks(SUITE& suite) {
  CONFORMANCE_HOST& host = conformance_host();
  // With no answers set, a callback that looks up further tokens gets 0 for them during this first
  // pass, and its result depends on its own source alone.
  host.tokens_answer({});
  for (GAUGEHDR* const* g = suite.linkage->gauges; *g; ++g)
    for (ELEMENT_HEADER* e : gauge_elements(*g)) {
      // Each kind names its axes, and the axis becomes part of the trace's callback name, as in
      // Gauge#2.rotation. Kinds without a value callback fall through to the default.
      switch (e->kind) {
        case ELEMENT_TYPE_NEEDLE: {
          auto* n = reinterpret_cast<ELEMENT_NEEDLE*>(e);
          run_axis(suite, n, "value", n->source, n->callback);
          break;
        }
        case ELEMENT_TYPE_STRING: run_string(suite, reinterpret_cast<ELEMENT_STRING*>(e)); break;
        case ELEMENT_TYPE_SLIDER: {
          auto* s = reinterpret_cast<ELEMENT_SLIDER*>(e);
          run_axis(suite, s, "x", s->source_x, s->callback_x);
          run_axis(suite, s, "y", s->source_y, s->callback_y);
          break;
        }
        case ELEMENT_TYPE_ICON: {
          auto* i = reinterpret_cast<ELEMENT_ICON*>(e);
          run_axis(suite, i, "frame", i->source, i->callback);
          break;
        }
        case ELEMENT_TYPE_MOVING_IMAGE: {
          auto* m = reinterpret_cast<ELEMENT_MOVING_IMAGE*>(e);
          run_axis(suite, m, "x", m->source_x, m->callback_x);
          run_axis(suite, m, "y", m->source_y, m->callback_y);
          break;
        }
        case ELEMENT_TYPE_SPRITE: {
          auto* s = reinterpret_cast<ELEMENT_SPRITE*>(e);
          run_axis(suite, s, "x", s->source_x, s->callback_x);
          run_axis(suite, s, "y", s->source_y, s->callback_y);
          run_axis(suite, s, "rotation", s->source_rotation, s->callback_rotation);
          break;
        }
        default: break;
      }
    }

  // Callbacks that look tokens up themselves: every icon, over the host's
  // answers for those tokens. Token 43 is enumerated, 44 and 848 are not.
  const double flags[] = {0, -0.0, 1, -1, NaN, INF, 1e-300, 5e-324};
  for (GAUGEHDR* const* g = suite.linkage->gauges; *g; ++g)
    for (ELEMENT_HEADER* e : gauge_elements(*g)) {
      // By now run_axis has set the icon's own source to zero, so what varies below is the
      // looked-up tokens only: 19 integers and 5 odd doubles for each of the 8 flags, 192 calls
      // for an icon.
      if (e->kind != ELEMENT_TYPE_ICON) continue;
      auto* icon = reinterpret_cast<ELEMENT_ICON*>(e);
      if (!icon->callback) continue;
      std::string name = host.element_name(e);
      host.take_calls();
      for (double f : flags) {
        for (int32_t n : TOKEN_INTEGERS) {
          // Tokens 43 and 44 get the same number, so the trace shows whether the enumerated and
          // the plain token lead to the same frame when they agree.
          host.tokens_answer({{848, f}, {44, static_cast<double>(n)}, {43, static_cast<double>(n)}});
          double r = icon->callback(icon);
          suite.trace.line("lookup " + name + " 848=" + hex_double(f) + " 43=" + i32(n) + " 44=" +
                           hex_double(static_cast<double>(n)) + " -> " + hex_double(r) + " " + host.take_calls());
        }
        // Token 43 stays at 1 while 44 takes values that no integer could give it, so a change
        // between these lines comes from 44 or from the flag.
        for (double v : {NaN, -0.0, 5e-324, -1e300, INF}) {
          host.tokens_answer({{848, f}, {44, v}, {43, 1}});
          double r = icon->callback(icon);
          suite.trace.line("lookup " + name + " 848=" + hex_double(f) + " 43=1 44=" + hex_double(v) + " -> " +
                           hex_double(r) + " " + host.take_calls());
        }
      }
    }
  host.tokens_answer({});
}

// Calls the regions' functions with each mix of flags, click position, toggle result and value of
// token 307: 4 by 5 by 5 by 19, or 1900 calls for a region. The positions are not fitted to the
// region's box, so a function is also called with points outside it and at the integer limits.
void suite_mouse_functions(SUITE& suite) {
  CONFORMANCE_HOST& host = conformance_host();
  const uint32_t mouse_flags[] = {MOUSE_LEFTSINGLE, MOUSE_LEFTSINGLE | MOUSE_REPEAT, 0, 0xFFFFFFFF};
  const int32_t results[] = {0, 1, -1, INT_MIN, INT_MAX};
  const PIXPOINT clicks[] = {{0, 0}, {150, 100}, {20, 46}, {-1, -1}, {INT_MAX, INT_MIN}};
  host.take_calls();
  for (GAUGEHDR* const* g = suite.linkage->gauges; *g; ++g) {
    GAUGEHDR* gauge = *g;
    if (std::strcmp(gauge->name, "FlightMap") == 0) continue;  // its own section
    int index = 0;
    for (const MOUSERECT* r = gauge->mouse_rects; r->type != MOUSE_RECT_EOL; ++r, ++index) {
      // Only child regions with a function are called. The index counts the skipped ones too, so a
      // name here matches the same region's number in the module data section.
      if (r->type != MOUSE_RECT_CHILD || !r->action.function) continue;
      std::string name = std::string(gauge->name) + "[" + std::to_string(index) + "]";
      for (uint32_t flags : mouse_flags)
        for (const PIXPOINT& at : clicks)
          for (int32_t result : results)
            for (int32_t position : TOKEN_INTEGERS) {
              // This is what the host returns when the function toggles a panel window, so the
              // lines show whether the function's own result follows it.
              host.toggle_result = result;
              host.tokens_answer({{307, static_cast<double>(position)}});
              // The click is built afresh for each call, since the function gets a pointer through
              // which it could change it.
              MOUSE_CLICK click = {at.x, at.y, gauge};
              int32_t r2 = r->action.function(&click, flags);
              suite.trace.line("mouse_call " + name + " flags=" + hex_u64(flags) + " at=" + i32(at.x) + "," +
                               i32(at.y) + " toggle=" + i32(result) + " 307=" + i32(position) + " -> " + i32(r2) +
                               " " + host.take_calls());
            }
    }
  }
  // Back to the host's starting answers, which the sections that follow share.
  host.toggle_result = 1;
  host.tokens_answer({});
}
