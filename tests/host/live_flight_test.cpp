// The flight `gaugehost live` flies, on the TIVERON panel: a scenario plays
// as the player flies it, the pilot takes it over with no reading jumping,
// the keys move the aircraft the way they say and what they leave holds,
// overrides sit over the aircraft's tokens, and the flight goes on in a new
// host as long as it is flown, keeping no more than it began with.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "host/session/default_panel.h"
#include "host/core/element_state.h"
#include "host/sim/live_flight.h"
#include "tests/host/support/host_fixture.h"

namespace {

constexpr int TICKS = 24;
constexpr double TICK = 1.0 / TICKS;

SCENARIO scenario_of(const std::string& keyframes, double duration = 20, const std::string& rest = "") {
  return scenario_parse(flight_text(30, "", keyframes, duration, rest), "live.json");
}

// A token in the units a pilot reads it.
double reading(const PANEL_HOST& host, uint32_t token) {
  return token_store_get(host.tokens(), token) / token_name_of(token)->raw_per_unit;
}

class LIVE : public HOST_TEST {
 protected:
  void fly(LIVE_FLIGHT& flight, double seconds, const std::function<void()>& after_tick = [] {}) {
    for (int64_t n = std::llround(seconds * flight.ticks_per_second()); n > 0; --n) {
      flight.tick();
      after_tick();
    }
  }
  // The host torn down and another made, as a reload makes it, with the
  // tokens, failures and GPS records carried over.
  void host_replace() {
    TOKEN_STORE tokens = host->tokens();
    FAILURE_SET failures = host->failures();
    GPS_RECORDS gps = host->gps();
    host.reset();
    host = host_make();
    host->tokens() = tokens;
    host->failures() = failures;
    host->gps() = gps;
  }
};

struct TICK_RECORD {
  std::unordered_map<uint32_t, double> tokens;
  std::vector<std::vector<ELEMENT_STATE>> states;
  EARTH_POINT position;
};

bool same(const std::vector<std::vector<ELEMENT_STATE>>& a, const std::vector<std::vector<ELEMENT_STATE>>& b) {
  if (a.size() != b.size()) return false;
  for (size_t g = 0; g < a.size(); ++g) {
    if (a[g].size() != b[g].size()) return false;
    for (size_t e = 0; e < a[g].size(); ++e)
      if (!element_state_same(a[g][e], b[g][e])) return false;
  }
  return true;
}

TICK_RECORD record_of(const PANEL_HOST& host, const AIRCRAFT_STATE& aircraft) {
  TICK_RECORD r{host.tokens().values, {}, aircraft.position};
  for (const auto& gauge : host.gauges()) r.states.push_back(gauge->states);
  return r;
}

// The default flight, with its settings, failures and held knobs, played
// live moves every token and every gauge exactly as the player does.
TEST_F(LIVE, AScenarioPlaysAsThePlayerFliesIt) {
  SCENARIO scenario = default_flight();
  std::vector<TICK_RECORD> played;
  std::vector<std::string> played_events;
  {
    FLIGHT_PLAYER player(*host, scenario, TICKS);
    while (!player.finished()) {
      player.tick();
      played.push_back(record_of(*host, player.aircraft()));
    }
    for (const FLIGHT_EVENT& e : player.events()) played_events.push_back(e.text);
  }
  host_replace();
  host->tokens() = {};
  host->failures().clear();
  gps_records_reset(host->gps());

  LIVE_FLIGHT flight(*host, scenario, TICKS);
  for (size_t n = 0; n < played.size(); ++n) {
    ASSERT_TRUE(flight.scenario_playing()) << "tick " << n;
    flight.tick();
    TICK_RECORD live = record_of(*host, flight.aircraft());
    ASSERT_EQ(live.tokens, played[n].tokens) << "tick " << n;
    ASSERT_TRUE(same(live.states, played[n].states)) << "tick " << n;
    ASSERT_EQ(live.position.lat, played[n].position.lat) << "tick " << n;
    ASSERT_EQ(live.position.lon, played[n].position.lon) << "tick " << n;
  }
  // At its end the pilot has it, with the scenario's record kept.
  EXPECT_FALSE(flight.scenario_playing());
  std::vector<std::string> events;
  for (const FLIGHT_EVENT& e : flight.events()) events.push_back(e.text);
  EXPECT_EQ(events, played_events);
  EXPECT_EQ(flight.presses().size(), scenario.presses.size());
  fly(flight, 1);
  EXPECT_NEAR(flight.time(), scenario.duration_ms / 1000.0 + 1, 1e-9) << "flying on past the end";
}

// Played again from its start, after the pilot flew it elsewhere and held
// a token, on stores set back as they began, the scenario flies as it did:
// the pilot's controls and holds are let go with the flight they made.
TEST_F(LIVE, AScenarioPlayedAgainFliesAsItDid) {
  SCENARIO scenario = default_flight();
  std::vector<bool> shown;
  for (const PANEL_WINDOW& window : host->windows()) shown.push_back(window.visible);
  LIVE_FLIGHT flight(*host, scenario, TICKS);
  fly(flight, 12);
  TICK_RECORD first = record_of(*host, flight.aircraft());
  size_t first_events = flight.events().size();
  flight.take_over();
  flight.controls_set({.roll = 1, .pitch = 1});
  flight.token_override(TOKEN_ALTITUDE, 9000);
  fly(flight, 3);
  for (auto& [token, value] : host->tokens().values) token_store_set(host->tokens(), token, 0);
  host->failures().clear();
  gps_records_reset(host->gps());
  for (size_t i = 0; i < shown.size(); ++i) host->window_visible_set(i, shown[i]);
  flight.scenario_restart();
  EXPECT_TRUE(flight.scenario_playing());
  EXPECT_TRUE(flight.overrides().empty());
  EXPECT_EQ(flight.controls().roll, 0);
  fly(flight, 12);
  TICK_RECORD again = record_of(*host, flight.aircraft());
  EXPECT_EQ(again.tokens, first.tokens);
  EXPECT_TRUE(same(again.states, first.states));
  EXPECT_EQ(again.position.lat, first.position.lat);
  EXPECT_EQ(flight.events().size(), first_events) << "its events are the new flight's alone";
}

struct JUMP_CASE {
  const char* what;
  std::string keyframes;
  double take_over_at;
};

void PrintTo(const JUMP_CASE& c, std::ostream* out) { *out << c.what; }

class TAKE_OVER : public LIVE, public ::testing::WithParamInterface<JUMP_CASE> {};

// Taken over at any moment, every reading carries on from where it was at
// the rate it was moving: a tick's change differs from the one before by
// no more than what the aircraft's rates can build up or die away within
// a tick. A rate dropped at once (the aileron centring mid-roll) or a
// value the scenario named outright dropped (its pitch) is a jump.
TEST_P(TAKE_OVER, NoReadingJumps) {
  const JUMP_CASE& c = GetParam();
  LIVE_FLIGHT flight(*host, scenario_of(c.keyframes), TICKS);
  std::vector<std::map<uint32_t, double>> ticks;
  std::vector<AIRCRAFT_STATE> states;
  struct WATCHED {
    uint32_t token;
    double tolerance;  // in its units
  };
  const WATCHED watched[] = {
      {TOKEN_ALTITUDE, 0.5},       {TOKEN_VERTICAL_SPEED, 10}, {TOKEN_TURN_RATE, 0.1}, {TOKEN_BALL, 0.2},
      {TOKEN_PITCH, 0.2},          {TOKEN_BANK, 0.2},          {TOKEN_HEADING, 0.05},  {TOKEN_FUEL, 1e-3},
      {TOKEN_OUTSIDE_AIR, 0.01},   {TOKEN_ELEVATOR, 0.5},      {TOKEN_ELEVATOR_TRIM, 0.1},
      {TOKEN_AILERON, 2.5},        {TOKEN_RUDDER, 0.8},
  };
  auto take = [&] {
    std::map<uint32_t, double> values;
    for (const WATCHED& w : watched) values[w.token] = reading(*host, w.token);
    ticks.push_back(values);
    states.push_back(flight.aircraft());
  };
  fly(flight, c.take_over_at, take);
  ASSERT_TRUE(flight.scenario_playing());
  flight.take_over();
  EXPECT_FALSE(flight.scenario_playing());
  fly(flight, 1, take);
  size_t at = static_cast<size_t>(std::llround(c.take_over_at * TICKS)) - 1;  // the scenario's last tick
  for (size_t n = at; n < at + 2; ++n)
    for (const WATCHED& w : watched) {
      double before = ticks[n][w.token] - ticks[n - 1][w.token];
      double after = ticks[n + 1][w.token] - ticks[n][w.token];
      EXPECT_NEAR(after, before, w.tolerance)
          << token_name_of(w.token)->name << " from " << ticks[n][w.token] << ", tick " << n - at << " after";
    }
  // The speed shows only in the way the aircraft makes; both it and the
  // slip may change their rate by what their acceleration allows a tick.
  auto allowed = [](const LIVE_AXIS& axis) { return 1.5 * axis.acceleration * TICK * TICK; };
  for (size_t n = at; n < at + 2; ++n) {
    EXPECT_NEAR(states[n + 1].speed_kt - states[n].speed_kt, states[n].speed_kt - states[n - 1].speed_kt,
                allowed(LIVE_SPEED))
        << "speed from " << states[n].speed_kt << ", tick " << n - at << " after";
    EXPECT_NEAR(states[n + 1].slip - states[n].slip, states[n].slip - states[n - 1].slip, allowed(LIVE_SLIP))
        << "slip from " << states[n].slip << ", tick " << n - at << " after";
  }
  double before = earth_distance(states[at - 1].position, states[at].position);
  double after = earth_distance(states[at].position, states[at + 1].position);
  EXPECT_NEAR(after, before, 0.01 * before) << "metres flown in a tick";
  EXPECT_NEAR(flight.time(), c.take_over_at + 1 - TICK, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    TIVERON, TAKE_OVER,
    ::testing::Values(
        JUMP_CASE{"rolling into a right turn", R"({"t": 2, "bank": 0}, {"t": 8, "bank": 25})", 5},
        JUMP_CASE{"in a steady left turn", R"({"t": 2, "bank": 0}, {"t": 5, "bank": -20})", 9},
        JUMP_CASE{"pulling up into a climb, speeding up",
                  R"({"t": 2, "altitude": 3000, "speed": 100}, {"t": 18, "altitude": 3400, "speed": 130})", 6},
        JUMP_CASE{"descending, slipping",
                  R"({"t": 1, "altitude": 3000}, {"t": 6, "slip": 0}, {"t": 10, "slip": 10}, {"t": 15, "altitude": 2700})",
                  8},
        JUMP_CASE{"pitch and aileron named outright",
                  R"({"t": 1, "pitch": 6, "controls": {"aileron": 5}}, {"t": 10, "pitch": 8})", 6}));

struct CONTROL_CASE {
  const char* what;
  LIVE_CONTROLS held;
  double AIRCRAFT_STATE::*quantity;
  double start, limit;  // the standard day's, and where a key held long enough leaves it
  uint32_t token;
  int token_sign;  // which way the token reads it, or 0 for none
};

void PrintTo(const CONTROL_CASE& c, std::ostream* out) { *out << c.what; }

class CONTROL : public LIVE, public ::testing::WithParamInterface<CONTROL_CASE> {};

// A key held moves its quantity its way up to the limit and no further;
// let go, the quantity holds where the key left it.
TEST_P(CONTROL, MovesItsReadingAndHoldsWhenLetGo) {
  const CONTROL_CASE& c = GetParam();
  LIVE_FLIGHT flight(*host, std::nullopt, TICKS);
  fly(flight, 1);
  EXPECT_EQ(flight.aircraft().*c.quantity, c.start);
  flight.controls_set(c.held);
  fly(flight, 2);
  double moved = flight.aircraft().*c.quantity;
  EXPECT_GT((moved - c.start) * (c.limit - c.start), 0) << "moved toward " << c.limit << ": " << moved;
  if (c.token_sign) {
    EXPECT_GT(reading(*host, c.token) * c.token_sign * (c.limit - c.start), 0);
  }
  double furthest = moved;
  fly(flight, 20, [&] {
    double q = flight.aircraft().*c.quantity;
    EXPECT_LE(std::abs(q - c.start), std::abs(c.limit - c.start) + 1e-9) << "beyond the limit";
    furthest = q;
  });
  double span = std::abs(c.limit - c.start);
  EXPECT_NEAR(furthest, c.limit, 0.01 * span) << "held long enough, at the limit";

  // Let go part of the way back, it stays there.
  flight.controls_set({.roll = -c.held.roll, .pitch = -c.held.pitch, .rudder = -c.held.rudder,
                       .throttle = -c.held.throttle});
  fly(flight, 1);
  flight.controls_set({});
  fly(flight, 1);
  double left = flight.aircraft().*c.quantity;
  EXPECT_GT(std::abs(left - c.start), 0.01 * span) << left;
  EXPECT_GT(std::abs(left - c.limit), 0.01 * span) << left;
  EXPECT_LT((left - c.start) / (c.limit - c.start), 1) << left;
  fly(flight, 10);
  EXPECT_NEAR(flight.aircraft().*c.quantity, left, 1e-9) << "held when let go";
}

INSTANTIATE_TEST_SUITE_P(
    TIVERON, CONTROL,
    ::testing::Values(
        CONTROL_CASE{"roll right banks right", {.roll = 1}, &AIRCRAFT_STATE::bank, 0, 45, TOKEN_BANK, 1},
        CONTROL_CASE{"roll left banks left", {.roll = -1}, &AIRCRAFT_STATE::bank, 0, -45, TOKEN_BANK, 1},
        CONTROL_CASE{"pitch up climbs", {.pitch = 1}, &AIRCRAFT_STATE::vertical_speed_fpm, 0, 1500,
                     TOKEN_VERTICAL_SPEED, 1},
        CONTROL_CASE{"pitch down descends", {.pitch = -1}, &AIRCRAFT_STATE::vertical_speed_fpm, 0, -1500,
                     TOKEN_VERTICAL_SPEED, 1},
        CONTROL_CASE{"right rudder puts the ball out left", {.rudder = 1}, &AIRCRAFT_STATE::slip, 0, -15,
                     TOKEN_BALL, 1},
        CONTROL_CASE{"left rudder puts the ball out right", {.rudder = -1}, &AIRCRAFT_STATE::slip, 0, 15,
                     TOKEN_BALL, 1},
        CONTROL_CASE{"throttle up speeds up", {.throttle = 1}, &AIRCRAFT_STATE::speed_kt, 110, 180, 0, 0},
        CONTROL_CASE{"throttle down slows down", {.throttle = -1}, &AIRCRAFT_STATE::speed_kt, 110, 50, 0, 0}));

// The page sends what it reads; the flight holds each within -1..1 and
// lets go of what is not a number.
TEST_F(LIVE, ControlsAreHeldWithinTheirRange) {
  LIVE_FLIGHT flight(*host, std::nullopt, TICKS);
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct CASE {
    LIVE_CONTROLS sent, held;
  };
  const CASE cases[] = {
      {{0.25, -0.5, 0.75, -1}, {0.25, -0.5, 0.75, -1}},
      {{7, -7, 1.5, -1e300}, {1, -1, 1, -1}},
      {{nan, inf, -inf, nan}, {0, 0, 0, 0}},
  };
  for (const CASE& c : cases) {
    flight.controls_set(c.sent);
    const LIVE_CONTROLS& held = flight.controls();
    EXPECT_EQ(held.roll, c.held.roll);
    EXPECT_EQ(held.pitch, c.held.pitch);
    EXPECT_EQ(held.rudder, c.held.rudder);
    EXPECT_EQ(held.throttle, c.held.throttle);
  }
  fly(flight, 2);
  EXPECT_EQ(flight.aircraft().bank, 0) << "a control let go moves nothing";
}

// A scenario may leave the aircraft beyond a limit the keys keep to: there
// it stays, a key pushing further does nothing, and one pushing back
// brings it in.
TEST_F(LIVE, BeyondALimitTheKeysOnlyBringItBack) {
  LIVE_FLIGHT flight(*host, scenario_of(R"({"t": 1, "bank": 60, "speed": 200})", 2), TICKS);
  fly(flight, 3);
  ASSERT_FALSE(flight.scenario_playing());
  EXPECT_EQ(flight.aircraft().bank, 60);
  EXPECT_EQ(flight.aircraft().speed_kt, 200);
  flight.controls_set({.roll = 1, .throttle = 1});
  fly(flight, 2);
  EXPECT_EQ(flight.aircraft().bank, 60);
  EXPECT_EQ(flight.aircraft().speed_kt, 200);
  flight.controls_set({.roll = -1, .throttle = -1});
  fly(flight, 2);
  EXPECT_LT(flight.aircraft().bank, 60 - 20);
  EXPECT_LT(flight.aircraft().speed_kt, 200 - 5);
}

// What the quantities do to the rest: banked right the heading turns right
// at the rate the bank gives; climbing, the altitude rises, the nose comes
// up and the fuel flows faster.
TEST_F(LIVE, TheAircraftFliesWhatThePilotHolds) {
  LIVE_FLIGHT flight(*host, std::nullopt, TICKS);
  flight.controls_set({.roll = 1, .pitch = 1});
  fly(flight, 1);
  flight.controls_set({});
  fly(flight, 3);
  AIRCRAFT_STATE before = flight.aircraft();
  ASSERT_GT(before.bank, 5);
  ASSERT_GT(before.vertical_speed_fpm, 200);
  fly(flight, 10);
  const AIRCRAFT_STATE& after = flight.aircraft();
  EXPECT_NEAR(degrees_signed(after.heading - before.heading),
              10 * aircraft_turn_rate(before.bank, before.slip, before.speed_kt), 1e-6);
  EXPECT_NEAR(after.altitude_ft - before.altitude_ft, before.vertical_speed_fpm * 10 / 60, 1e-6);
  EXPECT_GT(after.pitch, cockpit_standard_day_state().pitch);
  EXPECT_GT(after.fuel_flow_gph, aircraft_fuel_flow(0));
  EXPECT_LT(after.fuel_gal, before.fuel_gal);
  EXPECT_GT(reading(*host, TOKEN_TURN_RATE), 0);
}

// Without a scenario the panel starts as a single picture shows it.
TEST_F(LIVE, WithoutAScenarioStartsOnTheStandardDay) {
  TOKEN_STORE expected;
  GPS_RECORDS gps = host->gps();
  cockpit_standard_day_write(expected, gps, host->failures());
  LIVE_FLIGHT flight(*host, std::nullopt, TICKS);
  flight.tick();
  for (const auto& [token, value] : expected.values)
    EXPECT_EQ(token_store_get(host->tokens(), token), value) << token_name_of(token)->name;
  EXPECT_EQ(flight.time(), 0);
  fly(flight, 30);
  EXPECT_NEAR(flight.aircraft().altitude_ft, STANDARD_DAY_ALTITUDE_FT, 1e-9);
  EXPECT_NEAR(flight.aircraft().heading, 0, 1e-9);
  EXPECT_GT(flight.aircraft().position.lat, cockpit_standard_day_state().position.lat) << "flying north";
}

// An override sits over the aircraft's value from the moment it is made;
// let go, a token the aircraft writes is its own again at the next tick,
// and one it does not (a setting) takes back what it held before.
TEST_F(LIVE, OverridesHoldAndLetGo) {
  LIVE_FLIGHT flight(*host, scenario_of(R"({"t": 10, "altitude": 3500})", 20), TICKS);
  fly(flight, 2);
  double altitude_raw = 5000 * token_name_of(TOKEN_ALTITUDE)->raw_per_unit;
  flight.token_override(TOKEN_ALTITUDE, altitude_raw);
  flight.token_override(TOKEN_FUEL_SELECTOR, 0);
  EXPECT_EQ(token_store_get(host->tokens(), TOKEN_ALTITUDE), altitude_raw);
  EXPECT_EQ(flight.overrides().size(), 2u);
  double fuel = flight.aircraft().fuel_gal;
  fly(flight, 5, [&] {
    EXPECT_EQ(token_store_get(host->tokens(), TOKEN_ALTITUDE), altitude_raw);
    EXPECT_EQ(token_store_get(host->tokens(), TOKEN_FUEL_SELECTOR), 0);
  });
  EXPECT_EQ(flight.aircraft().fuel_gal, fuel) << "the selector held off: no fuel burnt";
  flight.take_over();
  fly(flight, 1);
  EXPECT_EQ(token_store_get(host->tokens(), TOKEN_ALTITUDE), altitude_raw) << "kept over the take-over";

  flight.token_override(TOKEN_ALTITUDE, std::nullopt);
  flight.token_override(TOKEN_FUEL_SELECTOR, std::nullopt);
  EXPECT_TRUE(flight.overrides().empty());
  EXPECT_EQ(token_store_get(host->tokens(), TOKEN_FUEL_SELECTOR), 1) << "back on both";
  flight.tick();
  const AIRCRAFT_STATE& a = flight.aircraft();
  EXPECT_NEAR(reading(*host, TOKEN_ALTITUDE),
              indicated_altitude(a.altitude_ft, a.qnh, token_store_get(host->tokens(), TOKEN_ALTIMETER_SETTING)),
              0.01);
  EXPECT_GT(a.altitude_ft, 3000) << "climbing";
  fly(flight, 1);
  EXPECT_LT(flight.aircraft().fuel_gal, fuel);
}

// A setting made by hand acts on whichever is flying, as a keyframe's does.
TEST_F(LIVE, SettingsByHandActOnWhicheverFlies) {
  for (bool scenario : {true, false}) {
    SCOPED_TRACE(scenario ? "scenario playing" : "pilot flying");
    LIVE_FLIGHT flight(*host, scenario ? std::optional(scenario_of("", 20)) : std::nullopt, TICKS);
    fly(flight, 1);
    size_t events = flight.events().size();
    using KIND = SCENARIO_SETTING_KIND;
    flight.setting_apply({.kind = KIND::ALTIMETER_SETTING, .value = 30.12});
    flight.setting_apply({.kind = KIND::NAV1_COURSE, .value = 270});
    flight.setting_apply({.kind = KIND::NAV2_STATION, .station = NAV_STATION{.ident = "HND"}});
    flight.setting_apply({.kind = KIND::FUEL_QUANTITY, .value = 22.5});
    flight.setting_apply({.kind = KIND::TEMPERATURE_UNITS, .value = 0});
    flight.tick();
    EXPECT_EQ(token_store_get(host->tokens(), TOKEN_ALTIMETER_SETTING), 30.12);
    EXPECT_EQ(token_store_get(host->tokens(), TOKEN_VOR1_COURSE), 270);
    EXPECT_EQ(token_store_get(host->tokens(), TOKEN_TEMPERATURE_UNITS), 0);
    ASSERT_TRUE(flight.radios().nav2);
    EXPECT_EQ(flight.radios().nav2->ident, "HND");
    EXPECT_NEAR(flight.aircraft().fuel_gal, 22.5, 0.01);
    EXPECT_NEAR(reading(*host, TOKEN_FUEL), flight.aircraft().fuel_gal, 1e-9);
    EXPECT_EQ(flight.events().size(), events) << "the scenario's record holds only its own";
  }
}

// Reloaded into a new host mid-flight, and mid-press of a held knob, the
// flight goes on from where it was; the old host is gone for good.
TEST_F(LIVE, GoesOnInANewHost) {
  for (bool scenario : {true, false}) {
    SCOPED_TRACE(scenario ? "scenario playing, a knob held" : "pilot flying");
    host_replace();
    std::optional<SCENARIO> s;
    if (scenario)
      s = scenario_of(R"({"t": 8, "bank": 15})", 20,
                      R"(, "clicks": [{"t": 2, "gauge": "Altimetro", "at": [50, 270], "hold": 3000}])");
    LIVE_FLIGHT flight(*host, s, TICKS);
    if (!scenario) flight.controls_set({.roll = 0.5});
    fly(flight, 3);
    AIRCRAFT_STATE before = flight.aircraft();
    fly(flight, TICK);
    double tick_metres = earth_distance(before.position, flight.aircraft().position);
    before = flight.aircraft();
    host_replace();
    flight.host_set(*host);
    uint64_t frames = host->frames();
    fly(flight, 3);
    EXPECT_EQ(host->frames(), frames + 3 * TICKS);
    EXPECT_NEAR(flight.time(), before.time + 3, 1e-9);
    EXPECT_NEAR(earth_distance(before.position, flight.aircraft().position), 3 * TICKS * tick_metres,
                0.05 * 3 * TICKS * tick_metres);
    EXPECT_NEAR(reading(*host, TOKEN_BANK), flight.aircraft().bank, 1e-6);
    EXPECT_EQ(host->flight_time(), flight.time());
    if (scenario) {
      ASSERT_EQ(flight.presses().size(), 1u);
      EXPECT_TRUE(flight.presses()[0].press.gauge.empty()) << "the held press let go unrecorded";
    }
    fly(flight, 20);
    EXPECT_FALSE(flight.scenario_playing());
  }
}

// A host with no module behind it, for flights far longer than a module's
// frames would make quick.
class BARE_HOST final : public PANEL_HOST {
 public:
  BARE_HOST() : PANEL_HOST(records_) { gps_records_reset(records_); }
  void panel_load(const PANEL_CONFIG&, double) override {}
  void gauge_load(const std::string&, double) override {}
  void frame() override { ++frames_; }
  std::vector<HOST_CALL> frame_recorded() override { return {}; }
  PRESS_REPORT press_start(int32_t x, int32_t y) override { return {.x = x, .y = y}; }
  void press_repeat(PRESS_REPORT&, int32_t) override {}
  PRESS_REPORT hover(int32_t x, int32_t y) override { return {.x = x, .y = y}; }
  const std::string& module_path() const override { return path_; }

 private:
  static inline GPS_RECORDS records_;
  std::string path_ = "none";
};

// An hour flown, every control worked, overrides made and let go and
// settings made all along: the flight keeps no more at the end than after
// its first minute, and a key held the whole way keeps the aircraft
// between the ground and its ceiling.
TEST(LIVE_BARE, AnHourFlownKeepsNoMore) {
  BARE_HOST host;
  LIVE_FLIGHT flight(host, scenario_of(R"({"t": 5, "bank": 10})", 30), FLIGHT_MIN_TICKS_PER_SECOND);
  size_t after_a_minute = 0;
  double lowest = 1e9, highest = -1e9;
  const int64_t hour = 3600LL * FLIGHT_MIN_TICKS_PER_SECOND;
  for (int64_t n = 0; n < hour; ++n) {
    double minute = static_cast<double>(n) / (60.0 * FLIGHT_MIN_TICKS_PER_SECOND);
    // The first half hour nose down, the second nose up, the other keys
    // swinging.
    flight.controls_set({.roll = std::sin(minute), .pitch = minute < 30 ? -1.0 : 1.0, .rudder = std::cos(minute * 3),
                         .throttle = std::sin(minute * 2)});
    if (n % 97 == 0) flight.token_override(TOKEN_ALTITUDE, n % 2 ? std::optional(1.0) : std::nullopt);
    if (n % 89 == 0) flight.setting_apply({.kind = SCENARIO_SETTING_KIND::ALTIMETER_SETTING, .value = 29.5});
    flight.tick();
    if (n == 60 * FLIGHT_MIN_TICKS_PER_SECOND) after_a_minute = flight.held_items();
    lowest = std::min(lowest, flight.aircraft().altitude_ft);
    highest = std::max(highest, flight.aircraft().altitude_ft);
  }
  flight.token_override(TOKEN_ALTITUDE, std::nullopt);
  EXPECT_LE(flight.held_items(), after_a_minute);
  EXPECT_GT(after_a_minute, 0u) << "the scenario's events are held";
  EXPECT_NEAR(flight.time(), 3600 - 1.0 / FLIGHT_MIN_TICKS_PER_SECOND, 1e-6);
  EXPECT_GE(lowest, LIVE_FLOOR_FT);
  EXPECT_LT(lowest, LIVE_FLOOR_FT + 50) << "down near the ground after half an hour nose down";
  EXPECT_LE(highest, LIVE_CEILING_FT);
  EXPECT_GT(highest, LIVE_CEILING_FT - 100) << "up near the ceiling after half an hour nose up";
  EXPECT_EQ(host.frames(), static_cast<uint64_t>(hour));
}

}  // namespace
