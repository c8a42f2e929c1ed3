// The aircraft flies as physics has it: the turn its bank and airspeed
// make, less what the slip spends; the vertical speed its altitude's
// change; fuel, temperature and the altimeter's reading as a pilot reads
// them; and the tokens in the units a module reads them.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "host/core/panel_events.h"
#include "host/sim/aircraft.h"
#include "host/sim/cockpit_tokens.h"

namespace {

FLIGHT_PROFILE level_profile(double speed, double bank, double slip = 0, double altitude = 3000) {
  FLIGHT_PROFILE p;
  p[FLIGHT_ALTITUDE] = FLIGHT_CURVE({{0, altitude}});
  p[FLIGHT_SPEED] = FLIGHT_CURVE({{0, speed}});
  p[FLIGHT_BANK] = FLIGHT_CURVE({{0, bank}});
  p[FLIGHT_SLIP] = FLIGHT_CURVE({{0, slip}});
  return p;
}

AIRCRAFT flown(FLIGHT_PROFILE profile, double seconds, double heading = 0, bool fuel = true) {
  AIRCRAFT aircraft(std::move(profile), {.lat = 47.5, .lon = -122.3}, heading, 40);
  aircraft.advance(seconds, fuel);
  return aircraft;
}

TEST(AIRCRAFT, StandardRateBankTurnsThreeDegreesASecond) {
  for (double speed : {70.0, 110.0, 160.0}) {
    AIRCRAFT a = flown(level_profile(speed, standard_rate_bank(speed)), 20);
    EXPECT_NEAR(a.state().turn_rate, 3.0, 1e-9) << speed;
    EXPECT_NEAR(a.state().heading, 60.0, 1e-6) << speed;
  }
  // The faster the aircraft, the steeper the bank a standard rate takes.
  EXPECT_NEAR(standard_rate_bank(110), 16.8, 0.05);
  EXPECT_LT(standard_rate_bank(90), standard_rate_bank(140));
}

struct SLIP_CASE {
  double bank, slip;
  double turn_rate;  // as a share of the coordinated turn's
};

// Banked with the ball out to the low wing, the aircraft slips instead of
// turning; ball out the other way, it skids round faster.
TEST(AIRCRAFT, SlipSpendsBankThatWouldTurn) {
  const SLIP_CASE cases[] = {{15, 0, 1}, {15, 15, 0}, {-15, -15, 0}, {0, 0, 0}};
  for (const SLIP_CASE& c : cases) {
    AIRCRAFT a = flown(level_profile(100, c.bank, c.slip), 10);
    double coordinated = flown(level_profile(100, c.bank), 10).state().turn_rate;
    EXPECT_NEAR(a.state().turn_rate, coordinated * c.turn_rate, 1e-9) << c.bank << " " << c.slip;
  }
  EXPECT_GT(flown(level_profile(100, 15, -5), 1).state().turn_rate,
            flown(level_profile(100, 15), 1).state().turn_rate);
  EXPECT_NEAR(flown(level_profile(100, 20, 20), 30).state().heading, 0, 1e-9) << "a forward slip holds its heading";
}

// What the vertical speed adds up to is what the altimeter shows.
TEST(AIRCRAFT, VerticalSpeedIsTheAltitudesRateOfChange) {
  FLIGHT_PROFILE p = level_profile(100, 0);
  p[FLIGHT_ALTITUDE] = FLIGHT_CURVE({{0, 3000}, {10, 3000}, {70, 4000}, {80, 4000}});
  AIRCRAFT a(p, {}, 0, 40);
  double climbed = 0, peak = 0;
  for (int i = 1; i <= 8000; ++i) {
    double before = a.state().vertical_speed_fpm;
    a.advance(i * 0.01, true);
    climbed += (before + a.state().vertical_speed_fpm) / 2 / 60 * 0.01;
    peak = std::max(peak, a.state().vertical_speed_fpm);
  }
  EXPECT_NEAR(climbed, 1000, 0.05);
  EXPECT_GT(peak, 1000);
  EXPECT_LT(peak, 1600);
  EXPECT_EQ(a.state().vertical_speed_fpm, 0);
  EXPECT_GT(flown(p, 40).state().pitch, flown(p, 5).state().pitch) << "nose up in the climb";
}

TEST(AIRCRAFT, FliesWhereItsHeadingPoints) {
  AIRCRAFT north = flown(level_profile(120, 0), 60, 0);
  GROUND_OFFSET d = earth_offset({.lat = 47.5, .lon = -122.3}, north.state().position);
  EXPECT_NEAR(d.north, 2 * METRES_PER_NAUTICAL_MILE, 0.5);
  EXPECT_NEAR(d.east, 0, 0.01);
  AIRCRAFT east = flown(level_profile(120, 0), 60, 90);
  d = earth_offset({.lat = 47.5, .lon = -122.3}, east.state().position);
  EXPECT_NEAR(d.east, 2 * METRES_PER_NAUTICAL_MILE, 0.5);
}

TEST(AIRCRAFT, BurnsFuelOnlyWithTheSelectorOn) {
  EXPECT_NEAR(flown(level_profile(100, 0), 3600).state().fuel_gal, 40 - 8.5, 1e-6);
  EXPECT_EQ(flown(level_profile(100, 0), 3600, 0, false).state().fuel_gal, 40);
  EXPECT_EQ(flown(level_profile(100, 0), 5 * 3600).state().fuel_gal, 0) << "an empty tank stays empty";
}

TEST(AIRCRAFT, AirCoolsWithAltitude) {
  FLIGHT_PROFILE p = level_profile(100, 0, 0, 5000);
  p[FLIGHT_TEMPERATURE] = FLIGHT_CURVE({{0, 15}});
  EXPECT_NEAR(flown(p, 1).state().outside_air_c, 15 - 9.906, 1e-9);
}

struct ALTIMETER_CASE {
  double altitude, qnh, setting, reads;
};

// Set to the day's pressure the altimeter reads true; each hundredth of an
// inch on the setting reads about ten feet more.
TEST(AIRCRAFT, AltimeterReadsFromItsSetting) {
  const ALTIMETER_CASE cases[] = {
      {3000, 30.12, 30.12, 3000}, {3000, 29.92, 29.92, 3000}, {0, 29.50, 29.50, 0},
      {3000, 30.12, 29.92, 2819}, {3000, 29.92, 30.02, 3090}, {10000, 29.92, 29.92, 10000},
  };
  for (const ALTIMETER_CASE& c : cases)
    EXPECT_NEAR(indicated_altitude(c.altitude, c.qnh, c.setting), c.reads, 1.0)
        << c.altitude << " ft, qnh " << c.qnh << ", set " << c.setting;
  EXPECT_EQ(indicated_altitude(3000, 30.12, 0), 3000) << "no setting yet";
}

struct TOKEN_CASE {
  uint32_t token;
  double value;
};

// Climbing at 1,000 fpm, banked 20 degrees left, nose 5 up, ball a
// quarter right, 10 degrees C outside.
TEST(AIRCRAFT, TokensInTheUnitsAModuleReadsThem) {
  AIRCRAFT_STATE a;
  a.altitude_ft = 3000;
  a.vertical_speed_fpm = 1000;
  a.bank = -20;
  a.pitch = 5;
  a.slip = 5;
  a.turn_rate = -1.5;
  a.heading = 123;
  a.outside_air_c = 10;
  a.fuel_gal = 33;
  a.controls = {.elevator = 10, .trim = -5, .aileron = 3, .rudder = -2};
  TOKEN_STORE tokens;
  token_store_set(tokens, TOKEN_ALTIMETER_SETTING, STANDARD_QNH);
  cockpit_tokens_write(tokens, a, {}, {});
  const TOKEN_CASE cases[] = {
      {74, 3000},  {65, 1000 / 196.8504 * 256},
      {80, 20},    {78, -5},
      {69, 31.75}, {70, -273},
      {83, 123},   {350, 10.0 / 256},
      {386, 33},   {782, 10 * std::numbers::pi / 180},
      {783, -5 * std::numbers::pi / 180}, {784, 3 * std::numbers::pi / 180},
      {786, -2 * std::numbers::pi / 180}, {279, 0},
      {43, 0},     {848, 1},
      {52, 0},
  };
  for (const TOKEN_CASE& c : cases) EXPECT_NEAR(token_store_get(tokens, c.token), c.value, 1e-3) << c.token;
  // Without panel power the turn coordinator's gyro stops and its flag shows.
  cockpit_tokens_write(tokens, a, {}, {FAIL_PANEL_POWER});
  EXPECT_EQ(token_store_get(tokens, 279), 1);
}

}  // namespace
