// `list` and `list --json`: the module's records walked, and the element
// states of the standard day, of named tokens and of failures.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/command_fixture.h"

namespace {

// Gauges are numbered from 0, so the last of 12 is gauge 11. The search for vor2 starts at the
// last "gauge" heading and fails if another gauge follows it.
TEST_F(GAUGEHOST_COMMAND, ListWalksTheBuiltModule) {
  RUN result = run("list");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("12 gauges"), std::string::npos);
  size_t last = result.out.rfind("\ngauge ");
  EXPECT_NE(result.out.find("gauge 11 \"vor2\"", last), std::string::npos) << "vor2 last";
  EXPECT_NE(result.out.find("tooltip with 4 arguments: \"Ground Speed: %1!d! knots, Track: %2!d!\u00B0"),
            std::string::npos);
}

// One run sets two tokens and one failure, then follows the failure through to a needle's state.
TEST_F(GAUGEHOST_COMMAND, ListJsonGivesTheElementsState) {
  RUN result = run("list --json --set 849=1.7 --set 74=12000 --fail 20");
  ASSERT_EQ(result.status, 0) << result.err;
  nlohmann::json state = nlohmann::json::parse(result.out);
  EXPECT_EQ(state["tokens"]["849"], 1.7);
  EXPECT_EQ(state["failures"], nlohmann::json::array({20}));
  // Matched by window as well as by name, to get the one on the main window. The pointer refers
  // into state, so it and needle must not be used once state is parsed again below.
  const nlohmann::json* vor1 = nullptr;
  for (const auto& gauge : state["gauges"])
    if (gauge["name"] == "vor1" && gauge["window"] == 0) vor1 = &gauge;
  // Stops the test before the null pointer would be followed.
  ASSERT_NE(vor1, nullptr);
  // Indexing a const json value does not check that the key or position exists, so this relies on
  // vor1 having at least five elements.
  const nlohmann::json& needle = (*vor1)["elements"][4];
  EXPECT_EQ(needle["kind"], "needle");
  EXPECT_EQ(needle["state"]["failure_action"], "zero") << "panel power off";
  EXPECT_EQ(needle["state"]["value"], 0);
  EXPECT_EQ((*vor1)["mouse_areas"][2]["event"], 0x1007E);
  // The pop-ups are hidden: their gauges ran no frame and say so.
  for (const auto& gauge : state["gauges"]) {
    bool hidden = gauge["window"] != 0;
    EXPECT_EQ(gauge["shown"], !hidden) << gauge["name"] << " on window " << gauge["window"];
    if (hidden) {
      EXPECT_TRUE(gauge["elements"][0]["state"].is_null()) << gauge["name"];
    }
  }

  // 80 is above the gauge's top mark, so both the value and the needle's direction must stop at
  // 75.
  result = run("list --json --gauge Fuel --set 386=80");
  ASSERT_EQ(result.status, 0) << result.err;
  state = nlohmann::json::parse(result.out);
  ASSERT_EQ(state["gauges"].size(), 1u);
  const nlohmann::json& fuel = state["gauges"][0]["elements"][1]["state"];
  EXPECT_EQ(fuel["value"], 75) << "clamped by the module";
  EXPECT_NEAR(fuel["direction"].get<double>(), 128.0, 0.05) << "on the 75 mark";

  EXPECT_EQ(run("list --panel x.ini").status, 2) << "--panel goes with --json";
}

// With no --set a picture shows the aircraft level at 3,000 ft on 29.92;
// --cold keeps every token at 0; names take the pilot's units.
TEST_F(GAUGEHOST_COMMAND, StateStartsOnAStandardDayAndTakesNamedTokens) {
  // raw is the number the module reads, which can differ from the pilot's figure in arguments by
  // unit and by sign.
  struct CASE {
    std::string arguments;
    const char* token;
    double raw;
  };
  // For example, 1000 ft/min is 5.08 m/s, and times 256 gives a raw 1300.48. A bank of 10 becomes
  // -10, because the raw token counts the other way. The lower-case vertical_speed shows that case
  // does not matter in names.
  const CASE cases[] = {
      {"", "74", 3000},
      {"", "76", 29.92},
      {"--cold", "74", 0},
      {"--set ALTITUDE=5000", "74", 5000},
      {"--set vertical_speed=1000", "65", 1000 * 0.3048 / 60 * 256},
      {"--cold --set BANK=10", "80", -10},
  };
  for (const CASE& c : cases) {
    RUN result = run("list --json --gauge Altimetro " + c.arguments);
    ASSERT_EQ(result.status, 0) << c.arguments << ": " << result.err;
    nlohmann::json state = nlohmann::json::parse(result.out);
    // A token absent from the output counts as 0, so absence is accepted only where 0 is expected.
    // Checking first also keeps the lookup below from converting a missing entry.
    ASSERT_TRUE(state["tokens"].contains(c.token) || c.raw == 0) << c.arguments;
    double raw = state["tokens"].contains(c.token) ? state["tokens"][c.token].get<double>() : 0;
    EXPECT_NEAR(raw, c.raw, 1e-6) << c.arguments << " token " << c.token;
  }
  // Settings without effect are warned about on stderr but do not fail the command. The warning
  // gives the name as typed and the number it resolved to.
  RUN unread = run("list --json --gauge Altimetro --set BANK=10 --fail nav1");
  EXPECT_EQ(unread.status, 0);
  EXPECT_NE(unread.err.find("warning: --set BANK (token 80): no gauge on the panel reads it"), std::string::npos)
      << unread.err;
  EXPECT_NE(unread.err.find("warning: --fail nav1 (14): no gauge on the panel reacts to it"), std::string::npos)
      << unread.err;
}

}  // namespace
