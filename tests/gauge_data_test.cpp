// The twelve gauges as the host walks them: trees, lists and bitmaps.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/core/needle_calibration.h"
#include "model/bitmap_catalogue.h"
#include "tests/support/element_callbacks.h"
#include "tests/support/recording_host.h"

namespace {

// Compares the module's constant gauge data with tables written out by hand and checks the rules
// that hold for its lists. Two helpers flatten the gauge list and each element tree into vectors,
// and the tests walk these or pick single elements by gauge name and index. The trees are checked
// first for order and header fields, then for the fields of each kind, the failure and calibration
// lists, the bitmap ids and the mouse areas. Index 0 is the gauge's face, with the elements drawn
// over it following. The tests only read the data, so they can run in any order.
std::vector<ELEMENT_HEADER*> elements_of(GAUGEHDR* gauge) {
  std::vector<ELEMENT_HEADER*> order;
  element_tree_each(*gauge->elements, [&](ELEMENT_HEADER* e) { order.push_back(e); });
  return order;
}

// The linkage's gauge array ends with a null pointer. Its order is kept, and the element table
// below depends on it.
std::vector<GAUGEHDR*> all_gauges() {
  std::vector<GAUGEHDR*> gauges;
  for (GAUGEHDR* const* g = tiveron_module().linkage()->gauges; *g; ++g) gauges.push_back(*g);
  return gauges;
}

// The draw order of every element, with the header fields the data sets.
struct ELEMENT_ROW {
  const char* gauge;
  uint32_t kind;
  // The id of the first bitmap; the text element has none and carries -1.
  int32_t bitmap;
  PIXPOINT position;
  PIXPOINT offset;
  // The whole flag word as loaded, compared exactly, so an extra bit fails as well as a missing
  // one.
  uint32_t flags;
};

// Rows run in the order of the linkage's gauge array and, within a gauge, in draw order. They are
// matched by position, so adding or moving an element means adding or moving its row at the same
// place. Two rows may name one bitmap: both needles of vor1 use 9985, and the fuel selector's face
// and icon both start at 8448.
const ELEMENT_ROW ELEMENT_ROWS[] = {
    {"Attitude", ELEMENT_TYPE_STATIC_IMAGE, 4096, {0, 0}, {0, 0}, 0x1},
    {"Attitude", ELEMENT_TYPE_SPRITE, 4352, {55, 53}, {137, 134}, 0x81},
    {"Attitude", ELEMENT_TYPE_SPRITE, 4608, {16, 13}, {137, 134}, 0x81},
    {"Control_Surfaces", ELEMENT_TYPE_STATIC_IMAGE, 4864, {0, 0}, {0, 0}, 0x1},
    {"Control_Surfaces", ELEMENT_TYPE_SLIDER, 5120, {20, 44}, {0, 0}, 0x3},
    {"Control_Surfaces", ELEMENT_TYPE_SLIDER, 5376, {95, 6}, {0, 0}, 0x3},
    {"Control_Surfaces", ELEMENT_TYPE_SLIDER, 5632, {98, 46}, {0, 0}, 0x3},
    {"Control_Surfaces", ELEMENT_TYPE_SLIDER, 5888, {94, 83}, {0, 0}, 0x3},
    {"Fuel", ELEMENT_TYPE_STATIC_IMAGE, 6144, {9, 0}, {0, 0}, 0x1},
    {"Fuel", ELEMENT_TYPE_NEEDLE, 8192, {150, 150}, {6, 12}, 0x83},
    {"Fuel_Selector", ELEMENT_TYPE_STATIC_IMAGE, 8448, {0, 0}, {0, 0}, 0x11},
    {"Fuel_Selector", ELEMENT_TYPE_ICON, 8448, {0, 0}, {0, 0}, 0x3},
    {"Temperature", ELEMENT_TYPE_STATIC_IMAGE, 8704, {0, 0}, {0, 0}, 0x1},
    {"Temperature", ELEMENT_TYPE_STRING, -1, {28, 9}, {0, 0}, 0x7},
    {"Temperature", ELEMENT_TYPE_ICON, 8960, {99, 9}, {0, 0}, 0x0},
    {"Whiskey", ELEMENT_TYPE_STATIC_IMAGE, 9216, {0, 0}, {0, 0}, 0x1},
    {"Whiskey", ELEMENT_TYPE_MOVING_IMAGE, 9472, {22, 41}, {0, 0}, 0x3},
    {"FlightMap", ELEMENT_TYPE_STATIC_IMAGE, 9728, {0, 0}, {0, 0}, 0x1},
    {"FlightMap", ELEMENT_TYPE_STATIC_IMAGE, 9729, {25, 35}, {0, 0}, 0x26},
    {"Altimetro", ELEMENT_TYPE_STATIC_IMAGE, 304, {0, 0}, {0, 0}, 0x81},
    {"Altimetro", ELEMENT_TYPE_SPRITE, 309, {229, 130}, {154, 156}, 0x81},
    {"Altimetro", ELEMENT_TYPE_NEEDLE, 305, {149, 150}, {17, 16}, 0x3},
    {"Altimetro", ELEMENT_TYPE_NEEDLE, 306, {149, 150}, {15, 12}, 0x3},
    {"Altimetro", ELEMENT_TYPE_NEEDLE, 307, {149, 150}, {50, 7}, 0x3},
    {"VSI", ELEMENT_TYPE_STATIC_IMAGE, 256, {0, 0}, {0, 0}, 0x81},
    {"VSI", ELEMENT_TYPE_NEEDLE, 257, {155, 151}, {62, 10}, 0x3},
    {"turn", ELEMENT_TYPE_STATIC_IMAGE, 337, {0, 0}, {0, 0}, 0x81},
    {"turn", ELEMENT_TYPE_ICON, 339, {218, 119}, {0, 0}, 0x2},
    {"turn", ELEMENT_TYPE_SLIDER, 338, {138, 190}, {0, 0}, 0x83},
    {"turn", ELEMENT_TYPE_NEEDLE, 341, {151, 147}, {97, 37}, 0x83},
    {"vor1", ELEMENT_TYPE_STATIC_IMAGE, 9984, {0, 0}, {0, 0}, 0x4001},
    {"vor1", ELEMENT_TYPE_SPRITE, 9993, {16, 16}, {150, 150}, 0x83},
    {"vor1", ELEMENT_TYPE_ICON, 9987, {136, 197}, {0, 0}, 0x4003},
    {"vor1", ELEMENT_TYPE_ICON, 9991, {190, 124}, {0, 0}, 0x4003},
    {"vor1", ELEMENT_TYPE_NEEDLE, 9985, {147, 50}, {-25, 5}, 0x4003},
    {"vor1", ELEMENT_TYPE_NEEDLE, 9985, {55, 151}, {-10, 6}, 0x4003},
    {"vor2", ELEMENT_TYPE_STATIC_IMAGE, 352, {0, 0}, {0, 0}, 0x4001},
    {"vor2", ELEMENT_TYPE_SPRITE, 360, {18, 16}, {150, 150}, 0x83},
    {"vor2", ELEMENT_TYPE_ICON, 356, {179, 139}, {0, 0}, 0x4003},
    {"vor2", ELEMENT_TYPE_NEEDLE, 354, {149, 50}, {-25, 5}, 0x4003},
    {"vor2", ELEMENT_TYPE_STATIC_IMAGE, 353, {141, 55}, {0, 0}, 0x4001},
};

TEST(GaugeData, ElementTreesInDrawOrder) {
  // One counter runs through all gauges and is not reset, so a missing element puts the rows after
  // it out of step. The first failure reported is then the one to look at.
  size_t row = 0;
  for (GAUGEHDR* gauge : all_gauges()) {
    for (ELEMENT_HEADER* e : elements_of(gauge)) {
      // This must stop the test, because the next statement reads the table at this index.
      ASSERT_LT(row, std::size(ELEMENT_ROWS)) << gauge->name << " has more elements than listed";
      const ELEMENT_ROW& expected = ELEMENT_ROWS[row++];
      // The counter has already moved on, so the number shown is the row's place in the whole
      // table counted from 1, not the element's index within its gauge.
      SCOPED_TRACE(std::string(gauge->name) + " element " + std::to_string(row));
      EXPECT_STREQ(gauge->name, expected.gauge);
      EXPECT_EQ(e->kind, expected.kind);
      EXPECT_EQ(e->bitmap_id, expected.bitmap);
      EXPECT_EQ(e->position.x, expected.position.x);
      EXPECT_EQ(e->position.y, expected.position.y);
      EXPECT_EQ(e->offset.x, expected.offset.x);
      EXPECT_EQ(e->offset.y, expected.offset.y);
      EXPECT_EQ(e->image_flags, expected.flags);
      // Each element points back to the gauge that owns it, so an element copied from another
      // gauge with its old pointer fails here.
      EXPECT_EQ(e->gauge, gauge);
      EXPECT_EQ(e->previous_position.x, 0);
      EXPECT_EQ(e->previous_position.y, 0);
      EXPECT_EQ(e->previous, nullptr);
      EXPECT_EQ(e->special_flags, 0u);
      EXPECT_EQ(e->reserved, 0u);
    }
  }
  // The check inside the loop catches surplus elements; this one catches rows left over when
  // elements are missing.
  EXPECT_EQ(row, std::size(ELEMENT_ROWS));
}

// The parameters each element's kind carries, by name, as numbers: tokens,
// scales, ranges, counts, and 1 or 0 for whether a callback or failure
// list is set. A name the element's kind does not have reads as nothing.
std::optional<double> parameter(const ELEMENT_HEADER* e, const std::string& name) {
  // Pointers become 1 or 0 so that they fit the same numeric table as tokens and scales.
  auto set = [](const void* p) { return p ? 1.0 : 0.0; };
  // The failure list belongs to the common header, so it is answered before the kind is looked at
  // and is available for all kinds.
  if (name == "failures") return set(e->failures);
  // The kind says which larger record the header begins, and each cast below is valid only under
  // its own case. A wrong kind in the data would make the fields be read from the wrong places.
  switch (e->kind) {
    case ELEMENT_TYPE_NEEDLE: {
      auto* n = reinterpret_cast<const ELEMENT_NEEDLE*>(e);
      if (name == "token") return n->source.token;
      if (name == "callback") return set(reinterpret_cast<const void*>(n->callback));
      if (name == "calibration_points") return n->calibration_points;
      if (name == "max_degrees_per_tick") return n->max_degrees_per_tick;
      // Point names are built only up to the element's own count, so asking a three-point needle
      // for \"point 3 x\" gives nothing and does not read past the table.
      for (uint32_t i = 0; i < n->calibration_points; ++i) {
        std::string point = "point " + std::to_string(i);
        if (name == point + " value") return n->calibration[i].value;
        if (name == point + " x") return n->calibration[i].point.x;
        if (name == point + " y") return n->calibration[i].point.y;
      }
      return std::nullopt;
    }
    case ELEMENT_TYPE_SPRITE: {
      auto* s = reinterpret_cast<const ELEMENT_SPRITE*>(e);
      if (name == "token_x") return s->source_x.token;
      if (name == "token_y") return s->source_y.token;
      if (name == "token_rotation") return s->source_rotation.token;
      if (name == "scale_x") return s->scale_x;
      if (name == "scale_y") return s->scale_y;
      if (name == "scale_rotation") return s->scale_rotation;
      if (name == "texture_scale_x") return s->texture_scale_x;
      if (name == "texture_scale_y") return s->texture_scale_y;
      if (name == "callback_x") return set(reinterpret_cast<const void*>(s->callback_x));
      if (name == "callback_y") return set(reinterpret_cast<const void*>(s->callback_y));
      if (name == "callback_rotation") return set(reinterpret_cast<const void*>(s->callback_rotation));
      return std::nullopt;
    }
    case ELEMENT_TYPE_SLIDER: {
      auto* s = reinterpret_cast<const ELEMENT_SLIDER*>(e);
      if (name == "token_x") return s->source_x.token;
      if (name == "token_y") return s->source_y.token;
      if (name == "scale_x") return s->scale_x;
      if (name == "scale_y") return s->scale_y;
      if (name == "callback_x") return set(reinterpret_cast<const void*>(s->callback_x));
      if (name == "callback_y") return set(reinterpret_cast<const void*>(s->callback_y));
      return std::nullopt;
    }
    case ELEMENT_TYPE_ICON: {
      auto* i = reinterpret_cast<const ELEMENT_ICON*>(e);
      if (name == "token") return i->source.token;
      if (name == "switch_type") return i->switch_type;
      if (name == "frames") return i->frames;
      if (name == "callback") return set(reinterpret_cast<const void*>(i->callback));
      return std::nullopt;
    }
    case ELEMENT_TYPE_MOVING_IMAGE: {
      auto* m = reinterpret_cast<const ELEMENT_MOVING_IMAGE*>(e);
      if (name == "token_x") return m->source_x.token;
      if (name == "token_y") return m->source_y.token;
      if (name == "min_x") return m->min_x;
      if (name == "max_x") return m->max_x;
      if (name == "min_y") return m->min_y;
      if (name == "max_y") return m->max_y;
      return std::nullopt;
    }
    case ELEMENT_TYPE_STRING: {
      auto* s = reinterpret_cast<const ELEMENT_STRING*>(e);
      // The text element has three sources, named \"token 0\" to \"token 2\" with a space, unlike
      // the single \"token\" of needles and icons.
      for (int i = 0; i < 3; ++i)
        if (name == "token " + std::to_string(i)) return s->source[i].token;
      if (name == "box_width") return s->box_width;
      if (name == "box_height") return s->box_height;
      // Colours are 24-bit numbers in the table, and a double holds such integers exactly, so
      // comparing them as doubles loses nothing.
      if (name == "foreground") return s->foreground;
      if (name == "background") return s->background;
      if (name == "highlight") return s->highlight;
      if (name == "font_weight") return s->font_weight;
      if (name == "charset") return s->charset;
      if (name == "draw_text_flags") return s->draw_text_flags;
      if (name == "characters") return s->characters;
      return std::nullopt;
    }
    // Static images end up here: apart from the failure list they have no named parameters.
    default:
      return std::nullopt;
  }
}

// One expected number, found by gauge, element index and parameter name. Unlike the element rows,
// these may stand in any order, and a field without a row is simply not checked.
struct PARAMETER_ROW {
  const char* gauge;
  // The index within the gauge's tree, where 0 is the face; the first element drawn over it is 1.
  int element;
  const char* name;
  double value;
};

// The record fields beside the header's: what each element reads and how
// far it turns or slides. The callbacks' values are tested by instrument.
const PARAMETER_ROW PARAMETER_ROWS[] = {
    // Card and ring turn together by token 80; only the card moves with pitch.
    {"Attitude", 1, "token_x", 0},           {"Attitude", 1, "callback_x", 0},
    {"Attitude", 1, "token_y", 78},          {"Attitude", 1, "scale_y", 2},
    {"Attitude", 1, "callback_y", 1},        {"Attitude", 1, "token_rotation", 80},
    {"Attitude", 1, "scale_rotation", -1},   {"Attitude", 1, "callback_rotation", 0},
    {"Attitude", 1, "texture_scale_x", 0.55f},
    {"Attitude", 2, "token_x", 0},           {"Attitude", 2, "callback_x", 0},
    {"Attitude", 2, "token_y", 0},           {"Attitude", 2, "callback_y", 0},
    {"Attitude", 2, "token_rotation", 80},   {"Attitude", 2, "scale_rotation", -1},
    {"Attitude", 2, "callback_rotation", 0}, {"Attitude", 2, "texture_scale_x", 1.05f},
    // Pointers that move on one axis each, with no failure list.
    {"Control_Surfaces", 1, "token_x", 0},   {"Control_Surfaces", 1, "scale_x", 0},
    {"Control_Surfaces", 1, "token_y", 783}, {"Control_Surfaces", 1, "scale_y", -100},
    {"Control_Surfaces", 2, "token_x", 784}, {"Control_Surfaces", 2, "scale_x", 100},
    {"Control_Surfaces", 2, "token_y", 0},   {"Control_Surfaces", 2, "scale_y", 0},
    {"Control_Surfaces", 3, "token_x", 0},   {"Control_Surfaces", 3, "scale_x", 0},
    {"Control_Surfaces", 3, "token_y", 782}, {"Control_Surfaces", 3, "scale_y", -70},
    {"Control_Surfaces", 4, "token_x", 786}, {"Control_Surfaces", 4, "scale_x", 80},
    {"Control_Surfaces", 4, "token_y", 0},   {"Control_Surfaces", 4, "scale_y", 0},
    {"Control_Surfaces", 1, "callback_x", 0}, {"Control_Surfaces", 1, "callback_y", 0},
    {"Control_Surfaces", 2, "callback_x", 0}, {"Control_Surfaces", 2, "callback_y", 0},
    {"Control_Surfaces", 3, "callback_x", 0}, {"Control_Surfaces", 3, "callback_y", 0},
    {"Control_Surfaces", 4, "callback_x", 0}, {"Control_Surfaces", 4, "callback_y", 0},
    {"Control_Surfaces", 1, "failures", 0},  {"Control_Surfaces", 2, "failures", 0},
    {"Control_Surfaces", 3, "failures", 0},  {"Control_Surfaces", 4, "failures", 0},
    {"Fuel", 1, "token", 386},
    {"Fuel_Selector", 1, "switch_type", 3},  {"Fuel_Selector", 1, "frames", 4},
    {"Temperature", 1, "token 0", 350},      {"Temperature", 1, "token 1", 335},
    {"Temperature", 1, "token 2", 0},        {"Temperature", 1, "box_width", 60},
    {"Temperature", 1, "box_height", 29},    {"Temperature", 1, "foreground", 0x0000FF},
    {"Temperature", 1, "background", 0x000000}, {"Temperature", 1, "highlight", 0x5C5C5C},
    {"Temperature", 1, "font_weight", 400},  {"Temperature", 1, "charset", 1},
    {"Temperature", 1, "draw_text_flags", 0x25}, {"Temperature", 1, "characters", 3},
    {"Temperature", 2, "token", 335},        {"Temperature", 2, "frames", 2},
    // The compass strip's y callback stands where there is no token.
    {"Whiskey", 1, "token_y", 0},            {"Whiskey", 1, "min_x", 0},
    {"Whiskey", 1, "max_x", 360},            {"Whiskey", 1, "min_y", 0},
    {"Whiskey", 1, "max_y", 0},
    {"Altimetro", 1, "token_rotation", 76},  {"Altimetro", 1, "scale_rotation", 1},
    {"Altimetro", 1, "callback_x", 0},       {"Altimetro", 1, "callback_y", 0},
    {"Altimetro", 1, "texture_scale_x", 1.1f}, {"Altimetro", 1, "texture_scale_y", 1.1f},
    {"VSI", 1, "token", 65},                 {"VSI", 1, "max_degrees_per_tick", 6},
    {"VSI", 1, "calibration_points", 9},     {"VSI", 1, "point 4 value", 0},
    {"VSI", 1, "point 4 x", 18},
    // The ball's x axis takes token 69 unchanged; its y callback lifts it.
    {"turn", 1, "frames", 2},                {"turn", 1, "token", 279},
    {"turn", 2, "token_x", 69},              {"turn", 2, "scale_x", 0.5625},
    {"turn", 2, "callback_x", 0},            {"turn", 2, "token_y", 69},
    {"turn", 2, "scale_y", 1},               {"turn", 2, "callback_y", 1},
    {"turn", 3, "token", 70},                {"turn", 3, "calibration_points", 5},
    {"vor1", 1, "token_rotation", 854},      {"vor1", 1, "scale_rotation", 1},
    {"vor1", 1, "texture_scale_x", 0.95f},   {"vor1", 1, "texture_scale_y", 0.95f},
    {"vor1", 1, "callback_x", 0},            {"vor1", 1, "callback_y", 0},
    {"vor1", 1, "callback_rotation", 0},
    {"vor1", 4, "token", 849},               {"vor1", 4, "max_degrees_per_tick", 6},
    {"vor1", 5, "token", 850},               {"vor1", 5, "max_degrees_per_tick", 6},
    {"vor2", 1, "token_rotation", 54},       {"vor2", 1, "scale_rotation", 1},
    {"vor2", 1, "texture_scale_x", 0.95f},   {"vor2", 1, "texture_scale_y", 0.95f},
    {"vor2", 1, "callback_x", 0},            {"vor2", 1, "callback_y", 0},
    {"vor2", 1, "callback_rotation", 0},
    {"vor2", 2, "token", 52},
    // The second receiver's needle takes its token raw.
    {"vor2", 3, "token", 50},                {"vor2", 3, "callback", 0},
    {"vor2", 3, "calibration_points", 3},    {"vor2", 3, "point 0 value", 127},
    {"vor2", 3, "point 2 value", -128},      {"vor2", 3, "point 2 x", 78},
};

TEST(GaugeData, ElementParameters) {
  for (const PARAMETER_ROW& row : PARAMETER_ROWS) {
    std::optional<double> value = parameter(gauge_element(row.gauge, row.element), row.name);
    // A misspelt name, or one that belongs to another kind, stops the test here before the empty
    // value is read.
    ASSERT_TRUE(value.has_value()) << row.gauge << " element " << row.element << " has no " << row.name;
    // The comparison is exact. The texture scales are therefore written as floats in the table:
    // 0.55f widened to double differs from 0.55, and a plain 0.55 would not match the stored
    // value.
    EXPECT_EQ(*value, row.value) << row.gauge << " element " << row.element << " " << row.name;
  }
  // The font name is text and cannot go through the numeric lookup, so it is compared on its own.
  EXPECT_STREQ(gauge_element_as<ELEMENT_STRING>("Temperature", 1)->font_face, "Courier New");
}

TEST(GaugeData, NextListsAreNullOrNonEmptyAndTerminated) {
  for (GAUGEHDR* gauge : all_gauges())
    for (ELEMENT_HEADER* e : elements_of(gauge)) {
      // A leaf has no list at all. When there is one, its first entry must name an element, since
      // the end marker alone would be an empty list.
      if (!e->next) continue;
      EXPECT_NE(e->next[0], nullptr) << gauge->name << ": an empty next list instead of NULL";
    }
  // Only these faces have more than one member.
  EXPECT_EQ(gauge_element("Control_Surfaces", 0)->next[4], nullptr);
  // Together with the line above this fixes the count: entries 0 to 3 are the four sliders and
  // entry 4 is the end marker.
  EXPECT_NE(gauge_element("Control_Surfaces", 0)->next[3], nullptr);
  // The temperature face has two members, the text and the icon, so the end marker is at index 2.
  EXPECT_EQ(gauge_element("Temperature", 0)->next[2], nullptr);
}

TEST(GaugeData, FailureListsEndWithKeyZero) {
  for (GAUGEHDR* gauge : all_gauges())
    for (ELEMENT_HEADER* e : elements_of(gauge)) {
      if (!e->failures) continue;
      int entries = 0;
      // Key 0 ends a list, so no real entry may use it; anything after such an entry would be
      // ignored.
      while (e->failures[entries].key != 0) {
        // Actions are numbers up to the no-draw one, so a larger value here would mean a misplaced
        // field or a bad entry.
        EXPECT_LE(e->failures[entries].action, FAIL_ACTION_NO_DRAW);
        EXPECT_EQ(e->failures[entries].reserved, nullptr);
        // The count goes up inside the check, which stops the walk at the eighth entry. Without
        // that limit, a list with no end marker would be read on into whatever data follows it.
        ASSERT_LT(++entries, 8) << gauge->name << ": failure list not terminated";
      }
    }
}

using FAILURES = std::vector<std::pair<uint32_t, uint32_t>>;

// Copies a list into pairs of key and action so that whole lists can be compared at once. The end
// marker is left out, and a null pointer gives an empty result because the loop tests the pointer
// before the key.
FAILURES failures_of(const ELEMENT_HEADER* e) {
  FAILURES list;
  for (const FAILURE_RECORD* f = e->failures; f && f->key; ++f) list.push_back({f->key, f->action});
  return list;
}

// Elements that share a list point at one object; the lists read as the
// instruments react.
TEST(GaugeData, SharedFailureListsAreOneObject) {
  // Each row names the elements that must hold the same pointer and the entries found there. One
  // gauge may have several rows: the face of the turn coordinator and its airplane needle have
  // different lists.
  struct SHARED {
    const char* gauge;
    std::vector<int> elements;
    FAILURES list;
  } shared[] = {
      {"Attitude", {0, 1, 2}, {{8, 0}}},
      {"Altimetro", {1, 2, 3, 4}, {{7, 1}, {3, 1}}},
      {"VSI", {0}, {{19, 1}, {3, 2}}},
      {"turn", {0}, {{18, 0}}},
      {"turn", {3}, {{18, 1}, {20, 2}}},
      {"Whiskey", {1}, {{12, 1}}},
      {"vor1", {2, 3, 4, 5}, {{20, 2}, {21, 2}, {14, 2}}},
      {"vor2", {2, 3}, {{20, 2}, {15, 2}}},
      {"Fuel", {0, 1}, {{20, 2}, {10, 1}}},
      {"Temperature", {1, 2}, {{20, 3}}},
  };
  for (const SHARED& s : shared) {
    SCOPED_TRACE(s.gauge);
    // The first element named serves as the reference for the others, so the choice of the first
    // index does not matter.
    const FAILURE_RECORD* first = gauge_element(s.gauge, s.elements[0])->failures;
    for (int index : s.elements) {
      // Addresses are compared, not contents: two equal copies of a list would fail. A change to
      // one shared list therefore reaches all elements in the row.
      EXPECT_EQ(gauge_element(s.gauge, index)->failures, first) << index;
    }
    // One look at the contents is enough, since the loop has shown that the other elements use the
    // same object.
    EXPECT_EQ(failures_of(gauge_element(s.gauge, s.elements[0])), s.list);
  }
  // These elements react to no failure. Their pointer must be null, not the address of a list that
  // holds only the end marker.
  for (int i : {0, 1}) { EXPECT_EQ(gauge_element("vor1", i)->failures, nullptr); }
  for (int i : {0, 1, 4}) { EXPECT_EQ(gauge_element("vor2", i)->failures, nullptr); }
  EXPECT_EQ(gauge_element("VSI", 1)->failures, nullptr);
}

// The three altimeter hands share one table, so they turn equally for equal numbers and differ
// only in what their callbacks return. Editing a point moves all three hands.
TEST(GaugeData, SharedCalibrationTableIsOneObject) {
  auto* hundreds = gauge_element_as<ELEMENT_NEEDLE>("Altimetro", 4);
  for (int i : {2, 3}) {
    auto* hand = gauge_element_as<ELEMENT_NEEDLE>("Altimetro", i);
    EXPECT_EQ(hand->calibration, hundreds->calibration);
    EXPECT_EQ(hand->calibration_points, 2u);
  }
}

// A real altimeter's hands turn 36 degrees per 100 units, evenly all the
// way round: the table's two points, 0 and 999, must span 999 / 1000 of a
// turn. A point a pixel off changes the span by half a degree.
TEST(GaugeData, AltimeterTableSpansAlmostAFullTurnEvenly) {
  auto* hundreds = gauge_element_as<ELEMENT_NEEDLE>("Altimetro", 4);
  // The table is read at index 1 below and built with a count of 2, so a different number of
  // points must end the test first.
  ASSERT_EQ(hundreds->calibration_points, 2u);
  const NONLINEARITY* table = hundreds->calibration;
  // The calibration points are pixel positions on the face, and their angles are measured around
  // the needle's pivot, which is the element's position.
  PIXPOINT pivot = hundreds->header.position;
  NEEDLE_SCALE scale = needle_scale_build(table, 2, pivot);
  EXPECT_EQ(table[0].value, 0);
  EXPECT_EQ(table[1].value, 999);
  // At 0.36 degrees per unit, 999 units make 359.64 degrees. The tolerance of 0.2 is less than the
  // half degree that a one-pixel error costs.
  EXPECT_NEAR(scale.angles[1] - scale.angles[0], 999 * 0.36, 0.2);
  // Halfway round is 500 × 0.36 = 180 degrees. This tests the interpolation between the two
  // points, which the span alone does not.
  EXPECT_NEAR(needle_scale_angle(scale, 500) - needle_scale_angle(scale, 0), 180, 0.15)
      << "500 ft opposite 0";
}

// Equality is shown in both directions: the first loop finds each reached id in the catalogue, and
// the second finds each catalogue entry among the reached ids.
TEST(GaugeData, BitmapsReachedAreExactlyTheCatalogue) {
  std::set<int32_t> reached;
  for (GAUGEHDR* gauge : all_gauges())
    for (ELEMENT_HEADER* e : elements_of(gauge))
      for (uint32_t k = 0; k < element_bitmap_count(*e); ++k) {
        // An element with several bitmaps uses consecutive ids from its first one: a count of 2
        // starting at 339 covers 339 and 340.
        int32_t id = e->bitmap_id + static_cast<int32_t>(k);
        const BITMAP_ENTRY* entry = bitmap_catalogue_find(id);
        // The entry is read on the next line, so an unknown id has to stop the test here.
        ASSERT_NE(entry, nullptr) << gauge->name << " reaches bitmap " << id;
        // A bitmap belongs to one gauge. An id that runs on into a neighbouring gauge's range is
        // in the catalogue but fails this check.
        EXPECT_STREQ(entry->gauge, gauge->name) << id;
        // A set is used because elements may share a bitmap; the vor1 needles add 9985 twice, yet
        // it counts once.
        reached.insert(id);
      }
  for (const BITMAP_ENTRY& entry : bitmap_catalogue)
    EXPECT_TRUE(reached.count(entry.id)) << "bitmap " << entry.id << " is never reached";
  // The fixed total notices a bitmap added to or removed from both the data and the catalogue,
  // which the two loops would accept.
  EXPECT_EQ(reached.size(), 54u);
}

TEST(GaugeData, MouseListsAreBalancedAndTerminated) {
  for (GAUGEHDR* gauge : all_gauges()) {
    SCOPED_TRACE(gauge->name);
    std::vector<MOUSERECT> rects = gauge_mouse_rects(gauge->name);
    // The shortest possible list has an opening parent, its closing entry and the end marker.
    ASSERT_GE(rects.size(), 3u);
    const MOUSERECT& outer = rects.front();
    EXPECT_EQ(outer.type, MOUSE_RECT_PARENT);
    // The values are joined with OR, so the result is 0 only when all four are 0. A sum could hide
    // a negative value behind a positive one.
    EXPECT_EQ(outer.x | outer.y | outer.width | outer.height, 0) << "the outermost box is (0, 0, 0, 0)";
    // Counts the parents that are open after each entry. It must not fall below 0 on the way and
    // must be back at 0 at the end.
    int depth = 0;
    for (size_t i = 0; i < rects.size(); ++i) {
      const MOUSERECT& r = rects[i];
      if (r.type == MOUSE_RECT_PARENT) ++depth;
      if (r.type == MOUSE_RECT_END_PARENT) --depth;
      EXPECT_GE(depth, 0) << "entry " << i;
      // The last two entries are exempt: the one that closes the outer parent brings the depth to
      // 0, and the end marker keeps it there. An earlier 0 would leave the entries after it
      // outside the gauge's outer box.
      if (i + 2 < rects.size()) { EXPECT_GT(depth, 0) << "entry " << i << " lies outside the outer parent"; }
      if (r.type == MOUSE_RECT_END_PARENT || r.type == MOUSE_RECT_EOL) {
        EXPECT_EQ(r.cursor, CURSOR_NONE);
        // Entries that only close or end a list carry no data, so all their numbers are checked at
        // once in the same way.
        EXPECT_EQ(r.x | r.y | r.width | r.height | static_cast<int32_t>(r.help_id | r.mouse_flags | r.event_id), 0);
        EXPECT_EQ(r.action.function, nullptr);
        EXPECT_EQ(r.api_data, nullptr);
      }
      if (r.type == MOUSE_RECT_CHILD) {
        // The two conditions must differ, so exactly one holds: a child with both an event and a
        // function fails, and so does a child with neither.
        EXPECT_NE(r.event_id != 0, r.action.function != nullptr) << "a child names an event or a function";
        EXPECT_EQ(r.help_id, 0u);
        EXPECT_EQ(r.api_data, nullptr);
      }
    }
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(rects.back().type, MOUSE_RECT_EOL);
  }
}

// The tooltip is constant data, so a host reading the list right after
// loading sees it whole.
TEST(GaugeData, FlightMapTooltipIsCompleteAtLoad) {
  std::vector<MOUSERECT> rects = gauge_mouse_rects("FlightMap");
  // The five entries are the outer parent, the tooltip, the click area, the closing entry and the
  // end marker. The fixed count makes the indices below valid.
  ASSERT_EQ(rects.size(), 5u);
  const MOUSERECT& tip = rects[1];
  EXPECT_EQ(tip.type, MOUSE_RECT_USER);
  EXPECT_EQ(tip.x | tip.y | tip.width | tip.height, 0);
  EXPECT_EQ(tip.cursor, CURSOR_NONE);
  EXPECT_EQ(tip.help_id, 0u);
  EXPECT_EQ(tip.mouse_flags, 0u);
  // In a tooltip entry this field holds the number of arguments, not an event, and it has to match
  // the four inserts in the text below.
  EXPECT_EQ(tip.event_id, 4u);
  // Each insert names its argument by number, from 1, and gives the format between exclamation
  // marks. Only the third is a string, so only the third argument may supply text.
  EXPECT_STREQ(tip.action.tooltip_text,
               "Ground Speed: %1!d! knots, Track: %2!d!\xB0, Next Waypoint: %3!s!, Distance: %4!.1f! nm");
  auto* args = static_cast<const TOOLTIP_ARG*>(tip.api_data);
  ASSERT_NE(args, nullptr);
  for (int i = 0; i < 4; ++i) {
    // Token 0 means that no simulator variable is read; the callbacks take the values from the GPS
    // record themselves.
    EXPECT_EQ(args[i].source.token, 0u);
    // The index starts at 0, so 2 is the text insert %3. Together with the next line this requires
    // each argument to have one kind of callback and not the other.
    EXPECT_EQ(args[i].text != nullptr, i == 2) << "argument " << i + 1;
    EXPECT_EQ(args[i].number != nullptr, i != 2) << "argument " << i + 1;
  }
  const MOUSERECT& click = rects[2];
  EXPECT_EQ(click.type, MOUSE_RECT_CHILD);
  // The click box covers the drawing surface exactly: that element also stands at (25, 35), and
  // the map's design size is 230 × 259. Moving or resizing one means changing the other.
  EXPECT_EQ(click.x, 25);
  EXPECT_EQ(click.y, 35);
  EXPECT_EQ(click.width, 230);
  EXPECT_EQ(click.height, 259);
  EXPECT_EQ(click.cursor, CURSOR_HAND);
  EXPECT_EQ(click.mouse_flags, MOUSE_LEFTSINGLE);
  EXPECT_NE(click.action.function, nullptr);
  EXPECT_EQ(rects[3].type, MOUSE_RECT_END_PARENT);
}

// Each gauge's areas: (type, box, cursor, help id, flags, event); a function
// is marked by event −1.
struct AREA {
  // The type and cursor are written as plain numbers: 1 opens a parent, 2 is a child and 3 closes
  // a parent. A cursor of -1 stands for none.
  int32_t type, x, y, w, h, cursor;
  uint32_t help, flags;
  // Wider than the 32-bit event id in the record, so -1 can mark a function without colliding with
  // any real event.
  int64_t event;
};

TEST(GaugeData, MouseAreasOfEveryGauge) {
  constexpr int64_t FN = -1;
  // Knob areas respond to a left click and repeat while the button is held; the areas that call a
  // function take the single click only.
  constexpr uint32_t HOLD = MOUSE_LEFTSINGLE | MOUSE_REPEAT;
  // Each list stops at the last entry that says something, so closing entries appear only between
  // areas. The flight map is absent because the test above covers its entries. In the knobs the
  // two children are each 32 wide and side by side, filling the 64-wide parent: the left one
  // starts at 0 and the right one at 32.
  const std::pair<const char*, std::vector<AREA>> gauges[] = {
      {"Attitude", {{1, 0, 0, 0, 0, -1, 0xAB0D, 0, 0}}},
      {"Control_Surfaces",
       {{1, 0, 0, 0, 0, -1, 0, 0, 0},
        {1, 0, 0, 44, 94, -1, 0xAB53, 0, 0},
        {3, 0, 0, 0, 0, -1, 0, 0, 0},
        {1, 60, 0, 76, 16, -1, 0xAB5C, 0, 0},
        {3, 0, 0, 0, 0, -1, 0, 0, 0},
        {1, 82, 16, 32, 62, -1, 0xAB53, 0, 0},
        {3, 0, 0, 0, 0, -1, 0, 0, 0},
        {1, 60, 78, 76, 16, -1, 0xAB78, 0, 0}}},
      {"Fuel", {{1, 0, 0, 0, 0, -1, 0xAB26, 0, 0}}},
      {"Fuel_Selector", {{1, 0, 0, 0, 0, -1, 0xAB2D, 0, 0}, {2, 0, 0, 39, 48, 5, 0, MOUSE_LEFTSINGLE, FN}}},
      {"Temperature", {{1, 0, 0, 0, 0, -1, 0xAA1A, 0, 0}}},
      {"Whiskey", {{1, 0, 0, 0, 0, -1, 0xAB77, 0, 0}}},
      {"Altimetro",
       {{1, 0, 0, 0, 0, -1, 0xAB07, 0, 0},
        {2, 0, 0, 300, 230, 5, 0, MOUSE_LEFTSINGLE, FN},
        {1, 6, 241, 64, 64, -1, 0xAB08, 0, 0},
        {2, 0, 0, 32, 64, 2, 0, HOLD, 0x1015C},
        {2, 32, 0, 32, 64, 1, 0, HOLD, 0x1015B}}},
      {"VSI", {{1, 0, 0, 0, 0, -1, 0xAB76, 0, 0}, {2, 0, 0, 300, 230, 5, 0, MOUSE_LEFTSINGLE, FN}}},
      {"turn", {{1, 0, 0, 0, 0, -1, 0xAB71, 0, 0}, {2, 0, 0, 300, 230, 5, 0, MOUSE_LEFTSINGLE, FN}}},
      {"vor1",
       {{1, 0, 0, 0, 0, -1, 0xAB72, 0, 0},
        {1, 2, 232, 64, 64, -1, 0xAB73, 0, 0},
        {2, 0, 0, 32, 64, 2, 0, HOLD, 0x1007E},
        {2, 32, 0, 32, 64, 1, 0, HOLD, 0x1007F}}},
      {"vor2",
       {{1, 0, 0, 0, 0, -1, 0xAB74, 0, 0},
        {1, 2, 232, 64, 64, -1, 0xAB75, 0, 0},
        {2, 0, 0, 32, 64, 2, 0, HOLD, 0x10080},
        {2, 32, 0, 32, 64, 1, 0, HOLD, 0x10081}}},
  };
  for (const auto& [name, areas] : gauges) {
    SCOPED_TRACE(name);
    std::vector<MOUSERECT> rects = gauge_mouse_rects(name);
    // The record list must be at least as long as the expected one, because the loop below indexes
    // it without a further check.
    ASSERT_GE(rects.size(), areas.size());
    for (size_t i = 0; i < areas.size(); ++i) {
      const MOUSERECT& r = rects[i];
      const AREA& a = areas[i];
      EXPECT_EQ(r.type, a.type) << i;
      EXPECT_EQ(r.x, a.x) << i;
      EXPECT_EQ(r.y, a.y) << i;
      EXPECT_EQ(r.width, a.w) << i;
      EXPECT_EQ(r.height, a.h) << i;
      EXPECT_EQ(r.cursor, a.cursor) << i;
      EXPECT_EQ(r.help_id, a.help) << i;
      EXPECT_EQ(r.mouse_flags, a.flags) << i;
      // Which function is called is not compared, only that there is one and that no event is
      // named beside it; the instrument tests cover what some of them do.
      if (a.event == FN) {
        EXPECT_NE(r.action.function, nullptr) << i;
        EXPECT_EQ(r.event_id, 0u) << i;
      } else {
        EXPECT_EQ(r.event_id, static_cast<uint32_t>(a.event)) << i;
        EXPECT_EQ(r.action.function, nullptr) << i;
      }
    }
    // What follows the listed areas only closes them.
    for (size_t i = areas.size(); i + 1 < rects.size(); ++i) { EXPECT_EQ(rects[i].type, MOUSE_RECT_END_PARENT); }
  }
}

}  // namespace
