// Scenarios flown on the TIVERON panel: the instruments agree on one
// aircraft. A standard-rate turn puts the turn coordinator's wing on its
// mark, the ball shows the slip, and the VOR needles and TO/FROM windows
// follow the aircraft past their stations.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include "host/core/needle_calibration.h"
#include "host/sim/flight_player.h"
#include "tests/host/support/host_fixture.h"

namespace {

// A station `north` and `east` nautical miles from the start.
std::string station_at(double north, double east) {
  EARTH_POINT p = earth_moved({START_LAT, START_LON},
                              {.east = east * METRES_PER_NAUTICAL_MILE, .north = north * METRES_PER_NAUTICAL_MILE});
  char text[160];
  std::snprintf(text, sizeof text, "{\"ident\": \"TST\", \"lat\": %.7f, \"lon\": %.7f}", p.lat, p.lon);
  return text;
}

class FLIGHT_PHYSICS : public HOST_TEST {
 protected:
  // Flies the scenario, calling `at_tick` after each tick with its time.
  void fly(const std::string& json, const std::function<void(double t)>& at_tick) {
    scenario = std::make_unique<SCENARIO>(scenario_parse(json, "test flight"));
    player = std::make_unique<FLIGHT_PLAYER>(*host, *scenario, 24);
    while (!player->finished()) {
      double t = player->tick_time(player->next_tick());
      player->tick();
      at_tick(t);
    }
  }
  double direction(const char* gauge_name, int element, PIXPOINT mark) const {
    PIXPOINT pivot = gauge(gauge_name).tree.nodes.at(element).element->position;
    return direction_degrees(pivot.x, pivot.y, mark.x, mark.y);
  }
  static double shown(const ELEMENT_STATE& s) {
    double d = std::fmod(s.angle, 360.0);
    return d < 0 ? d + 360 : d;
  }
  double token(uint32_t t) const { return token_store_get(host->tokens(), t); }

