// A scenario met with the panel it flies on: clicks on gauges are checked
// against those gauges, gauge names forgive case, notes reach the
// timeline, and the default flight skips what another panel lacks.
#include <gtest/gtest.h>

#include <string>

#include "host/session/panel_ini.h"
#include "host/core/host_error.h"
#include "host/sim/flight_player.h"
#include "tests/host/support/host_fixture.h"

namespace {

// `rest` is pasted in as raw JSON text, so it brings its own leading comma, as the clicks below
// do.
std::string scenario_text(const std::string& rest) { return flight_text(0, "", "", 10, rest); }

struct CLICK_CASE {
  const char* click;
  const char* message;  // empty: flies
};

TEST_F(HOST_TEST, ClicksOnAGaugeMustLieOnIt) {
  // The VSI's background is 302 x 302.
  const CLICK_CASE cases[] = {
      {R"({"t": 1, "gauge": "VSI", "at": [150, 150]})", ""},
      {R"({"t": 1, "gauge": "vsi", "at": [150, 150]})", ""},  // any case, when only one gauge has the name
      {R"({"t": 1, "gauge": "VSI", "at": [302, 150]})",
       "click.json:1: \"at\" [302, 150] lies outside gauge \"VSI\", whose background is 302 x 302"},
      {R"({"t": 1, "gauge": "VSI", "at": [10, -1]})", "lies outside gauge \"VSI\""},
      {R"({"t": 1, "gauge": "Altimeter", "at": [10, 10]})",
       "the panel has no gauge \"Altimeter\" (did you mean \"Altimetro\"?)"},
  };
  // Parsing stays outside the try: an error there fails the test instead of passing for the
  // panel's refusal, which comes when the player is built. Pixels count from 0, so 301 is the last
  // column of a 302-wide background and 302 the first outside.
  for (const CLICK_CASE& c : cases) {
    SCENARIO scenario = scenario_parse(scenario_text(std::string(R"(, "clicks": [)") + c.click + "]"), "click.json");
    try {
      FLIGHT_PLAYER player(*host, scenario, 18);
      EXPECT_STREQ(c.message, "") << c.click << " was accepted";
    } catch (const HOST_INPUT_ERROR& e) {
      // An empty message would be found in any error text, so a case meant to fly must stop here
      // before the search below.
      ASSERT_NE(std::string(c.message), "") << c.click << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST_F(HOST_TEST, EveryNoteReachesTheTimeline) {
  SCENARIO scenario = scenario_parse(
      flight_text(0, R"(, "note": "level")", R"({"t": 4, "bank": 10, "note": "into the turn"})", 10,
                  R"(,
          "failures": [{"t": 5, "fail": "vsi", "note": "the VSI sticks"}],
          "clicks": [{"t": 6, "gauge": "VSI", "at": [150, 150], "note": "tap the VSI"}])"),
      "notes.json");
  FLIGHT_PLAYER player(*host, scenario, 18);
  while (!player.finished()) player.tick();
  std::vector<std::pair<double, std::string>> seen;
  // Milliseconds become seconds: 4000 gives exactly 4.0, which lets `has` compare times with ==.
  for (const FLIGHT_EVENT& e : player.events()) seen.emplace_back(e.at_ms / 1000.0, e.text);
  auto has = [&](double t, const std::string& text) {
    for (const auto& [at, said] : seen)
      if (at == t && said.find(text) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has(0, "level"));
  EXPECT_TRUE(has(4, "into the turn"));
  // The note must follow what failed within one event's text; separate events would not match.
  EXPECT_TRUE(has(5, "failed: vsi (19): the VSI sticks"));
  EXPECT_TRUE(has(6, "tap the VSI"));
}

TEST_F(HOST_TEST, DefaultFlightSkipsClicksOnGaugesThePanelLacks) {
  host->panel_load(panel_ini_parse("[Window00]\nsize=400,400\ngauge00=TIVERON_GAUGE!VSI, 0, 0, 302\n", "vsi.ini"), 1);
  SCENARIO scenario = default_flight();
  // Counted first, because scenario_presses_on_panel takes the skipped presses out of the scenario
  // itself and returns a message for each.
  size_t before = scenario.presses.size();
  size_t on_vsi = 0;
  for (const SCENARIO_PRESS& p : scenario.presses) on_vsi += p.point.gauge == "VSI";
  std::vector<std::string> skipped = scenario_presses_on_panel(scenario, *host);
  EXPECT_EQ(scenario.presses.size(), on_vsi);
  EXPECT_EQ(skipped.size(), before - on_vsi);
  // Stops the test here when nothing was skipped, since skipped[0] below would read past an empty
  // vector.
  ASSERT_FALSE(skipped.empty());
  EXPECT_NE(skipped[0].find("default flight:"), std::string::npos) << skipped[0];
  EXPECT_NE(skipped[0].find("is skipped: the panel has no such gauge"), std::string::npos) << skipped[0];
  // A press left on a missing gauge would make this constructor throw, as the Altimeter case above
  // shows.
  FLIGHT_PLAYER player(*host, scenario, 18);  // and it flies
  for (int i = 0; i < 40; ++i) player.tick();
}

}  // namespace
