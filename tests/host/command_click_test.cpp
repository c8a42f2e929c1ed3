// `click`: what a press found and changed, by name and in the pilot's
// units, and a flight plan given to the map without a scenario.
#include <gtest/gtest.h>

#include "support/command_fixture.h"

namespace {

// A click says what it changed, in the pilot's units, names its events,
// and gives a held button's repeats as one line with a count.
TEST_F(GAUGEHOST_COMMAND, ClickReportsWhatItChangedByName) {
  RUN result = run("click --gauge Altimetro 55 280 --hold 1000");
  ASSERT_EQ(result.status, 0) << result.err;
  for (const char* line : {"  altimeter setting up (0x1015B), value 0 (11 times)\n",
                           "changed:\n  altimeter setting 29.92 \u2192 30.03 inHg\n"})
    EXPECT_NE(result.out.find(line), std::string::npos) << line << "\n" << result.out;

  result = run("click --gauge VSI 150 100 --hold 300");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("changed: nothing\n"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("window: 0 (VSI)"), std::string::npos) << result.out;
}

// A flight plan alone, in the scenario's form, reaches the GPS: the map's
// tooltip names the active waypoint and a map click appends to the plan.
TEST_F(GAUGEHOST_COMMAND, PlanFeedsTheMapWithoutAScenario) {
  std::string plan = file("plan.json", R"({"flight_plan": [
      {"ident": "KBFI", "lat": 47.49, "lon": -122.31},
      {"ident": "MERCR", "lat": 47.52, "lon": -122.26}]})");
  RUN result = run("click --gauge FlightMap --plan " + plan + " 100 100");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("Next Waypoint: MERCR"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("initialize_var_by_name(\"FS2002 GPS DATA REQUEST\")"), std::string::npos)
      << result.out;
  result = run("click --gauge FlightMap 100 100");
  EXPECT_NE(result.out.find("Next Waypoint: ---"), std::string::npos) << "no plan: " << result.out;

  std::string bad = file("bad_plan.json", "{\"flight_plan\": [{\"ident\": \"X\"}]}");
  result = run("render --gauge FlightMap --plan " + bad + " -o " + (dir / "map.png").string());
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("bad_plan.json:1: waypoint 1: a waypoint needs \"ident\", \"lat\" and \"lon\""),
            std::string::npos)
      << result.err;
}

}  // namespace
