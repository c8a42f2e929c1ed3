// A press as its record keeps it and as the reports describe it: the
// token changes add up over a held press's steps, and `click`'s text and
// the pages' data say the same of it.
#include "host/report/press_description.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "host/core/panel_events.h"
#include "model/token_names.h"

namespace {

// Holds just the tokens listed, so a token left out of the list counts as not set; one listed
// twice would keep its last value.
TOKEN_STORE tokens_of(std::vector<std::pair<uint32_t, double>> values) {
  TOKEN_STORE store;
  for (auto [token, value] : values) store.values[token] = value;
  return store;
}

// One run of token_changes_add over successive snapshots: n snapshots in `steps` make n - 1 calls,
// so a case needs at least two to test anything.
struct CHANGE_CASE {
  const char* what;
  std::vector<std::vector<std::pair<uint32_t, double>>> steps;  // the tokens before the first step and after each
  std::vector<TOKEN_CHANGE> expected;
};

TEST(PRESS_RECORD, TokenChangesAddUpOverAHeldPresssSteps) {
  // NaN compares unequal even to itself, so a plain comparison of before and after would report a
  // change at every step.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const CHANGE_CASE cases[] = {
      {"nothing moved", {{{76, 29.92}}, {{76, 29.92}}}, {}},
      {"one step", {{{76, 29.92}}, {{76, 29.93}}}, {{76, 29.92, 29.93}}},
      {"a token set for the first time reads 0 before", {{}, {{307, 3}}}, {{307, 0, 3}}},
      {"a token no longer set reads 0 after", {{{307, 3}}, {}}, {{307, 3, 0}}},
      {"steps keep the first value and take the last", {{{76, 29.92}}, {{76, 29.93}}, {{76, 29.94}}},
       {{76, 29.92, 29.94}}},
      {"back where it began is no change", {{{54, 60}}, {{54, 59}}, {{54, 60}}}, {}},
      {"in token order whatever order they came in",
       {{{854, 60}, {54, 60}}, {{854, 61}, {54, 60}}, {{854, 61}, {54, 59}}},
       {{54, 60, 59}, {854, 60, 61}}},
      {"a NaN that stays a NaN is none", {{{65, nan}}, {{65, nan}}}, {}},
      {"zero's sign is a change", {{{80, 0.0}}, {{80, -0.0}}}, {{80, 0.0, -0.0}}},
  };
  for (const CHANGE_CASE& c : cases) {
    std::vector<TOKEN_CHANGE> changes;
    // The same list goes through every call, which is what makes the changes add up. For 29.92,
    // 29.93, 29.94 the first call records 29.92 to 29.93, and the second must move only the end,
    // leaving 29.92 to 29.94.
    for (size_t i = 1; i < c.steps.size(); ++i) token_changes_add(changes, tokens_of(c.steps[i - 1]), tokens_of(c.steps[i]));
    // An assertion that ends the test, because the loop below indexes `expected` by the size of
    // `changes` and could read past its end.
    ASSERT_EQ(changes.size(), c.expected.size()) << c.what;
    for (size_t i = 0; i < changes.size(); ++i) {
      EXPECT_EQ(changes[i].token, c.expected[i].token) << c.what;
      EXPECT_EQ(changes[i].from, c.expected[i].from) << c.what;
      // 0.0 == -0.0 holds, so the value comparison alone would accept the wrong zero in the signed
      // zero case.
      EXPECT_EQ(std::signbit(changes[i].to), std::signbit(c.expected[i].to)) << c.what;
      EXPECT_EQ(changes[i].to, c.expected[i].to) << c.what;
    }
  }
}

// A knob held on the altimeter of a pop-up window, its mouse function
// called ten times the same way and once otherwise.
PRESS_RECORD knob_press() {
  PRESS_RECORD press{.x = 204, .y = 241, .held_ms = 1000};
  press.on_window = true;
  press.window_number = 1;
  press.window_ident = "1003";
  press.on_gauge = true;
  press.gauge = "Altimetro";
  // The text rounds these to one decimal, 49.1 and 268.2 (268.25 is an exact tie and goes to the
  // even digit), while the pages' data keeps 49.12 and 268.25.
  press.design_x = 49.12;
  press.design_y = 268.25;
  press.area = PRESS_AREA{.type = MOUSE_RECT_CHILD, .entry = 4, .x = 32, .y = 0, .width = 32, .height = 64};
  press.cursor = CURSOR_UPARROW;
  press.help_id = 0xAB08;
  press.has_tooltip = true;
  // A single byte 0xB0, which is not valid UTF-8 by itself; the text is expected to carry the
  // degree sign as the character U+00B0.
  press.tooltip = "90\xB0";
  for (int32_t at = 0; at <= 900; at += 100)
    press.mouse_calls.push_back({.at_ms = at, .x = 16, .y = 30, .flags = 0x20000000, .result = 1});
  // Differs from the ten calls before it in its result as well as its time, so it must get a line
  // of its own instead of joining their count.
  press.mouse_calls.push_back({.at_ms = 1000, .x = 16, .y = 30, .flags = 0x20000000, .result = 0});
  // No result is set here, and the expected line shows none; the window toggle below has one and
  // reads "= 1".
  for (int i = 0; i < 3; ++i) press.host_calls.push_back({.slot = 36, .first = 76});
  press.host_calls.push_back({.slot = 31, .first = 1003, .result = 1});
  for (int i = 0; i < 11; ++i) press.events.push_back({.id = EVENT_ALTIMETER_SETTING_UP});
  // The second token has no name to print, so its line falls back to the number and carries no
  // unit.
  press.changes = {{.token = TOKEN_ALTIMETER_SETTING, .from = 29.92, .to = 30.03}, {.token = 9999, .from = 1, .to = 2}};
  press.windows = {{.number = 2, .ident = "1005", .shown = true}};
  return press;
}

