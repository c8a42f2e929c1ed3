// A click on the map writes the host's plan plus one entry into the request
// record.
#include <numbers>

#include "tests/support/map_fixture.h"

namespace {

// Tests run on bound records with the aircraft at (0, 0) and the request's plan filled with 0xA5,
// so bytes the click wrote can be told from those it left alone.
class WaypointAppend : public MAP_TEST {
 protected:
  void SetUp() override {
    MAP_TEST::SetUp();
    // Must come after the base SetUp, which makes a click of its own and resets the records with a
    // fill of 0.
    gps_records_reset(host, 0xA5);
    gps.data.position = position_at(0, 0);
  }

  // A plan of n entries, each with its own altitude, extras and name.
  void plan_of(uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
      GPS_WAYPOINT& w = gps.data_plan[i];
      w = drawn_waypoint(1000.0 * i, 2000.0 * i, ("W" + std::to_string(i)).c_str());
      // Every third entry gets another kind, so the copy is checked on a mixed plan.
      w.kind = i % 3 == 2 ? 5 : 64;
      w.unused4[0] = static_cast<uint8_t>(i);
      // The two extras start from different values and change with i, so a swapped field or a
      // shifted entry fails the byte comparison.
      std::memset(w.extra1, 0x10 + static_cast<int>(i), 8);
      std::memset(w.extra2, 0x80 + static_cast<int>(i), 8);
      w.altitude = 300.5 + i;
    }
    gps.data.waypoint_count = n;
    gps.data.active_waypoint = n / 2;
  }

  // Clicks at (px, py) design pixels from the map centre.
  static int32_t click_at_offset(double px, double py) {
    // The centre is (115, 130) in design pixels. With a factor of 2, the offset (10, -20) becomes
    // screen pixel (250, 220). The x factor serves both axes, so the two factors must be equal.
    float adjust = map_gauge()->x_adjust;
    return map_click(static_cast<int32_t>((115 + px) * adjust), static_cast<int32_t>((130 + py) * adjust));
  }
};

TEST_F(WaypointAppend, PlansShorterThanTwoLeaveTheRequestUntouched) {
  for (uint32_t n : {0u, 1u}) {
    plan_of(n);
    GPS_RECORDS before = gps;
    EXPECT_EQ(click_at_offset(10, 10), 0);
    EXPECT_EQ(std::memcmp(&before.request, &gps.request, sizeof before.request), 0) << n;
    EXPECT_EQ(std::memcmp(before.request_plan, gps.request_plan, sizeof before.request_plan), 0) << n;
  }
  // With a plan long enough, each other condition now fails alone: no plan array, no request
  // array, a record one byte too small. Each pointer is put back before the next step, and a count
  // still at 0 shows that the request was not filled.
  plan_of(5);
  gps.data.waypoints = nullptr;
  EXPECT_EQ(click_at_offset(10, 10), 0);
  EXPECT_EQ(gps.request.waypoint_count, 0u);
  gps.data.waypoints = gps.data_plan;
  gps.request.waypoints = nullptr;
  EXPECT_EQ(click_at_offset(10, 10), 0);
  EXPECT_EQ(gps.request.waypoint_count, 0u);
  gps.request.waypoints = gps.request_plan;
  gps.data.size = sizeof(GPS_DATA_BLOCK) - 1;
  EXPECT_EQ(click_at_offset(10, 10), 0);
  EXPECT_EQ(gps.request.waypoint_count, 0u);
}

