// The moving map's drawing and tooltip, seen on the surface a host gives it.
#include <numbers>

#include "tests/support/map_fixture.h"

namespace {

// Draws the moving map into a memory surface and checks single pixels, bounding boxes and tooltip
// values. A test attaches a surface, fills the GPS record and plan, sends the pre-draw
// notification, and then reads the surface back. Distances become pixels at 0.005 per metre at the
// design size of 230 × 259, measured from the aircraft at (115, 130), so 11000 m north lands at y
// = 75. The tooltip tests read the same record through the argument callbacks and need no surface.
class FlightMap : public MAP_TEST {
 protected:
  // The centre of the single circle drawn in a window around (x, y), from
  // its 10 × 10 bounding box.
  static PIXPOINT circle_centre(const MAP_SURFACE& s, int x, int y) {
    // The edges are inclusive, so a difference of 9 means ten pixels. A circle centred on x = 115
    // covers 110 to 119, which is why the centre is left + 5. The search window must hold no other
    // white pixels, or the box grows and the size checks fail.
    MAP_SURFACE::BOX b = s.white_box(x - 9, y - 9, x + 10, y + 10);
    EXPECT_EQ(b.right - b.left, 9) << "circle width at " << x << "," << y;
    EXPECT_EQ(b.bottom - b.top, 9) << "circle height at " << x << "," << y;
    return {b.left + 5, b.top + 5};
  }
};

TEST_F(FlightMap, BackgroundBorderAndAircraftAtDesignSize) {
  MAP_SURFACE s(230, 259);
  s.attach();
  // The fill colour is neither black nor white, so a spot that the drawing pass leaves untouched
  // fails both kinds of check below.
  s.fill(0x123456);
  map_predraw();
  for (auto [x, y] : {std::pair{0, 0}, {229, 0}, {0, 258}, {229, 258}, {100, 0}, {0, 100}, {229, 100}, {100, 258}})
    EXPECT_TRUE(s.white(x, y)) << "border at " << x << "," << y;
  for (auto [x, y] : {std::pair{1, 1}, {228, 257}, {100, 100}, {115, 123}, {108, 130}})
    EXPECT_EQ(s.pixel(x, y), 0u) << "black at " << x << "," << y;
  // Nose, centre, wing tips, tail.
  for (auto [x, y] : {std::pair{115, 124}, {115, 130}, {109, 130}, {121, 130}, {111, 136}, {119, 136}})
    EXPECT_TRUE(s.white(x, y)) << "aircraft at " << x << "," << y;
  // The nose is six pixels above the centre at (115, 130) and the left wing tip six pixels beside
  // it; nothing white may lie further out.
  EXPECT_EQ(s.white_box(100, 115, 130, 145).left, 109);
  EXPECT_EQ(s.white_box(100, 115, 130, 145).top, 124);
}

TEST_F(FlightMap, TwiceTheSizeScalesTheAircraftButNotTheCircles) {
  MAP_SURFACE s(460, 518);
  s.attach();
  set_plan({drawn_waypoint(0, 5500)});
  // Index 7 is beyond the one-entry plan, so no waypoint is the active one.
  gps.data.active_waypoint = 7;
  map_predraw();
  EXPECT_TRUE(s.white(459, 517));
  EXPECT_EQ(s.pixel(458, 516), 0u);
  // These are the design-size points doubled: the nose at (115, 124) moves to (230, 248) and the
  // wing tip at (109, 130) to (218, 260).
  for (auto [x, y] : {std::pair{230, 248}, {218, 260}, {242, 260}, {230, 260}})
    EXPECT_TRUE(s.white(x, y)) << x << "," << y;
  EXPECT_EQ(s.white_box(200, 240, 260, 280).top, 248) << "the nose";
  EXPECT_EQ(s.white_box(200, 240, 260, 280).left, 218) << "the left wing tip";
  // 5500 m north at 0.01 px per metre: 55 px up; the circle stays 10 across.
  PIXPOINT c = circle_centre(s, 230, 205);
  EXPECT_EQ(c.x, 230);
  EXPECT_EQ(c.y, 205);
}

// Offsets truncate toward zero; the map is heading-up.
TEST_F(FlightMap, WaypointsProjectHeadingUp) {
  // At 0.005 pixels per metre, 8100 m east is 40.5 pixels, cut to 40, so x = 155. For 9990 m the
  // result is 49.95, cut to 49 on both sides of the aircraft, where rounding down would give -50
  // on one of them.
  struct {
    double heading, east, north;
    int x, y;
  } cases[] = {
      {0, 0, 11000, 115, 75},                   // north is up at heading 0
      {0, 0, 9990, 115, 81},                    // −49.95 px truncates to −49
      {0, 0, -9990, 115, 179},                  // and +49.95 to +49
      {0, 8100, 0, 155, 130},                   // east is right
      {std::numbers::pi / 2, 11100, 0, 115, 75},  // heading east: east is up
      {std::numbers::pi / 2, 0, 11000, 60, 130},  // and north is left
      {std::numbers::pi, 0, 11000, 115, 185},
  };
  MAP_SURFACE s(230, 259);
  s.attach();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.heading << " " << c.east << " " << c.north);
    gps.data.heading = c.heading;
    set_plan({drawn_waypoint(c.east, c.north)});
    map_predraw();
    PIXPOINT centre = circle_centre(s, c.x, c.y);
    EXPECT_EQ(centre.x, c.x);
    EXPECT_EQ(centre.y, c.y);
  }
}

