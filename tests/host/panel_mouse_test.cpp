// Presses on the default panel: what each area reports, what the host
// sends and what the module makes the host do.
#include <gtest/gtest.h>

#include <cstring>
#include <numbers>
#include <ostream>

#include "host/core/cp1252_text.h"
#include "host/core/panel_mouse.h"
#include "tests/host/support/host_fixture.h"

namespace {

std::vector<std::string> call_texts(const PRESS_REPORT& report) {
  std::vector<std::string> texts;
  for (const HOST_CALL& call : report.host_calls) texts.push_back(host_call_text(call));
  return texts;
}

std::vector<uint32_t> event_ids(const PRESS_REPORT& report) {
  std::vector<uint32_t> ids;
  for (const EVENT_SENT& event : report.events) ids.push_back(event.id);
  return ids;
}

class PANEL_MOUSE : public HOST_TEST {
 protected:
  PRESS_REPORT press(const std::string& gauge_name, double x, double y, int32_t hold_ms = 0,
                     size_t window = 0) {
    SCREEN_POINT p = screen_point(gauge_name, x, y, window);
    return panel_press(*host, p.x, p.y, hold_ms);
  }
};

struct TOGGLE_CASE {
  const char* gauge;
  uint32_t window;
};

void PrintTo(const TOGGLE_CASE& c, std::ostream* out) { *out << c.gauge << " toggles " << c.window; }

class DIAL_TOGGLE : public PANEL_MOUSE, public ::testing::WithParamInterface<TOGGLE_CASE> {};

// The pop-up opens over the small dial, so the same spot closes it again.
TEST_P(DIAL_TOGGLE, TwoClicksOpenAndCloseTheWindow) {
  const TOGGLE_CASE& c = GetParam();
  std::string toggle = "panel_window_toggle(" + std::to_string(c.window) + ") = 1";
  ASSERT_FALSE(window_visible(c.window));
  PRESS_REPORT first = press(c.gauge, 150, 100);
  EXPECT_TRUE(window_visible(c.window));
  EXPECT_EQ(first.cursor, CURSOR_HAND);
  EXPECT_EQ(call_texts(first), std::vector<std::string>{toggle});
  ASSERT_EQ(first.mouse_calls.size(), 1u);
  EXPECT_EQ(first.mouse_calls[0].result, 1);

  PRESS_REPORT second = panel_press(*host, first.x, first.y, 0);
  EXPECT_FALSE(window_visible(c.window));
  EXPECT_NE(second.window, first.window) << "the second click lands on the pop-up";
  EXPECT_EQ(call_texts(second), std::vector<std::string>{toggle});
  EXPECT_TRUE(second.events.empty());
}

INSTANTIATE_TEST_SUITE_P(TIVERON, DIAL_TOGGLE,
                         ::testing::Values(TOGGLE_CASE{"Altimetro", 1003}, TOGGLE_CASE{"turn", 1005},
                                           TOGGLE_CASE{"VSI", 1007}));

struct KNOB_CASE {
  const char* gauge;
  double x, y;
  uint32_t event;
  int32_t cursor;
};

void PrintTo(const KNOB_CASE& c, std::ostream* out) {
  *out << c.gauge << " at " << c.x << ", " << c.y;
}

class KNOB_HOLD : public PANEL_MOUSE, public ::testing::WithParamInterface<KNOB_CASE> {};

// The host sends the area's event itself, on the press and every 100 ms
// while held; no module code runs.
TEST_P(KNOB_HOLD, RepeatsItsEventUnderItsCursor) {
  const KNOB_CASE& c = GetParam();
  PRESS_REPORT report = press(c.gauge, c.x, c.y, 350);
  EXPECT_EQ(report.cursor, c.cursor);
  EXPECT_EQ(event_ids(report), std::vector<uint32_t>(4, c.event));
  EXPECT_TRUE(report.host_calls.empty());
  EXPECT_TRUE(report.mouse_calls.empty());
  EXPECT_EQ(event_ids(press(c.gauge, c.x, c.y, 99)), std::vector<uint32_t>{c.event});
}

INSTANTIATE_TEST_SUITE_P(
    TIVERON, KNOB_HOLD,
    ::testing::Values(KNOB_CASE{"Altimetro", 20, 270, 0x1015C, CURSOR_DOWNARROW},
                      KNOB_CASE{"Altimetro", 50, 270, 0x1015B, CURSOR_UPARROW},
                      KNOB_CASE{"vor1", 12, 264, 0x1007E, CURSOR_DOWNARROW},
                      KNOB_CASE{"vor1", 50, 264, 0x1007F, CURSOR_UPARROW},
                      KNOB_CASE{"vor2", 12, 264, 0x10080, CURSOR_DOWNARROW},
                      KNOB_CASE{"vor2", 50, 264, 0x10081, CURSOR_UPARROW}));

struct KNOB_TOKEN_CASE {
  const char* gauge;
  double x, y;
  uint32_t token;
  double before, after;  // after a press held 350 ms: four steps
};

void PrintTo(const KNOB_TOKEN_CASE& c, std::ostream* out) {
  *out << c.gauge << " at " << c.x << ", " << c.y << " from " << c.before;
}

class KNOB_TOKEN : public PANEL_MOUSE, public ::testing::WithParamInterface<KNOB_TOKEN_CASE> {};

// The host answers the knobs' events as the aircraft's own knobs: the
// setting in hundredths of an inch within the window's range, courses in
// degrees round the card.
TEST_P(KNOB_TOKEN, HoldStepsTheTokenItTurns) {
  const KNOB_TOKEN_CASE& c = GetParam();
  set(c.token, c.before);
  press(c.gauge, c.x, c.y, 350);
  EXPECT_NEAR(token_store_get(host->tokens(), c.token), c.after, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    TIVERON, KNOB_TOKEN,
    ::testing::Values(KNOB_TOKEN_CASE{"Altimetro", 50, 270, 76, 29.92, 29.96},
                      KNOB_TOKEN_CASE{"Altimetro", 20, 270, 76, 29.92, 29.88},
                      KNOB_TOKEN_CASE{"Altimetro", 50, 270, 76, 31.48, 31.50},
                      KNOB_TOKEN_CASE{"Altimetro", 20, 270, 76, 28.11, 28.10},
                      KNOB_TOKEN_CASE{"vor1", 12, 264, 854, 2, 358},
                      KNOB_TOKEN_CASE{"vor1", 50, 264, 854, 90, 94},
                      KNOB_TOKEN_CASE{"vor2", 12, 264, 54, 180.5, 176.5},
                      KNOB_TOKEN_CASE{"vor2", 50, 264, 54, 358, 2}));

// A thousand clicks of a hundredth add up to ten inches, not to ten and a
// rounding error.
TEST_F(PANEL_MOUSE, SettingStepsStayOnWholeHundredths) {
  set(76, 28.10);
  for (int i = 0; i < 340; ++i) panel_event_answer(host->tokens(), EVENT_ALTIMETER_SETTING_UP, 0);
  EXPECT_EQ(token_store_get(host->tokens(), 76), 31.50);
  for (int i = 0; i < 162; ++i) panel_event_answer(host->tokens(), EVENT_ALTIMETER_SETTING_DOWN, 0);
  EXPECT_EQ(token_store_get(host->tokens(), 76), 29.88);
}

// The host answers 0x101A3 + k by setting the selector to k; the handle
// steps clockwise: OFF, L, B, R, OFF.
TEST_F(PANEL_MOUSE, FuelSelectorCyclesInFourClicks) {
  set(307, 0);
  host->frame();
  ASSERT_EQ(state("Fuel_Selector", 1).frame, 0);
  struct STEP {
    uint32_t event;
    int32_t frame;
  } steps[] = {{0x101A5, 1}, {0x101A4, 2}, {0x101A6, 3}, {0x101A3, 0}};
  for (const STEP& step : steps) {
    PRESS_REPORT report = press("Fuel_Selector", 20, 20);
    ASSERT_EQ(report.events.size(), 1u);
    EXPECT_EQ(report.events[0].id, step.event);
    EXPECT_TRUE(report.events[0].by_module);
    EXPECT_EQ(report.mouse_calls.at(0).result, 1);
    host->frame();
    EXPECT_EQ(state("Fuel_Selector", 1).frame, step.frame) << std::hex << step.event;
  }
}

TEST_F(PANEL_MOUSE, FuelSelectorTakesClicksBelowItsPicture) {
  PRESS_REPORT report = press("Fuel_Selector", 20, 46, 500);
  ASSERT_EQ(report.gauge, &gauge("Fuel_Selector"));
  EXPECT_EQ(report.cursor, CURSOR_HAND);
  EXPECT_EQ(event_ids(report), std::vector<uint32_t>{0x101A5}) << "held, but no repeat flag";
  EXPECT_EQ(call_texts(report),
            (std::vector<std::string>{"lookup_var(token 307)", "trigger_key_event(0x101A5, 0)"}));
}

TEST_F(PANEL_MOUSE, PointInNoChildAreaTriggersNothing) {
  struct CASE {
    const char* gauge;
    double x, y;
    uint32_t help_id;
  } cases[] = {{"Altimetro", 150, 235, 0xAB07}, {"VSI", 150, 260, 0xAB76}, {"turn", 150, 260, 0xAB71},
               {"Attitude", 137, 134, 0xAB0D}, {"Fuel", 150, 150, 0xAB26}};
  for (const CASE& c : cases) {
    PRESS_REPORT report = press(c.gauge, c.x, c.y, 300);
    EXPECT_EQ(report.gauge, &gauge(c.gauge)) << c.gauge;
    EXPECT_FALSE(report.child) << c.gauge;
    EXPECT_EQ(report.cursor, CURSOR_NONE) << c.gauge;
    EXPECT_EQ(report.help_id, c.help_id) << c.gauge;
    EXPECT_TRUE(report.events.empty() && report.host_calls.empty() && report.mouse_calls.empty())
        << c.gauge;
  }
  for (uint32_t window : {1003u, 1005u, 1007u}) EXPECT_FALSE(window_visible(window));
}

// Help ids come from the innermost area that has one.
TEST_F(PANEL_MOUSE, ControlSurfaceRegionsCarryTheirHelpIds) {
  struct CASE {
    double x, y;
    uint32_t help_id;
  } cases[] = {{20, 50, 0xAB53}, {90, 40, 0xAB53}, {100, 8, 0xAB5C}, {100, 85, 0xAB78}, {50, 40, 0}};
  for (const CASE& c : cases)
    EXPECT_EQ(press("Control_Surfaces", c.x, c.y).help_id, c.help_id) << c.x << ", " << c.y;
}

// ---------------------------------------------------------------------------
// The map

constexpr double EQUATOR_METRES = 40075000.0;

GPS_WAYPOINT waypoint_at(double east_m, double north_m, const char* ident) {
  GPS_WAYPOINT w = {};
  w.kind = 64;
  w.position.lat = static_cast<int64_t>(north_m * 4294967296.0);
  w.position.lon = static_cast<uint64_t>(static_cast<int64_t>(east_m / EQUATOR_METRES * 18446744073709551616.0));
  w.altitude = 1000;
  std::strncpy(w.ident, ident, sizeof w.ident - 1);
  return w;
}

TEST_F(PANEL_MOUSE, MapTooltipFormatsTheGpsRecord) {
  GPS_DATA_BLOCK& data = host->gps().data;
  data.ground_speed = 100;
  data.track = std::numbers::pi / 2;
  data.waypoint_valid = 1;
  data.active_waypoint = 0;
  data.waypoint_distance = 1852;
  gps_records_set_plan(host->gps(), {waypoint_at(0, 5000, "KSEA"), waypoint_at(0, 9000, "KBFI")});
  PRESS_REPORT report = panel_hover(*host, 0, 0);
  host->frame();  // binds the record, as the first picture would
  SCREEN_POINT p = screen_point("FlightMap", 5, 5);
  report = panel_hover(*host, p.x, p.y);
  ASSERT_TRUE(report.has_tooltip);
  EXPECT_EQ(text_cp1252_to_utf8(report.tooltip),
            "Ground Speed: 194 knots, Track: 90\u00B0, Next Waypoint: KSEA, Distance: 1.0 nm");
}

bool white(const GAUGE_SURFACE& surface, int x, int y) {
  return (surface.pixels()[y * surface.width() + x] & 0xFFFFFF) == 0xFFFFFF;
}

bool white_between(const GAUGE_SURFACE& surface, int x0, int x1, int y0, int y1) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (white(surface, x, y)) return true;
  return false;
}

// The click appends a waypoint where it lands; the host takes the request
// as its plan and the next frame draws the new circle around that pixel.
TEST_F(PANEL_MOUSE, MapClickAppendsAWaypointDrawnAtTheClickedPixel) {
  // Heading 0, aircraft at the centre (115, 130): one entry far left, one
  // straight above, so the new line comes down from above.
  gps_records_set_plan(host->gps(), {waypoint_at(-15000, 0, "WEST"), waypoint_at(0, 10000, "NORTH")});
  const int px = 115, py = 190;  // on the surface, which sits at (25, 35)
  PRESS_REPORT report = press("FlightMap", 25 + px, 35 + py);
  ASSERT_EQ(report.mouse_calls.size(), 1u);
  EXPECT_EQ(report.mouse_calls[0].x, px);
  EXPECT_EQ(report.mouse_calls[0].y, py);
  std::vector<GPS_WAYPOINT> plan = gps_records_plan(host->gps());
  ASSERT_EQ(plan.size(), 3u);
  EXPECT_STREQ(plan[2].ident, "???");
  EXPECT_EQ(host->gps().request.request_code, 0u) << "the host took the request";

  host->frame();
  const GAUGE_SURFACE& surface = *gauge("FlightMap").surfaces.at(1);
  EXPECT_TRUE(white_between(surface, px - 6, px - 4, py, py)) << "left of the ring";
  EXPECT_TRUE(white_between(surface, px + 3, px + 5, py, py)) << "right of the ring";
  EXPECT_TRUE(white_between(surface, px, px, py + 3, py + 5)) << "bottom of the ring";
  EXPECT_FALSE(white(surface, px - 2, py + 2)) << "the new waypoint is not the active one";
}

// However a request is written, the host keeps the plan inside its arrays.
TEST_F(PANEL_MOUSE, RequestCountBeyondTheArraysIsHeldToThem) {
  GPS_RECORDS& gps = host->gps();
  gps.request.request_code = 2;
  gps.request.waypoint_count = 100000;
  gps.request.waypoints = nullptr;
  EXPECT_TRUE(gps_records_take_request(gps));
  EXPECT_EQ(gps.data.waypoint_count, GPS_PLAN_CAPACITY);
  EXPECT_EQ(gps.request.waypoints, gps.request_plan);
  EXPECT_EQ(gps.data.waypoints, gps.data_plan);
}

TEST_F(PANEL_MOUSE, PointOutsideEveryWindowHitsNothing) {
  PRESS_REPORT report = panel_press(*host, host->screen_width() + 5, 5, 0);
  EXPECT_EQ(report.window, nullptr);
  report = panel_press(*host, 3, 3, 0);  // the main window's background
  EXPECT_NE(report.window, nullptr);
  EXPECT_EQ(report.gauge, nullptr);
}

}  // namespace