TEST_F(WaypointAppend, CopiesThePlanAndAppendsOneEntry) {
  // 2 is the shortest plan that is accepted, and 31 the longest that still gets an entry added.
  for (uint32_t n : {2u, 7u, 31u}) {
    SCOPED_TRACE(n);
    gps_records_reset(host, 0xA5);
    plan_of(n);
    gps.data.position = position_at(-123, 456);
    gps.data.position.alt = 0x1122334455667788;
    // Marker values in two fields that the click must leave as they are.
    gps.request.size = 0xBEEF;
    gps.request.ground_speed = 77;
    EXPECT_EQ(click_at_offset(20, -20), 0);

    EXPECT_EQ(gps.request.size, 0xBEEFu) << "the request's size is the host's";
    EXPECT_EQ(gps.request.ground_speed, 77);
    EXPECT_EQ(gps.request.request_code, 2u);
    EXPECT_EQ(gps.request.request_flag, 1u);
    EXPECT_EQ(gps.request.request_option, 0u);
    EXPECT_EQ(std::memcmp(&gps.request.position, &gps.data.position, sizeof(POSITION64)), 0);
    EXPECT_EQ(gps.request.active_waypoint, n / 2);
    EXPECT_EQ(gps.request.waypoint_count, n + 1);
    EXPECT_EQ(gps.request.waypoints, gps.request_plan);
    EXPECT_EQ(std::memcmp(gps.request_plan, gps.data_plan, n * sizeof(GPS_WAYPOINT)), 0);

    const GPS_WAYPOINT& added = gps.request_plan[n];
    // The last entry of the plan, from which the new one takes its altitude and extras.
    const GPS_WAYPOINT& model = gps.data_plan[n - 1];
    EXPECT_EQ(added.kind, 64u);
    // The altitude becomes a fixed-point word with 32 fraction bits: for n = 2 it is 301.5 * 2^32.
    EXPECT_EQ(added.position.alt, static_cast<int64_t>(model.altitude * 4294967296.0));
    EXPECT_EQ(added.altitude, model.altitude);
    EXPECT_EQ(std::memcmp(added.extra1, model.extra1, 8), 0);
    EXPECT_EQ(std::memcmp(added.extra2, model.extra2, 8), 0);
    EXPECT_STREQ(added.ident, "???");
    // What the append does not write keeps the request array's own bytes.
    for (uint8_t b : added.unused4) { EXPECT_EQ(b, 0xA5); }
    // The three question marks and their terminator fill bytes 0 to 3, so the fill must survive
    // from byte 4 on.
    for (int k = 4; k < 8; ++k) { EXPECT_EQ(static_cast<uint8_t>(added.ident[k]), 0xA5); }
    EXPECT_EQ(gps.request_plan[n + 1].kind, 0xA5A5A5A5u) << "nothing beyond the new entry";
    // 20 px right of and above the centre at heading 0.
    EXPECT_NEAR(metres_east(added.position.lon, gps.data.position.lon), 4000, 0.01);
    // A design pixel is 200 m and y grows downwards, so -20 px means 20 * 200 = 4000 m north.
    EXPECT_NEAR(metres_north(added.position.lat, gps.data.position.lat), 4000, 0.01);
  }
}

TEST_F(WaypointAppend, FullPlanIsRewrittenWithoutAnAppend) {
  plan_of(32);
  // Values the click does not write itself, so the checks below prove that all three fields are
  // set again.
  gps.request.request_code = 9;
  gps.request.request_flag = 9;
  gps.request.request_option = 9;
  EXPECT_EQ(click_at_offset(5, 5), 0);
  EXPECT_EQ(gps.request.waypoint_count, 32u);
  EXPECT_EQ(gps.request.request_code, 2u);
  EXPECT_EQ(gps.request.request_flag, 1u);
  EXPECT_EQ(gps.request.request_option, 0u);
  EXPECT_EQ(std::memcmp(gps.request_plan, gps.data_plan, 32 * sizeof(GPS_WAYPOINT)), 0);
  EXPECT_EQ(gps.request_plan[32].kind, 0xA5A5A5A5u);

  // A plan already longer than 32 is copied whole, and its count is neither cut nor raised.
  plan_of(40);
  EXPECT_EQ(click_at_offset(5, 5), 0);
  EXPECT_EQ(gps.request.waypoint_count, 40u);
  EXPECT_EQ(gps.request_plan[40].kind, 0xA5A5A5A5u);
}

// Each click starts again from the host's plan.
TEST_F(WaypointAppend, EveryClickRebuildsFromTheHostsPlan) {
  plan_of(3);
  click_at_offset(10, 0);
  click_at_offset(-10, 0);
  EXPECT_EQ(gps.request.waypoint_count, 4u);
  // The second click replaces the first one's entry at index 3: -10 px * 200 m = -2000 m, and the
  // count stays 4 instead of growing to 5.
  EXPECT_NEAR(metres_east(gps.request_plan[3].position.lon, 0), -2000, 0.01);
}