  std::unique_ptr<SCENARIO> scenario;
  std::unique_ptr<FLIGHT_PLAYER> player;
};

constexpr int TURN_AIRPLANE = 3, TURN_BALL = 2;

struct TURN_CASE {
  const char* what;
  double bank_sign;
  PIXPOINT mark;  // the turn index mark beside "R" or "L"
};

void PrintTo(const TURN_CASE& c, std::ostream* out) { *out << c.what; }

class STANDARD_RATE : public FLIGHT_PHYSICS, public ::testing::WithParamInterface<TURN_CASE> {};

// Banked for a standard rate (three degrees a second at 100 kt), the
// miniature airplane's wing lies on the turn index mark, the heading turns
// 30 degrees in ten seconds and the ball stays centred.
TEST_P(STANDARD_RATE, PutsTheWingOnItsMark) {
  const TURN_CASE& c = GetParam();
  double bank = c.bank_sign * standard_rate_bank(100);
  std::string json = flight_text(0, "", "{\"t\": 3, \"bank\": 0}, {\"t\": 6, \"bank\": " + std::to_string(bank) + "}", 20);
  double heading_at_10 = 0;
  fly(json, [&](double t) {
    if (std::abs(t - 10) < 1e-9) heading_at_10 = player->aircraft().heading;
  });
  EXPECT_NEAR(token(70), c.bank_sign * 546, 0.5);
  EXPECT_NEAR(shown(state("turn", TURN_AIRPLANE)), direction("turn", TURN_AIRPLANE, c.mark), 0.3);
  EXPECT_NEAR(degrees_signed(player->aircraft().heading - heading_at_10), c.bank_sign * 30, 0.01);
  EXPECT_EQ(state("turn", TURN_BALL).x, 0);
  EXPECT_EQ(state("turn", TURN_BALL).y, 0);
}

INSTANTIATE_TEST_SUITE_P(TIVERON, STANDARD_RATE,
                         ::testing::Values(TURN_CASE{"right, on the R mark", 1, {240, 178}},
                                           TURN_CASE{"left, on the L mark", -1, {237, 110}}));

struct BALL_CASE {
  const char* what;
  double bank, slip;
  int side;  // -1 left of centre, 0 centred, 1 right
};

void PrintTo(const BALL_CASE& c, std::ostream* out) { *out << c.what; }

class BALL : public FLIGHT_PHYSICS, public ::testing::WithParamInterface<BALL_CASE> {};

// The ball sits where the apparent vertical points: centred in a
// coordinated turn, out toward the low wing in a slip, out to the outside
// of a skid; it climbs its tube the further out it goes, and stops against
// the tube's end (the token's 127, 71.4 px out) however hard the aircraft
// slips.
TEST_P(BALL, CentredWhenCoordinatedAndOutWithSlip) {
  const BALL_CASE& c = GetParam();
  fly(flight_text(0, ", \"bank\": " + std::to_string(c.bank) + ", \"slip\": " + std::to_string(c.slip), "", 2),
      [](double) {});
  const ELEMENT_STATE& ball = state("turn", TURN_BALL);
  const double tube_end = 0.5625 * 127;
  double tube_pixels = std::min(0.5625 * 127 * std::abs(c.slip) / 20, tube_end);
  EXPECT_LE(std::abs(ball.x), tube_end) << "the ball's centre inside the tube";
  EXPECT_NEAR(ball.x, c.side * tube_pixels, 1e-6);
  EXPECT_NEAR(ball.y, -tube_pixels / 9, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(TIVERON, BALL,
                         ::testing::Values(BALL_CASE{"coordinated right turn", 16, 0, 0},
                                           BALL_CASE{"coordinated left turn", -16, 0, 0},
                                           BALL_CASE{"slipping right turn", 16, 5, 1},
                                           BALL_CASE{"slipping left turn", -16, -5, -1},
                                           BALL_CASE{"skidding right turn", 16, -5, -1},
                                           BALL_CASE{"wings level, right rudder", 0, -6, -1},
                                           BALL_CASE{"full slip right, against the tube's end", 0, 24, 1},
                                           BALL_CASE{"full skid left, against the tube's end", 30, -30, -1}));

constexpr int VOR1_TO_FROM = 2, VOR1_COURSE_NEEDLE = 4, VOR2_TO_FROM = 2, VOR2_COURSE_NEEDLE = 3;

// On the radial the course leads along, both needles centre on their
// marks; a course ten degrees off puts them full scale.
TEST_F(FLIGHT_PHYSICS, VorNeedleCentresOnTheSelectedRadial) {
  std::string station = station_at(8, 0);
  std::string radios = ", \"nav1\": {\"station\": " + station + ", \"course\": 0}, \"nav2\": {\"station\": " +
                       station + ", \"course\": 0}";
  std::vector<double> vor1, vor2;
  fly(flight_text(0, radios, "{\"t\": 5, \"nav1\": {\"course\": 10}, \"nav2\": {\"course\": 350}}", 8), [&](double t) {
    if (std::abs(t - 4) < 1e-9 || std::abs(t - 7) < 1e-9) {
      vor1.push_back(shown(state("vor1", VOR1_COURSE_NEEDLE)));
      vor2.push_back(shown(state("vor2", VOR2_COURSE_NEEDLE)));
      EXPECT_EQ(state("vor1", VOR1_TO_FROM).frame, 0) << "TO at " << t;
      EXPECT_EQ(state("vor2", VOR2_TO_FROM).frame, 0) << "TO at " << t;
    }
  });
  ASSERT_EQ(vor1.size(), 2u);
  EXPECT_NEAR(vor1[0], direction("vor1", VOR1_COURSE_NEEDLE, {147, 200}), 1e-6) << "centred";
  EXPECT_NEAR(vor2[0], direction("vor2", VOR2_COURSE_NEEDLE, {149, 200}), 1e-6) << "centred";
  // Course 010 with the station dead ahead: the course line lies left.
  EXPECT_NEAR(vor1[1], direction("vor1", VOR1_COURSE_NEEDLE, {57, 190}), 1e-6) << "full left";
  EXPECT_NEAR(vor2[1], direction("vor2", VOR2_COURSE_NEEDLE, {210, 192}), 1e-6) << "full right";
}

// Flying east past a station half a mile north, on course 090: TO until
// the aircraft comes abeam, FROM after it, in both windows.
TEST_F(FLIGHT_PHYSICS, ToFromFlipsAbeamOfTheStation) {
  double abeam_east_nm = 1.01;  // 100 kt: 36.36 s to get there, between two ticks
  std::string station = station_at(0.5, abeam_east_nm);
  std::string radios = ", \"nav1\": {\"station\": " + station + ", \"course\": 90}, \"nav2\": {\"station\": " +
                       station + ", \"course\": 90}";
  double last_to = -1, first_from = -1;
  fly(flight_text(90, radios, "", 60), [&](double t) {
    double east = earth_offset({START_LAT, START_LON}, player->aircraft().position).east / METRES_PER_NAUTICAL_MILE;
    int vor1 = state("vor1", VOR1_TO_FROM).frame, vor2 = state("vor2", VOR2_TO_FROM).frame;
    EXPECT_EQ(vor1, vor2) << t;
    EXPECT_EQ(vor1, east < abeam_east_nm ? 0 : 1) << t << " s, " << east << " nm east";
    if (vor1 == 0) last_to = t;
    if (vor1 == 1 && first_from < 0) first_from = t;
  });
  EXPECT_NEAR(last_to, 36.36, 0.05);
  EXPECT_NEAR(first_from, 36.36, 0.05);
  EXPECT_EQ(token(43), 2);
  EXPECT_EQ(token(52), 2);
}

// Tuned to nothing, or to a station out of range, the window shows OFF
// and, on the first receiver, the warning flags.
TEST_F(FLIGHT_PHYSICS, ToFromShowsOffWithoutASignal) {
  fly(flight_text(0, ", \"nav1\": {\"station\": " + station_at(60, 0) + ", \"course\": 0}, \"nav2\": {\"station\": null}", "", 1),
      [](double) {});
  EXPECT_EQ(state("vor1", VOR1_TO_FROM).frame, 2);
  EXPECT_EQ(state("vor2", VOR2_TO_FROM).frame, 2);
  EXPECT_EQ(token(848), 1);
}

}  // namespace
