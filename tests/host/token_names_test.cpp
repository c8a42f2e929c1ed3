// One vocabulary of token and failure names: what `--set NAME=VALUE` and
// `--fail NAME` give is what the simulated aircraft writes for the same
// reading, and every token and failure the module reads has a name.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "host/session/host_state.h"
#include "host/core/gauge_inputs.h"
#include "host/core/host_error.h"
#include "host/sim/cockpit_tokens.h"
#include "host/sim/flight_player.h"
#include "model/token_names.h"
#include "support/host_fixture.h"

namespace {

struct NAMED_SET {
  const char* text;
  uint32_t token;
  double raw;
};

TEST(TOKEN_NAMES, NamedSettingGivesTheRawValue) {
  // The expected values follow the tokens' raw units. 1000 ft/min is 5.08 m/s, and times 256 that
  // is 1300.48. A turn rate of 3 gives 546, or 182 for each degree per second. 180 degrees of
  // aileron is pi radians, and a deviation of -1 is -127. The last two rows name the token by
  // number, in decimal and in hex (0x41 is 65), and skip the conversion.
  const NAMED_SET cases[] = {
      {"ALTITUDE=5000", 74, 5000},
      {"altitude=5000", 74, 5000},  // any case
      {"VERTICAL_SPEED=1000", 65, 1000 * 0.3048 / 60 * 256},
      {"BANK=20", 80, -20},  // right wing down is the token's negative
      {"PITCH=5", 78, -5},
      {"TURN_RATE=3", 70, 546},
      {"OUTSIDE_AIR=15", 350, 15.0 / 256},
      {"AILERON=180", 784, 3.14159265358979},
      {"VOR2_DEVIATION=-1", 50, -127},
      {"ALTIMETER_SETTING=29.92", 76, 29.92},
      {"74=12000", 74, 12000},  // a number stays raw
      {"0x41=1300", 65, 1300},
  };
  for (const NAMED_SET& c : cases) {
    auto [token, raw] = token_setting_parse(c.text);
    EXPECT_EQ(token, c.token) << c.text;
    // The tolerance is relative above 1 and absolute below it: 1.2e-5 for 12000, but 1e-9 for the
    // 0.0586 of OUTSIDE_AIR.
    EXPECT_NEAR(raw, c.raw, 1e-9 * std::max(1.0, std::abs(c.raw))) << c.text;
  }
}

// Names match in any case, and a plain number is taken as the key itself.
TEST(TOKEN_NAMES, FailureNamesAndNumbersGiveTheKey) {
  EXPECT_EQ(failure_key_parse("pitot_static"), 3u);
  EXPECT_EQ(failure_key_parse("Panel_Power"), 20u);
  EXPECT_EQ(failure_key_parse("20"), 20u);
}

// `failure` picks the parser the text goes to: the one for failure names or the one for token
// settings.
struct MISTYPED {
  const char* text;
  bool failure;
  const char* hint;
};

TEST(TOKEN_NAMES, NearNamesAreSuggested) {
  // One missing letter is near enough for a suggestion. "pitot" is seven characters short of
  // "pitot_static", so it gets the pointer to the full list instead.
  const MISTYPED cases[] = {
      {"ALTITUD=1", false, "did you mean \"ALTITUDE\""},
      {"VERTCAL_SPEED=1", false, "did you mean \"VERTICAL_SPEED\""},
      {"WINDSPEED=1", false, "gaugehost tokens lists them"},
      {"pitot", true, "gaugehost tokens lists them"},
      {"panel_powr", true, "did you mean \"panel_power\""},
  };
  for (const MISTYPED& c : cases) {
    try {
      // Taking .first gives both branches a plain number, which the conditional needs. The value
      // is dropped, since only the exception matters here.
      c.failure ? failure_key_parse(c.text) : token_setting_parse(c.text).first;
      // Reached only when the parser did not throw. The failure is not fatal, so the remaining
      // rows still run.
      ADD_FAILURE() << c.text << " was accepted";
    } catch (const HOST_INPUT_ERROR& e) {
      EXPECT_NE(std::string(e.what()).find(c.hint), std::string::npos) << c.text << ": " << e.what();
    }
  }
}

TEST(TOKEN_NAMES, NamesAndTokensAreEachGivenOnce) {
  std::set<std::string> names;
  std::set<uint32_t> tokens;
  for (const TOKEN_NAME& entry : TOKEN_NAMES) {
    EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
    EXPECT_TRUE(tokens.insert(entry.token).second) << entry.name;
    // A factor of 0 would turn every value set by that name into the same raw reading.
    EXPECT_NE(entry.raw_per_unit, 0) << entry.name;
  }
  std::set<uint32_t> keys;
  for (const FAILURE_NAME& entry : FAILURE_NAMES) EXPECT_TRUE(keys.insert(entry.key).second) << entry.name;
}

// The aircraft and `--set` speak the same units: a reading set by name
// gives the raw value the aircraft writes when it flies that reading.
TEST(TOKEN_NAMES, AircraftWritesWhatTheNamedSettingGives) {
  // None of the readings compared below is 0, so a token left at 0 cannot pass for one that was
  // written.
  AIRCRAFT_STATE a;
  a.altitude_ft = 4500;
  a.vertical_speed_fpm = 700;
  a.bank = 15;
  a.pitch = 3;
  a.heading = 123;
  a.fuel_gal = 31;
  a.slip = 4;
  a.turn_rate = 2.5;
  a.outside_air_c = 6;
  a.controls = {.elevator = 5, .trim = 2, .aileron = -7, .rudder = 3};
  TOKEN_STORE tokens;
  // Stored before the write: on the standard setting the 4,500 ft flown is also what an altimeter
  // shows, and that is what the ALTITUDE row expects.
  token_store_set(tokens, TOKEN_ALTIMETER_SETTING, STANDARD_QNH);
  cockpit_tokens_write(tokens, a, {}, {});
  const std::pair<std::string, double> readings[] = {
      {"ALTITUDE", 4500}, {"VERTICAL_SPEED", 700}, {"BANK", 15},        {"PITCH", 3},
      {"HEADING", 123},   {"FUEL", 31},            {"BALL", 4},         {"TURN_RATE", 2.5},
      {"OUTSIDE_AIR", 6}, {"ELEVATOR", 5},         {"ELEVATOR_TRIM", 2}, {"AILERON", -7},
      {"RUDDER", 3},
  };
  for (const auto& [name, value] : readings) {
    // std::to_string writes six decimals, which holds these values exactly: TURN_RATE becomes
    // "TURN_RATE=2.500000".
    auto [token, raw] = token_setting_parse(name + "=" + std::to_string(value));
    EXPECT_NEAR(token_store_get(tokens, token), raw, 1e-6 * std::max(1.0, std::abs(raw))) << name;
  }
}

// A token's own limits take what gaugehost's own flying gives it: the
// default flight, with its climbs, turns, failures and retuned radios,
// writes every named token within its limits at every tick.
TEST_F(HOST_TEST, TheDefaultFlightKeepsEveryTokenWithinItsOwnLimits) {
  SCENARIO flight = default_flight();
  FLIGHT_PLAYER player(*host, flight, FLIGHT_MIN_TICKS_PER_SECOND);
  int checked = 0;
  while (!player.finished()) {
    player.tick();
    for (const TOKEN_NAME& name : TOKEN_NAMES) {
      if (!std::isfinite(name.low)) continue;
      double value = token_store_get(host->tokens(), name.token) / name.raw_per_unit;
      ASSERT_GE(value, name.low) << name.name << " at " << player.tick_time(player.next_tick() - 1) << " s";
      ASSERT_LE(value, name.high) << name.name << " at " << player.tick_time(player.next_tick() - 1) << " s";
      ++checked;
    }
  }
  EXPECT_GT(checked, 1000);
}

TEST_F(HOST_TEST, EveryTokenAndFailureTheModuleReadsHasAName) {
  // Each entry pairs a gauge's name with the tokens and failure keys found for it, so a missing
  // name is reported with the gauge that reads it.
  for (const auto& [gauge, inputs] : module_gauge_inputs(*host, host->module().gauge_names())) {
    for (uint32_t token : inputs.tokens) EXPECT_NE(token_name_of(token), nullptr) << gauge << " token " << token;
    for (uint32_t key : inputs.failure_keys) EXPECT_NE(failure_name_of(key), nullptr) << gauge << " key " << key;
  }
}

// The module's own lookups count: vor1's window reads 43 and 848 through
// lookup_var, not through an element.
TEST_F(HOST_TEST, InputsIncludeTheCallbacksOwnLookups) {
  auto inputs = module_gauge_inputs(*host, host->module().gauge_names());
  auto vor1 = std::find_if(inputs.begin(), inputs.end(), [](const auto& entry) { return entry.first == "vor1"; });
  ASSERT_NE(vor1, inputs.end());
  for (uint32_t token : {43u, 44u, 848u, 849u, 854u}) EXPECT_TRUE(vor1->second.tokens.count(token)) << token;
  // Token 74 is the altitude, which vor1 does not read. Its absence shows that inputs are kept per
  // gauge and not pooled over the module.
  EXPECT_FALSE(vor1->second.tokens.count(74u));
  EXPECT_TRUE(vor1->second.failure_keys.count(FAIL_PANEL_POWER));
}

}  // namespace