TEST_F(WaypointAppend, ClickedPositions) {
  struct {
    // heading is in radians, clockwise from north, and up on the map is straight ahead. Five
    // pixels up are 1000 m ahead, which at pi / 4 split into 1000 * 0.707107 both east and north.
    // At pi, right on the map is west, so 10 px give -2000 m east.
    double heading, px, py, east, north;
  } cases[] = {
      {0, 0, 0, 0, 0},
      {0, 10, -20, 2000, 4000},
      {0, 20, -20, 4000, 4000},
      {std::numbers::pi / 2, 0, -5, 1000, 0},  // the nose points east
      {std::numbers::pi / 4, 0, -5, 707.107, 707.107},
      {std::numbers::pi, 10, 0, -2000, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.heading << " (" << c.px << ", " << c.py << ")");
    plan_of(2);
    gps.data.heading = c.heading;
    click_at_offset(c.px, c.py);
    const GPS_WAYPOINT& added = gps.request_plan[2];
    EXPECT_NEAR(metres_east(added.position.lon, gps.data.position.lon), c.east, 0.01);
    EXPECT_NEAR(metres_north(added.position.lat, gps.data.position.lat), c.north, 0.01);
  }
  // At the centre, exactly the aircraft's words.
  plan_of(2);
  // A zero offset stays zero at any heading, so the words are compared exactly. The longitude has
  // its top bit set, which covers the western half of the circle.
  gps.data.heading = 1.234;
  gps.data.position = {0x123456780000, 0xFEDCBA9876540000, 0};
  click_at_offset(0, 0);
  EXPECT_EQ(gps.request_plan[2].position.lat, gps.data.position.lat);
  EXPECT_EQ(gps.request_plan[2].position.lon, gps.data.position.lon);
}

// The host's adjust factors turn screen pixels into design pixels.
TEST_F(WaypointAppend, ClicksOnAScaledGauge) {
  map_gauge()->x_adjust = 2.0f;
  map_gauge()->y_adjust = 2.0f;
  plan_of(2);
  // 230 / 2 = 115 and 260 / 2 = 130, the map's centre, so the entry gets the aircraft's own
  // latitude.
  EXPECT_EQ(map_click(230, 260), 0);
  EXPECT_EQ(gps.request_plan[2].position.lat, gps.data.position.lat);
  click_at_offset(10, -20);
  EXPECT_NEAR(metres_east(gps.request_plan[2].position.lon, 0), 2000, 0.01);
  EXPECT_NEAR(metres_north(gps.request_plan[2].position.lat, 0), 4000, 0.01);
}

TEST_F(WaypointAppend, MouseFlagsDoNotMatter) {
  plan_of(4);
  map_click(40, 50, MOUSE_LEFTSINGLE);
  // The first click's records are the reference. Later clicks rebuild the request from the same
  // plan, so they must match it byte for byte.
  GPS_RECORDS left = gps;
  for (uint32_t flags : {0u, 0xFFFFFFFFu, MOUSE_REPEAT}) {
    EXPECT_EQ(map_click(40, 50, flags), 0);
    EXPECT_EQ(std::memcmp(&left.request, &gps.request, sizeof left.request), 0) << flags;
    EXPECT_EQ(std::memcmp(left.request_plan, gps.request_plan, sizeof left.request_plan), 0) << flags;
  }
}

// What the click appends, the map then draws under the mouse, at any heading.
TEST_F(WaypointAppend, AppendedWaypointIsDrawnWhereClicked) {
  // Its destructor detaches it, so the map's element is not left pointing at a surface that is
  // gone.
  MAP_SURFACE s(230, 259);
  s.attach();
  for (double heading : {0.0, 0.3, std::numbers::pi / 4, std::numbers::pi / 2, 2.0, std::numbers::pi,
                         4.0, 5.5}) {
    for (auto [px, py] : {std::pair{30, -40}, {-50, 20}, {70, 90}}) {
      SCOPED_TRACE(testing::Message() << heading << " (" << px << ", " << py << ")");
      // Needed in every round, because the round before overwrote entry 0 and set the count to 1.
      plan_of(2);
      gps.data.heading = heading;
      gps.data.position = position_at(12345, -6789);
      click_at_offset(px, py);
      GPS_WAYPOINT added = gps.request_plan[2];
      // The host takes the request as its plan; only the new entry is drawn.
      gps.data.waypoint_count = 1;
      gps.data_plan[0] = added;
      map_predraw();
      // Searches 12 pixels to each side of the clicked point, 25 by 25 in all.
      MAP_SURFACE::BOX b = s.white_box(115 + px - 12, 130 + py - 12, 115 + px + 13, 130 + py + 13);
      // The mark starts 5 pixels left of and above its point, give or take one for rounding. A
      // click at (30, -40) from the centre expects left near 115 + 30 - 5 = 140 and top near 130 -
      // 40 - 5 = 85.
      EXPECT_LE(std::abs(b.left + 5 - (115 + px)), 1);
      EXPECT_LE(std::abs(b.top + 5 - (130 + py)), 1);
    }
  }
}

}  // namespace