TEST_F(FlightMap, LongitudeDifferencesRunTheShortWayRound) {
  MAP_SURFACE s(230, 259);
  s.attach();
  // The aircraft just west of the 180° meridian, the waypoint just east.
  uint64_t half_circle = uint64_t{1} << 63;
  gps.data.position.lon = half_circle - lon_word(4050);
  GPS_WAYPOINT w = drawn_waypoint(0, 0);
  w.position.lon = half_circle + lon_word(4050);
  set_plan({w});
  map_predraw();
  PIXPOINT centre = circle_centre(s, 155, 130);
  EXPECT_EQ(centre.x, 155);
  EXPECT_EQ(centre.y, 130);
}

TEST_F(FlightMap, LowSixteenBitsOfAPositionDoNotShow) {
  MAP_SURFACE s(230, 259);
  s.attach();
  GPS_WAYPOINT w = drawn_waypoint(3000.3, 7000.7);
  set_plan({w});
  map_predraw();
  // Both passes draw into the same bits, so the first picture must be copied before the second
  // replaces it.
  std::vector<uint32_t> first(s.bits(), s.bits() + 230 * 259);
  w.position.lat += 0xFFFF;
  w.position.lon += 0xFFFF;
  gps.data.position.lat = 0x7FFF;
  set_plan({w});
  map_predraw();
  EXPECT_TRUE(std::equal(first.begin(), first.end(), s.bits()));
}

// Entries of other kinds are skipped: neither circle nor line.
TEST_F(FlightMap, OnlyEntriesOfKind64AreDrawnAndJoined) {
  MAP_SURFACE s(230, 259);
  s.attach();
  GPS_WAYPOINT skipped = drawn_waypoint(0, 8000);
  skipped.kind = 0;
  // On screen the west circle is centred on (75, 70), the east one on (155, 70) and the skipped
  // entry would be at (115, 90).
  GPS_WAYPOINT west = drawn_waypoint(-8100, 12000), east = drawn_waypoint(8100, 12000);

  set_plan({west, skipped, east});
  // The index counts skipped entries too: 2 is the east waypoint, although it is only the second
  // one drawn.
  gps.data.active_waypoint = 2;
  map_predraw();
  EXPECT_TRUE(s.white(75, 65)) << "west circle's outline";
  EXPECT_EQ(s.pixel(75, 72), 0u) << "hollow: not the active one";
  EXPECT_TRUE(s.white(155, 72)) << "east circle is the active one, filled";
  for (int x : {90, 115, 140}) { EXPECT_TRUE(s.white(x, 70)) << "line west → east at " << x; }
  // For an area without white, the box's right edge comes back one less than the left edge asked
  // for, hence 104 for a search from 105.
  EXPECT_EQ(s.white_box(105, 85, 126, 100).right, 104) << "no circle for the skipped entry";

  set_plan({skipped, west, east});
  gps.data.active_waypoint = 0;
  map_predraw();
  EXPECT_TRUE(s.white(115, 70));
  EXPECT_EQ(s.white_box(80, 75, 126, 100).right, 79) << "nothing leads to the skipped entry";
  EXPECT_EQ(s.pixel(155, 72), 0u) << "the active index names a skipped entry: nothing filled";

  // The active index is still 0 from the step before and now names the east waypoint, so its
  // circle is filled.
  set_plan({east});
  map_predraw();
  EXPECT_EQ(s.white_box(20, 40, 150, 120).right, 19) << "a single circle and no line";
  EXPECT_TRUE(s.white(155, 72));
}

TEST_F(FlightMap, NullPlanArrayDrawsNoWaypoints) {
  MAP_SURFACE s(230, 259);
  s.attach();
  set_plan({drawn_waypoint(0, 11000), drawn_waypoint(5000, 11000)});
  // Only the pointer is cleared after the plan is set, so the map must test the array itself
  // before it reads an entry.
  gps.data.waypoints = nullptr;
  map_predraw();
  EXPECT_EQ(s.white_box(20, 40, 210, 120).right, 19);
}

