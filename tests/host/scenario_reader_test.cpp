// Scenarios read from JSON: what a good one holds, and for a bad one a
// single message that names the file, the line and what is wrong.
#include <gtest/gtest.h>

#include <string>

#include "host/core/host_error.h"
#include "host/sim/json_source.h"
#include "host/sim/scenario.h"

namespace {

// A scenario of a few lines, for cases to change one line of.
std::string scenario_text(const std::string& keyframes, const std::string& rest = "") {
  return "{\n"
         "  \"keyframes\": [\n"
         "    {\"t\": 0, \"position\": {\"lat\": 47.5, \"lon\": -122.3}, \"heading\": 90,\n"
         "     \"altitude\": 3000, \"speed\": 100}" +
         (keyframes.empty() ? "" : ",\n" + keyframes) + "\n  ]" + rest + "\n}\n";
}

// The message is a fragment to be found in the error, so a row can leave out the file and line
// where another row already checks them.
struct BAD_CASE {
  std::string text;
  std::string message;
};

TEST(SCENARIO_READER, BadInputNamesFileLineAndFault) {
  // Limits worth knowing among the rows: a keyframe at the same time as the one before is refused
  // like an earlier one, 40 s after 40 s as well as 30 s after 40 s. A click at 5 s held for 2000
  // ms keeps the button until 7 s, so one at 6 s overlaps it.
  const BAD_CASE cases[] = {
      {"{\n  \"keyframes\": [\n    {\"t\": 0,, }\n  ]\n}", "flight.json:3:13: malformed JSON: syntax error"},
      {"", "flight.json:1:1: malformed JSON"},
      {"{\"duration\": 1e400}", "flight.json:1:18: malformed JSON: number overflow parsing '1e400'"},
      {"[1, 2]", "flight.json:1: must be an object"},
      {scenario_text("    {\"t\": 10, \"bnak\": 15}"), "flight.json:5: keyframe 2: unknown field \"bnak\" (did you mean \"bank\"?)"},
      {scenario_text("    {\"t\": 10, \"wobble\": 1}"), "unknown field \"wobble\"; known fields: t position heading"},
      {scenario_text("    {\"t\": 40, \"bank\": 10},\n    {\"t\": 30, \"bank\": 0}"),
       "flight.json:6: keyframe 3: at 30 s it does not come after keyframe 2 at 40 s: keyframes go in time order"},
      {scenario_text("    {\"t\": 40, \"bank\": 10},\n    {\"t\": 40, \"bank\": 0}"), "flight.json:6: keyframe 3: at 40 s"},
      {scenario_text("    {\"t\": 10, \"bank\": \"steep\"}"), "flight.json:5: keyframe 2: \"bank\" must be a number"},
      {scenario_text("    {\"t\": 10, \"bank\": 95}"), "\"bank\" is 95, not within -85 to 85 degrees"},
      {scenario_text("    {\"t\": 10, \"heading\": 180}"), "flight.json:5: keyframe 2: \"heading\" belongs to the first keyframe only"},
      {scenario_text("    {\"t\": 10, \"t\": 11}"), "flight.json:5: field \"t\" appears twice"},
      {scenario_text("    {\"bank\": 10}"), "flight.json:5: keyframe 2: needs \"t\""},
      {scenario_text("    {\"t\": 10, \"fuel_selector\": \"middle\"}"), "\"fuel_selector\" is \"off\", \"both\""},
      {scenario_text("    {\"t\": 10, \"nav1\": {\"station\": {\"lat\": 47}}}"), "keyframe 2 nav1 station: a station needs \"lat\" and \"lon\""},
      {"{\"keyframes\": [{\"t\": 0, \"heading\": 0, \"altitude\": 0, \"speed\": 90}]}",
       "flight.json:1: keyframe 1: the first keyframe starts the flight and needs \"position\""},
      {"{\"keyframes\": [{\"t\": 5, \"position\": {\"lat\": 0, \"lon\": 0}, \"heading\": 0, \"altitude\": 0, \"speed\": 90}]}",
       "the first keyframe is the start of the flight: its \"t\" is 0"},
      {scenario_text("", ",\n  \"failures\": [{\"t\": 5, \"fail\": \"wings\"}]"),
       "flight.json:6: failure 1: \"fail\" is a failure key number or one of pitot_static"},
      {scenario_text("", ",\n  \"failures\": [{\"t\": 5}]"), "failure 1: give either \"fail\" or \"repair\""},
      {scenario_text("", ",\n  \"clicks\": [{\"t\": 5, \"at\": [10, 10], \"hold\": 2000},\n    {\"t\": 6, \"at\": [10, 10]}]"),
       "flight.json:7: click 2: at 6 s the button is still held by the click above it, until 7 s"},
      {scenario_text("", ",\n  \"clicks\": [{\"t\": 5, \"at\": [10]}]"), "click 1: \"at\" is a point [x, y] in pixels"},
      {scenario_text("", ",\n  \"clicks\": [{\"t\": 5, \"at\": [1, 2], \"window\": 1003}]"), "\"window\" names where a \"gauge\" is"},
      {scenario_text("", ",\n  \"duration\": 4,\n  \"clicks\": [{\"t\": 5, \"at\": [1, 2]}]"),
       "flight.json:7: a click that ends at 5 s, comes after the flight's end (\"duration\" 4 s)"},
      {scenario_text(""), "the flight has no length"},
      {scenario_text("", ",\n  \"flight_plan\": [{\"ident\": \"TOOLONGID\", \"lat\": 1, \"lon\": 2}]"),
       "flight.json:6: waypoint 1: \"ident\" is 1 to 7 letters"},
  };
  for (const BAD_CASE& c : cases) {
    try {
      scenario_parse(c.text, "flight.json");
      // Records the failure and goes on, so one run reports all the rows that were wrongly
      // accepted.
      ADD_FAILURE() << "accepted:\n" << c.text;
    } catch (const HOST_INPUT_ERROR& e) {
      std::string message = e.what();
      EXPECT_NE(message.find(c.message), std::string::npos) << "said: " << message << "\nwanted: " << c.message;
      // The error must stay on one line, even where the JSON at fault spans several.
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
  }
}

// The whole message is compared here: with no text read there is no line to give, just the path as
// it was passed.
TEST(SCENARIO_READER, UnreadableFileIsNamed) {
  try {
    scenario_read("/nonexistent/flight.json");
    ADD_FAILURE();
  } catch (const HOST_INPUT_ERROR& e) {
    EXPECT_STREQ(e.what(), "/nonexistent/flight.json: cannot read the file");
  }
}

// Each quantity runs through the keyframes that name it; what is set by
// hand comes in time order; failures and clicks as written.
TEST(SCENARIO_READER, KeyframesBecomeCurvesAndSettings) {
  SCENARIO s = scenario_parse(
      scenario_text("    {\"t\": 10, \"bank\": 20, \"nav1\": {\"course\": 370}},\n"
                    "    {\"t\": 20.5, \"altitude\": 3500, \"fuel_selector\": \"left\", \"temperature_units\": \"fahrenheit\"}",
                    ",\n  \"failures\": [{\"t\": 12, \"fail\": \"panel_power\"}, {\"t\": 14, \"repair\": 20}],\n"
                    "  \"clicks\": [{\"t\": 3, \"gauge\": \"vor1\", \"at\": [50, 264], \"hold\": 450, \"note\": \"up\"}],\n"
                    "  \"flight_plan\": [{\"ident\": \"A\", \"lat\": 47.5, \"lon\": -122.3}, {\"ident\": \"B\", \"lat\": 47.6, \"lon\": -122.3, \"altitude\": 900}]"),
      "flight.json");
  // The text gives no duration, so the flight ends with its last keyframe: 20.5 s is 20500 ms.
  EXPECT_EQ(s.duration_ms, 20500);
  EXPECT_EQ(s.start_heading, 90);
  // The first keyframe sets no bank, so the curve has a single point, at 10 s, and none is made up
  // for the start. The size is asserted first because the next line indexes the points.
  ASSERT_EQ(s.profile[FLIGHT_BANK].points().size(), 1u);
  EXPECT_EQ(s.profile[FLIGHT_BANK].points()[0].t, 10);
  // One point from the first keyframe, 3000, and one from the keyframe at 20.5 s, 3500.
  EXPECT_EQ(s.profile[FLIGHT_ALTITUDE].points().size(), 2u);
  EXPECT_TRUE(s.profile[FLIGHT_PITCH].empty()) << "no keyframe names it: the aircraft works it out";
  // The course, the fuel selector and the temperature units. Bank and altitude went into the
  // curves and leave no setting.
  ASSERT_EQ(s.settings.size(), 3u);
  EXPECT_EQ(s.settings[0].kind, SCENARIO_SETTING_KIND::NAV1_COURSE);
  // A course of 370 is accepted and wrapped, 370 - 360 = 10, whereas a bank out of range is
  // refused.
  EXPECT_EQ(s.settings[0].value, 10) << "round the card";
  EXPECT_EQ(s.settings[0].source, "flight.json:5");
  EXPECT_EQ(s.settings[1].kind, SCENARIO_SETTING_KIND::FUEL_SELECTOR);
  // The selector's word is stored as a number, "left" as 2.
  EXPECT_EQ(s.settings[1].value, 2);
  EXPECT_EQ(s.settings[2].value, 0) << "Fahrenheit";
  ASSERT_EQ(s.failures.size(), 2u);
  // The name "panel_power" and the number 20 in the repair mean the same key. What sets the two
  // entries apart is `failed`, true for "fail" and false for "repair".
  EXPECT_EQ(s.failures[0].key, 20u);
  EXPECT_TRUE(s.failures[0].failed);
  EXPECT_FALSE(s.failures[1].failed);
  ASSERT_EQ(s.presses.size(), 1u);
  EXPECT_TRUE(s.presses[0].point.on_gauge);
  // The name is kept as written. The parser has no panel to check it against; that happens when a
  // player is built.
  EXPECT_EQ(s.presses[0].point.gauge, "vor1");
  EXPECT_EQ(s.presses[0].hold_ms, 450);
  // Times are written in seconds and kept in milliseconds, 3 becoming 3000, while "hold" is
  // written in milliseconds already.
  EXPECT_EQ(s.presses[0].at_ms, 3000);
  ASSERT_EQ(s.plan.size(), 2u);
  EXPECT_EQ(s.plan[1].altitude_ft, 900);
  // Counted from zero, so the active waypoint is the second, B, though the text does not choose
  // one.
  EXPECT_EQ(s.active_waypoint, 1u);
}

// The length is held to a band, 100 to 140 seconds, so small changes to the default flight pass.
// It must keep at least one click and one failure.
TEST(SCENARIO_READER, DefaultFlightIsAboutTwoMinutes) {
  SCENARIO s = default_flight();
  EXPECT_EQ(s.source, "default flight");
  EXPECT_GE(s.duration_ms, 100000);
  EXPECT_LE(s.duration_ms, 140000);
  EXPECT_FALSE(s.presses.empty());
  EXPECT_FALSE(s.failures.empty());
}

TEST(JSON_SOURCE, RemembersWhereEachPartWasWritten) {
  JSON_SOURCE doc = json_source_parse("{\n \"a\": [\n  1,\n  {\"b\":\n   2}\n ],\n \"c/d\": 3\n}", "x.json");
  EXPECT_EQ(doc.line(""), 1);
  EXPECT_EQ(doc.line("/a"), 2);
  EXPECT_EQ(doc.line("/a/0"), 3);
  EXPECT_EQ(doc.line("/a/1"), 4);
  EXPECT_EQ(doc.line("/a/1/b"), 4) << "a member is where its key is";
  EXPECT_EQ(doc.line("/c~1d"), 7);
  EXPECT_EQ(doc.where("/a/1/nothing"), "x.json:4") << "the nearest enclosing part";
  EXPECT_EQ(doc.root["a"][1]["b"], 2);
}

}  // namespace
