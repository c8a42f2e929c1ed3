// Every message of the runner protocol, one filled-in example of each
// kind: written, read back and compared field by field, so a field its
// list leaves out comes back as its default and shows; then broken as a
// hostile peer would break it (cut short, lengthened, a count past its
// bound or past its bytes, another kind), which the reader must refuse.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <numeric>
#include <set>

#include "host/runner/runner_messages.h"

namespace {

// One message as bytes, with what the tests need to check it without knowing its type: read_back
// holds what was written and reads a payload against it.
struct WIRE_EXAMPLE {
  std::string name;
  RUNNER_MESSAGE kind;
  std::vector<uint8_t> bytes;  // the whole message, its length in front
  // Where each list count stands, with the most it may be. Offsets are from the start of the whole
  // message, so the offset in the payload is 4 less.
  std::vector<WIRE_COUNT_AT> counts;
  bool own_kind;  // its record is read as of one kind only
  // Reads a message's payload back: whether it is the example's, or why not.
  std::function<::testing::AssertionResult(const uint8_t* payload, size_t size)> read_back;
};

// `blank` is what the reader starts from: for a reply, what its request said.
template <typename M>
WIRE_EXAMPLE example(const std::string& name, const M& message, RUNNER_MESSAGE kind, M blank = {}) {
  WIRE_EXAMPLE e{.name = name, .kind = kind};
  e.bytes = wire_message(message, kind, &e.counts);
  // True when the record type declares a KIND of its own. A type without one, written under a kind
  // its caller passes, is left out of the swapped-kind check in BrokenMessagesAreRefused.
  e.own_kind = requires { M::KIND; };
  // Copies message and blank into the closure, since it is called after this function has returned
  // and the caller's temporaries are gone.
  e.read_back = [message, blank](const uint8_t* payload, size_t size) -> ::testing::AssertionResult {
    WIRE_READER r(payload, size);
    M back = blank;
    wire_read(r, back);
    if (back == message) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "read back otherwise than written";
  };
  return e;
}

template <typename M>
WIRE_EXAMPLE example(const std::string& name, const M& message, M blank = {}) {
  return example(name, message, M::KIND, blank);
}

// Has all three parts filled. The GPS bytes count up from 7 and wrap from 255 to 0, so neighbours
// differ and a byte lost or moved shows.
PANEL_SYNC sync_example() {
  std::vector<uint8_t> gps(GPS_PORTABLE_SIZE);
  std::iota(gps.begin(), gps.end(), uint8_t{7});
  return {.has_tokens = true,
          .tokens = {{74, 3000.5}, {76, 29.92}},
          .has_failures = true,
          .failures = {3, 19},
          .has_gps = true,
          .gps = gps};
}

// Holds values a narrower field would spoil: 1e300 fits no float, and y, rotation and one input
// are negative. The angle is a parameter so that two states in one message can differ.
ELEMENT_STATE state_example(double angle) {
  return {.visible = false,
          .action = 2,
          .inputs = {1.5, -2.25, 1e300},
          .angle = angle,
          .x = 3.5,
          .y = -4,
          .rotation = -90,
          .frame = 3,
          .text = "29.92"};
}

// The first gauge carries states for elements 0 and 4, so element numbers need not be neighbours;
// the second has updated false and no states, which covers an empty list as well.
PANEL_CHANGES changes_example() {
  return {.sync = {.has_tokens = true, .tokens = {{854, 270}}, .has_gps = false},
          .frames = 42,
          .windows_changed = true,
          .layout_revision = 7,
          .visible = {true, false, true},
          .gauges = {{.gauge = 1, .updated = true, .revision = 9,
                      .states = {{.element = 0, .state = state_example(12.5)}, {.element = 4, .state = state_example(-30)}}},
                     {.gauge = 3, .updated = false, .revision = 2}}};
}

// 0xFFFFFFFF fills an unsigned 32-bit field and -2 needs a signed one, so a mix-up of the two
// shows. One name is empty and one is not.
std::vector<HOST_CALL> host_calls_example() {
  return {{.slot = 4, .first = 1003, .second = 1, .name = "", .result = 1},
          {.slot = 9, .first = 307, .second = 0xFFFFFFFFu, .name = "FUEL SELECTOR", .result = -2}};
}

// Covers both forms of what may be missing: a window with a background and gauges, and one with
// neither. Gauge sizes of 0 and a negative x must come back too.
PANEL_CONFIG config_example() {
  PANEL_WINDOW_CONFIG main{.number = 0, .ident = "MAIN_PANEL", .x = 5, .y = 6, .width = 1024, .height = 440,
                           .visible = true, .background = 0x102030, .unit_x = 2.5, .unit_y = 2,
                           .gauges = {{.module = "TIVERON_GAUGE", .gauge = "Altimetro", .x = 180, .y = 110,
                                       .width = 150, .height = 0, .source = "panel.cfg:8"},
                                      {.module = "OTHER", .gauge = "Lamp", .x = -3, .y = 4, .width = 0,
                                       .height = 20, .source = "panel.cfg:9"}},
                           .source = "panel.cfg:1"};
  PANEL_WINDOW_CONFIG popup{.number = 12, .ident = "1003", .x = 300, .y = 120, .width = 100, .height = 60,
                            .visible = false, .background = std::nullopt, .source = "panel.cfg:11"};
  return {.source = "panel.cfg", .windows = {main, popup}};
}

// The layout test further down changes single parts of this one, so it has to be valid: gauges 0,
// 1 and 2 are each on exactly one window, in the order 1, 0 on the first. The first and last
// gauges have a height of 0, which is allowed, where a width of 0 is not.
WIRE_LAYOUT layout_example() {
  return {.scale = 1.5,
          .windows = {{.number = 0, .ident = "MAIN", .id = std::nullopt, .x = 0, .y = 0, .width = 1536, .height = 660,
                       .visible = true, .background = 0x000000, .gauges = {1, 0}},
                      {.number = 1, .ident = "1003", .id = 1003, .x = 450, .y = 180, .width = 150, .height = 90,
                       .visible = false, .background = std::nullopt, .gauges = {2}}},
          .gauges = {{.table_index = 7, .place = {.x = 270, .y = 165, .width = 225, .height = 0}},
                     {.table_index = 0, .place = {.x = -8, .y = 30, .width = 225, .height = 180}},
                     {.table_index = 11, .place = {.x = 15, .y = 15, .width = 90, .height = 0}}}};
}

WIRE_PRESS press_example() {
  return {.report = {.x = 100, .y = 60, .design_x = 50.25, .design_y = 270.5, .child = true, .cursor = 3,
                     .help_id = 0xAB0D, .has_tooltip = true, .tooltip = "Altimeter setting 29.92 inHg",
                     .held_ms = 700, .acts = true, .repeats = true, .click_x = 12, .click_y = -1,
                     .mouse_calls = {{.at_ms = 0, .x = 12, .y = 5, .flags = 0x2000, .result = 0},
                                     {.at_ms = 500, .x = 12, .y = 5, .flags = 0x4000, .result = 1}},
                     .events = {{.id = 0x1015B, .value = 0, .by_module = false}, {.id = 7, .value = 9, .by_module = true}},
                     .host_calls = host_calls_example()},
          .window = 0,
          .gauge = 1,
          .area = 3};
}

// LOAD's answer carries a module's records, which point into the module
// or, read back, into their store: they compare by the bytes the copies
// write, which are the module's own.
WIRE_EXAMPLE load_done_example(const std::string& name, const char* module_path) {
  MODULE_LIBRARY module(module_path);
  LOAD_DONE loaded{.notes = {"link version 0x800, where this host knows 0x900", ""}, .records = module_records(module)};
  WIRE_EXAMPLE e{.name = name, .kind = RUNNER_MESSAGE::DONE, .own_kind = true};
  e.bytes = wire_message(loaded, RUNNER_MESSAGE::DONE, &e.counts);
  // Keeps only the bytes and a gauge count, since the records point into a module that is a local
  // here and gone when the closure runs.
  e.read_back = [written = e.bytes, gauges = loaded.records.gauges.size()](const uint8_t* payload, size_t size) {
    WIRE_READER r(payload, size);
    LOAD_DONE back = wire_read<LOAD_DONE>(r);
    if (back.records.gauges.size() != gauges) return ::testing::AssertionFailure() << "another number of gauges";
    // Writing the copy gives a whole message again, so the length and the kind are compared along
    // with the records.
    if (wire_message(back) != written) return ::testing::AssertionFailure() << "the copies write other bytes";
    return ::testing::AssertionSuccess();
  };
  return e;
}

// One example of every kind.
std::vector<WIRE_EXAMPLE> examples() {
  std::vector<WIRE_EXAMPLE> e;
  e.push_back(load_done_example("load done, TIVERON", LINUX64_MODULE));
  e.push_back(load_done_example("load done, another module", OTHER_MODULE_PATH));
  e.push_back(example("hello", RUNNER_HELLO{.magic = RUNNER_MAGIC, .version = 77, .pointer_bits = 32, .platform = "windows"}));
  e.push_back(example("load", LOAD_REQUEST{.path = "Z:/work/gauges/TIVERON_GAUGE.dll"}));
  e.push_back(example("sizes", SIZES_REQUEST{.bitmaps = {{.id = 4096, .known = true, .size = {302, 301}},
                                                         {.id = 7, .known = false, .unusable = "bitmap 7 is cut short"}}}));
  e.push_back(example("sizes done", SIZES_DONE{}));
  e.push_back(example("panel", PANEL_REQUEST{.config = config_example(), .scale = 1.5}));
  e.push_back(example("gauge", GAUGE_REQUEST{.name = "Altimetro", .scale = 2}));
  e.push_back(example("layout done", LAYOUT_DONE{.layout = layout_example(), .changes = changes_example()}));
  e.push_back(example("frame", FRAME_REQUEST{.sync = sync_example(), .recorded = true}));
  // answers_seen needs 33 bits here: a 32-bit field would bring back 0x23456789.
  e.push_back(example("frame sent ahead", FRAME_REQUEST{.sync = sync_example(), .answers_seen = 0x123456789}));
  e.push_back(example("frame done", FRAME_DONE{.recorded = false, .changes = changes_example()}));
  e.push_back(example("frame not run", FRAME_DONE{.ran = false}));
  // The blank starts with recorded true, which is what the request asked for, since the reader
  // takes that from the request and not from the reply.
  e.push_back(example("recorded frame done",
                      FRAME_DONE{.recorded = true, .changes = changes_example(), .calls = host_calls_example()},
                      FRAME_DONE{.recorded = true}));
  e.push_back(example("press start", POINT_REQUEST{.sync = sync_example(), .x = 100, .y = -60}, RUNNER_MESSAGE::PRESS_START));
  // Lists present and empty: no failures at all, which is not no news.
  e.push_back(example("hover",
                      POINT_REQUEST{.sync = {.has_tokens = true, .has_failures = true}, .x = 1012, .y = 402},
                      RUNNER_MESSAGE::HOVER));
  e.push_back(example("press repeat", REPEAT_REQUEST{.sync = sync_example(), .at_ms = 700}));
  e.push_back(example("press done", PRESS_DONE{.changes = changes_example(), .press = press_example()}));
  e.push_back(example("windows", WINDOWS_REQUEST{.visible = {true, false, false, true}}));
  e.push_back(example("windows done", CHANGES_DONE{.changes = changes_example()}));
  e.push_back(example("surfaces", SURFACES_REQUEST{}));
  // The second span starts at column 5 with 3 pixels, so it ends exactly at the width of 8, in the
  // last of the 4 rows.
  e.push_back(example("surfaces done",
                      SURFACES_DONE{.surfaces = {{.gauge = 6, .element = 2, .width = 8, .height = 4,
                                                  .spans = {{.row = 0, .x = 0, .pixels = {1, 2, 3, 4, 5, 6, 7, 8}},
                                                            {.row = 3, .x = 5, .pixels = {0xFF000000, 0x00FFFFFF, 9}}}}}}));
  e.push_back(example("quit", QUIT_REQUEST{}));
  e.push_back(example("failed", FAILED_REPLY{.failure = RUNNER_FAILURE::MODULE, .what = "gauge \"Hostile\": no tree"}));
  RUNNER_LAST_WORDS words{.code = 0xC0000005,
                          .activity = {.step = MODULE_STEP::ELEMENT_CALLBACK,
                                       .routine = MODULE_ROUTINE_KIND::ELEMENT_ROTATION,
                                       .gauge = 3,
                                       .element = 14}};
  e.push_back(example("crashed", words, RUNNER_MESSAGE::CRASHED));
  e.push_back(example("hung", RUNNER_LAST_WORDS{.code = 0, .activity = {.step = MODULE_STEP::GAUGE_ROUTINE}},
                      RUNNER_MESSAGE::HUNG));
  return e;
}

// Tries each value the kind's byte can hold and skips those named unknown, so a kind that is given
// a name but no example fails here.
TEST(RUNNER_MESSAGES, EveryKindHasAnExample) {
  std::set<RUNNER_MESSAGE> shown;
  for (const WIRE_EXAMPLE& e : examples()) shown.insert(e.kind);
  for (int kind = 0; kind < 256; ++kind) {
    auto k = static_cast<RUNNER_MESSAGE>(kind);
    if (runner_message_name(k) == std::string("unknown")) continue;
    EXPECT_TRUE(shown.count(k)) << runner_message_name(k);
  }
}

TEST(RUNNER_MESSAGES, EveryMessageReadsBackAsWritten) {
  for (const WIRE_EXAMPLE& e : examples()) {
    SCOPED_TRACE(e.name);
    uint32_t length;
    // The first four bytes are the length, which does not count itself; the kind's byte comes next
    // and opens the payload. memcpy avoids reading a uint32_t from an address that may not be
    // aligned for one.
    std::memcpy(&length, e.bytes.data(), 4);
    ASSERT_EQ(length, e.bytes.size() - 4);
    EXPECT_EQ(e.bytes[4], static_cast<uint8_t>(e.kind));
    EXPECT_TRUE(e.read_back(e.bytes.data() + 4, e.bytes.size() - 4));
  }
}

// What reading broken bytes threw; empty when they were taken.
std::string refusal(const WIRE_EXAMPLE& e, const std::vector<uint8_t>& payload) {
  // Only a PROTOCOL_ERROR counts as a refusal; another exception goes on up and fails the test.
  // The result of read_back is dropped, so a payload that reads without a throw counts as taken
  // even if its values differ.
  try {
    (void)e.read_back(payload.data(), payload.size());
  } catch (const PROTOCOL_ERROR& error) {
    return error.what();
  }
  return "";
}

void u32_set(std::vector<uint8_t>& bytes, size_t at, uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }

TEST(RUNNER_MESSAGES, BrokenMessagesAreRefused) {
  for (const WIRE_EXAMPLE& e : examples()) {
    SCOPED_TRACE(e.name);
    const std::vector<uint8_t> payload(e.bytes.begin() + 4, e.bytes.end());
    for (size_t cut = 0; cut < payload.size(); ++cut)
      EXPECT_NE(refusal(e, {payload.begin(), payload.begin() + static_cast<ptrdiff_t>(cut)}), "") << "cut to " << cut;
    // The fields before the extra byte are all good, so it is noticed only because the reader
    // checks that it has used up the payload.
    std::vector<uint8_t> longer = payload;
    longer.push_back(0);
    EXPECT_NE(refusal(e, longer).find("has 1 bytes too many"), std::string::npos) << refusal(e, longer);
    if (e.own_kind) {
      std::vector<uint8_t> other = payload;
      // Swaps in a kind that exists but is not the message's own: DONE becomes FAILED, and
      // everything else becomes DONE.
      other[0] = static_cast<uint8_t>(e.kind == RUNNER_MESSAGE::DONE ? RUNNER_MESSAGE::FAILED : RUNNER_MESSAGE::DONE);
      EXPECT_NE(refusal(e, other).find(" message came where a "), std::string::npos) << refusal(e, other);
    }
    for (const WIRE_COUNT_AT& count : e.counts) {
      SCOPED_TRACE("the count at byte " + std::to_string(count.at));
      size_t at = count.at - 4;
      uint32_t was;
      std::memcpy(&was, payload.data() + at, 4);
      std::vector<uint8_t> over = payload;
      // One past the bound must be refused for the bound itself. The text is checked because
      // running out of bytes for so many items would be a refusal too, and would hide a bound that
      // is not looked at.
      u32_set(over, at, count.max + 1);
      EXPECT_NE(refusal(e, over).find("more than the " + std::to_string(count.max) + " allowed"), std::string::npos)
          << refusal(e, over);
      // Within its bound, more than the message holds.
      if (was == count.max) continue;
      // The count is allowed now, but the bytes for it are not there. Any refusal will do, since
      // what goes wrong first depends on the items. A list already at its maximum is passed over
      // above, as its count would not change and the message would be good.
      std::vector<uint8_t> many = payload;
      u32_set(many, at, count.max);
      EXPECT_NE(refusal(e, many), "");
    }
  }
}

// A layout holds the places and sizes the core makes, up to the side of
// the largest picture it draws, and nothing past them.
TEST(RUNNER_MESSAGES, LayoutsHoldTheCoresScreenLimits) {
  constexpr int32_t SIDE = HOST_PICTURE_SIDE_MAX;
  struct CASE {
    const char* name;
    std::function<void(WIRE_LAYOUT&)> change;
    std::string refusal;  // empty: taken
  };
  // Window 1 of the example is 150 by 90 at (450, 180), so x = SIDE - 150 puts its right edge at
  // SIDE exactly and is taken, while y = SIDE - 89 puts its bottom edge at SIDE + 1 and is
  // refused. A window may not start left of 0, but a gauge may lie as far as a whole SIDE left of
  // its window. Gauge indices run from 0 to 2, so 3 is not one.
  const CASE cases[] = {
      {"as made", [](WIRE_LAYOUT&) {}, ""},
      {"a window a side wide", [](WIRE_LAYOUT& l) { l.windows[0].width = SIDE; }, ""},
      {"a window reaching the side", [](WIRE_LAYOUT& l) { l.windows[1].x = SIDE - 150; }, ""},
      {"a window a pixel past it", [](WIRE_LAYOUT& l) { l.windows[1].y = SIDE - 89; }, "window 1 has a place"},
      {"a window a side and a pixel wide", [](WIRE_LAYOUT& l) { l.windows[0].width = SIDE + 1; }, "window 0 has a place"},
      {"a window of no height", [](WIRE_LAYOUT& l) { l.windows[0].height = 0; }, "window 0 has a place"},
      {"a window left of the screen", [](WIRE_LAYOUT& l) { l.windows[1].x = -1; }, "window 1 has a place"},
      {"a gauge a side left of its window", [](WIRE_LAYOUT& l) { l.gauges[1].place.x = -SIDE; }, ""},
      {"a gauge further", [](WIRE_LAYOUT& l) { l.gauges[1].place.x = -SIDE - 1; }, "gauge 1 has a place"},
      {"a gauge a side wide and tall",
       [](WIRE_LAYOUT& l) { l.gauges[2].place.width = SIDE, l.gauges[2].place.height = SIDE; }, ""},
      {"a gauge wider", [](WIRE_LAYOUT& l) { l.gauges[2].place.width = SIDE + 1; }, "gauge 2 has a place"},
      {"a gauge taller", [](WIRE_LAYOUT& l) { l.gauges[2].place.height = SIDE + 1; }, "gauge 2 has a place"},
      {"a gauge of no width", [](WIRE_LAYOUT& l) { l.gauges[0].place.width = 0; }, "gauge 0 has a place"},
      {"a gauge on two windows", [](WIRE_LAYOUT& l) { l.windows[1].gauges.push_back(0); }, "a window names a gauge"},
      {"a window's gauge that is not one", [](WIRE_LAYOUT& l) { l.windows[1].gauges = {3}; }, "a window names a gauge"},
      {"a gauge on no window", [](WIRE_LAYOUT& l) { l.windows[1].gauges.clear(); }, "a gauge is on no window"},
      {"a scale past the largest", [](WIRE_LAYOUT& l) { l.scale = HOST_SCALE_MAX * 1.01; }, "scale is out of range"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    // A new layout for each case, so one case's change does not reach the next. The writer takes a
    // bad layout as it is; the reader is what refuses it.
    WIRE_LAYOUT layout = layout_example();
    c.change(layout);
    WIRE_EXAMPLE e = example("layout done", LAYOUT_DONE{.layout = layout, .changes = {}});
    std::string refused = refusal(e, {e.bytes.begin() + 4, e.bytes.end()});
    // This needs a branch of its own, since finding an empty string succeeds in any text and would
    // let an unexpected refusal pass.
    if (c.refusal.empty()) {
      EXPECT_EQ(refused, "");
    } else {
      EXPECT_NE(refused.find(c.refusal), std::string::npos) << refused;
    }
  }
}

// What is drawn must be finite, and in range; the values used need not.
TEST(RUNNER_MESSAGES, ElementStatesHoldWhatCanBeDrawn) {
  // Some of the lambdas below hold this by reference, so it has to outlive the loop that calls
  // them.
  const double nan = std::nan("");
  struct CASE {
    const char* name;
    std::function<void(ELEMENT_STATE&)> change;
    std::string refusal;  // empty: taken
  };
  // inputs may hold a NaN or an infinity, but angle, x, y and rotation may not. A frame of -1
  // stands for none, and with frames counted from 0 the last is ELEMENT_MAX_ICON_FRAMES - 1. The
  // text is bounded by its count of characters, so exactly the maximum is taken.
  const CASE cases[] = {
      {"values used that are not numbers", [&](ELEMENT_STATE& s) { s.inputs[0] = nan, s.inputs[2] = -INFINITY; }, ""},
      {"an angle that is not one", [&](ELEMENT_STATE& s) { s.angle = nan; }, "angle is not finite"},
      {"an infinite x", [](ELEMENT_STATE& s) { s.x = INFINITY; }, "x is not finite"},
      {"an infinite y", [](ELEMENT_STATE& s) { s.y = -INFINITY; }, "y is not finite"},
      {"a rotation that is not one", [&](ELEMENT_STATE& s) { s.rotation = nan; }, "rotation is not finite"},
      {"no frame", [](ELEMENT_STATE& s) { s.frame = -1; }, ""},
      {"the last frame", [](ELEMENT_STATE& s) { s.frame = ELEMENT_MAX_ICON_FRAMES - 1; }, ""},
      {"a frame past it", [](ELEMENT_STATE& s) { s.frame = ELEMENT_MAX_ICON_FRAMES; }, "frame is out of range"},
      {"the longest text", [](ELEMENT_STATE& s) { s.text.assign(ELEMENT_MAX_STRING_CHARACTERS, 'x'); }, ""},
      {"a character more", [](ELEMENT_STATE& s) { s.text.assign(ELEMENT_MAX_STRING_CHARACTERS + 1, 'x'); },
       "more than the " + std::to_string(ELEMENT_MAX_STRING_CHARACTERS) + " allowed"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    PANEL_CHANGES changes;
    changes.gauges = {{.gauge = 0, .updated = true, .states = {{.element = 0, .state = state_example(1)}}}};
    c.change(changes.gauges[0].states[0].state);
    // Compared by what is refused: a NaN reads back as itself, but never
    // equals itself.
    std::vector<uint8_t> bytes = wire_message(CHANGES_DONE{.changes = changes});
    std::string refused;
    try {
      WIRE_READER r(bytes.data() + 4, bytes.size() - 4);
      wire_read<CHANGES_DONE>(r);
    } catch (const PROTOCOL_ERROR& e) {
      refused = e.what();
    }
    if (c.refusal.empty()) {
      EXPECT_EQ(refused, "");
    } else {
      EXPECT_NE(refused.find(c.refusal), std::string::npos) << refused;
    }
  }
}

}  // namespace