// The host's size field decides whether the record is there at all.
TEST_F(FlightMap, RecordSizeTest) {
  EXPECT_EQ(sizeof(GPS_DATA_BLOCK), sizeof(void*) == 8 ? 184u : 176u);
  MAP_SURFACE s(230, 259);
  s.attach();
  set_plan({drawn_waypoint(0, 11000), drawn_waypoint(0, 5000)});
  gps.data.ground_speed = 100;
  // A record counts when its size is at least that of the structure. The comparison is unsigned,
  // so 0xFFFFFFFF is a large size and not -1. Refused sizes follow accepted ones, which also shows
  // that each pass repaints the picture.
  struct {
    uint32_t size;
    bool usable;
  } cases[] = {{sizeof(GPS_DATA_BLOCK) - 1, false}, {sizeof(GPS_DATA_BLOCK), true},
               {sizeof(GPS_DATA_BLOCK) + 1, true},  {0, false},
               {0xFFFFFFFF, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    gps.data.size = c.size;
    map_predraw();
    // This is the top edge of the circle centred on (115, 75), five pixels above its centre.
    EXPECT_EQ(s.white(115, 70), c.usable) << "the waypoint";
    EXPECT_EQ(tooltip_number(0) != 0, c.usable) << "the tooltip";
  }
}

TEST_F(FlightMap, StateBitIsClearedAfterEveryDrawingPass) {
  // The order matters: the bit is set once and must survive a pass without a surface and a
  // different notification before the last call may clear it.
  ELEMENT_STATIC_IMAGE* surface = map_surface_element();
  surface->header.image_flags |= IMAGE_HOST_STATE;
  map_predraw();
  EXPECT_EQ(surface->header.image_flags, 0x80000026u) << "no surface: the flags stay";
  MAP_SURFACE s(230, 259);
  s.attach();
  map_predraw(11);
  EXPECT_EQ(surface->header.image_flags, 0x80000026u) << "not a pre-draw notification";
  gps.data.size = 0;
  map_predraw();
  EXPECT_EQ(surface->header.image_flags, 0x26u) << "no usable record, cleared all the same";
}

TEST_F(FlightMap, OtherNotificationsDrawNothing) {
  MAP_SURFACE s(230, 259);
  s.attach();
  s.fill(0x123456);
  // The map draws on one service number alone, so its neighbours 9 and 11 and the negated 10 must
  // leave the fill colour in place.
  for (int32_t service : {0, 1, 9, 11, -10, 0x7FFFFFFF}) map_predraw(service);
  EXPECT_EQ(s.pixel(0, 0), 0x123456u);
  EXPECT_EQ(s.pixel(115, 130), 0x123456u);
  EXPECT_TRUE(host.calls().empty());
}

TEST_F(FlightMap, TooltipValues) {
  gps.data.ground_speed = 100;
  gps.data.track = std::numbers::pi / 2;
  gps.data.waypoint_distance = 1852;
  gps.data.waypoint_valid = 1;
  set_plan({drawn_waypoint(0, 0, "KSEA"), drawn_waypoint(0, 0, "KPDX")});
  gps.data.active_waypoint = 1;
  // Speed is converted from metres per second to knots, 100 × 1.943844, and track from radians to
  // degrees. The distance factor is slightly off 1/1852, and the tolerance is tight enough that an
  // exact 1.0 would fail.
  EXPECT_NEAR(tooltip_number(0), 194.3844, 1e-9);
  EXPECT_NEAR(tooltip_number(1), 90.0, 1e-5);
  EXPECT_NEAR(tooltip_number(3), 1.000000364, 1e-9);
  EXPECT_EQ(tooltip_text(2), gps.data_plan[1].ident) << "the host's own text, not a copy";
  EXPECT_STREQ(tooltip_text(2), "KPDX");

  // From here one condition at a time is broken and then repaired, so each placeholder text has a
  // single cause: wrong kind, index too large, null array, invalid waypoint.
  gps.data_plan[1].kind = 3;
  EXPECT_STREQ(tooltip_text(2), "---");
  gps.data_plan[1].kind = 64;
  gps.data.active_waypoint = 2;
  EXPECT_STREQ(tooltip_text(2), "---") << "the active index lies beyond the plan";
  gps.data.active_waypoint = 0xFFFFFFFF;
  EXPECT_STREQ(tooltip_text(2), "---");
  gps.data.active_waypoint = 0;
  gps.data.waypoints = nullptr;
  EXPECT_STREQ(tooltip_text(2), "---");
  gps.data.waypoints = gps.data_plan;
  gps.data.waypoint_valid = 0;
  EXPECT_STREQ(tooltip_text(2), "---");
  EXPECT_EQ(tooltip_number(3), 0.0) << "no distance without a valid waypoint";
  EXPECT_NEAR(tooltip_number(0), 194.3844, 1e-9);
  EXPECT_TRUE(host.calls().empty()) << "the tooltip never binds";
}

}  // namespace