TEST(PRESS_DESCRIPTION, ClickSaysWhatThePressFoundAndDid) {
  // Compared as one string, so the order of the lines, their indents and the final newline are all
  // fixed here.
  EXPECT_EQ(press_text(knob_press()),
            "press at 204, 241, held 1000 ms\n"
            "window: 1 (1003)\n"
            "gauge: \"Altimetro\", at 49.1, 268.2 on its background\n"
            "area: child, entry 4 (32, 0, 32, 64)\n"
            "cursor: up arrow\n"
            "help id: 0xAB08\n"
            "tooltip: \"90\u00B0\"\n"
            "mouse function at 0 ms to 900 ms: click 16, 30, flags 0x20000000, returned 1 (10 times)\n"
            "mouse function at 1000 ms: click 16, 30, flags 0x20000000, returned 0\n"
            "host calls:\n"
            "  lookup_var(token 76) (3 times)\n"
            "  panel_window_toggle(1003) = 1\n"
            "events sent:\n"
            "  altimeter setting up (0x1015B), value 0 (11 times)\n"
            "changed:\n"
            "  altimeter setting 29.92 \u2192 30.03 inHg\n"
            "  token 9999 1 \u2192 2\n"
            "window 2 (1005): shown\n");
}

// Without a window the text ends at the window line, and without a gauge at the gauge line. Once a
// gauge is hit every later heading appears, reading "none" or "nothing", except that no mouse
// function line is written.
TEST(PRESS_DESCRIPTION, APressOnNothingStopsAtWhatItMissed) {
  struct CASE {
    PRESS_RECORD press;
    std::string text;
  } cases[] = {
      {{.x = 5, .y = 6}, "press at 5, 6\nwindow: none\n"},
      {{.x = 5, .y = 6, .on_window = true, .window_number = 0, .window_ident = "MAIN_PANEL"},
       "press at 5, 6\nwindow: 0 (MAIN_PANEL)\ngauge: none\n"},
      {{.x = 5, .y = 6, .on_window = true, .window_ident = "MAIN_PANEL", .on_gauge = true, .gauge = "VSI"},
       "press at 5, 6\nwindow: 0 (MAIN_PANEL)\ngauge: \"VSI\", at 0.0, 0.0 on its background\narea: none\n"
       "cursor: none\nhelp id: none\ntooltip: none\nhost calls: none\nevents sent: none\nchanged: nothing\n"},
  };
  for (const CASE& c : cases) EXPECT_EQ(press_text(c.press), c.text);
}

// The pages get the press as data, each line as the text gives it.
TEST(PRESS_DESCRIPTION, ThePagesDataSaysWhatTheTextSays) {
  PRESS_RECORD press = knob_press();
  std::string text = press_text(press);
  nlohmann::json data = press_json(press);
  EXPECT_EQ(data["x"], 204);
  EXPECT_EQ(data["y"], 241);
  EXPECT_EQ(data["window"], "1003");
  EXPECT_EQ(data["gauge"], "Altimetro");
  EXPECT_EQ(data["design"], nlohmann::json::array({49.12, 268.25}));
  EXPECT_EQ(data["help_id"], 0xAB08);
  EXPECT_EQ(data["windows"], nlohmann::json::array({"1005 shown"}));
  // The leading colon and the closing newline make the value fill the rest of its line, so a
  // shortened value would not match.
  for (const char* field : {"area", "cursor", "help_id_hex"})
    EXPECT_NE(text.find(": " + data[field].get<std::string>() + "\n"), std::string::npos) << field;
  EXPECT_NE(text.find("tooltip: \"" + data["tooltip"].get<std::string>() + "\"\n"), std::string::npos);
  // The prefix is what the text puts before each entry and the data leaves out.
  for (const auto& [field, prefix] : {std::pair{"mouse_calls", "mouse function "}, {"host_calls", "  "},
                                      {"events", "  "}, {"changes", "  "}}) {
    // An empty list would let the loop below pass without comparing a single line.
    EXPECT_FALSE(data[field].empty()) << field;
    for (const auto& line : data[field])
      EXPECT_NE(text.find("\n" + std::string(prefix) + line.get<std::string>() + "\n"), std::string::npos)
          << field << ": " << line;
  }
  // Eleven calls were recorded: ten alike become one line, and the last, with its other result,
  // the second.
  EXPECT_EQ(data["mouse_calls"].size(), 2u) << "the repeats counted";

  // With nothing hit, the window, gauge and area are empty strings, but the help id and tooltip
  // are null.
  nlohmann::json none = press_json({.x = 1, .y = 2});
  EXPECT_EQ(none["window"], "");
  EXPECT_EQ(none["gauge"], "");
  EXPECT_EQ(none["area"], "");
  EXPECT_TRUE(none["help_id_hex"].is_null());
  EXPECT_TRUE(none["tooltip"].is_null());
}

}  // namespace
