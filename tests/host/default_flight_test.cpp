// The default flight on the default panel, drawn from the module's own
// bitmaps: what its clicks do shows in the frames after them, and every
// instrument moves.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <numbers>

#include "host/core/module_resources.h"
#include "host/render/panel_renderer.h"
#include "host/sim/flight_player.h"
#include "tests/host/support/host_fixture.h"

namespace {

constexpr int TICKS = 24;  // as a run at 8 pictures a second updates
constexpr uint32_t POPUP_BACKGROUND = 0x141416;

class DEFAULT_FLIGHT : public HOST_DRAWING_TEST {
 protected:
  void SetUp() override {
    HOST_TEST::SetUp();
    drawing_start(MODULE_BITMAPS);
    scenario = default_flight();
    player = std::make_unique<FLIGHT_PLAYER>(*host, scenario, TICKS);
  }
  void TearDown() override {
    player.reset();
    HOST_TEST::TearDown();
  }
  // Flies on through every tick at or before `t` seconds.
  void fly_to(double t) {
    while (player->tick_time(player->next_tick()) <= t + 1e-9) player->tick();
  }
  cairo_surface_t* picture() { return renderer->draw(*host); }
  size_t press_index(const std::string& gauge_name, int64_t after_ms = 0) const {
    for (size_t i = 0; i < scenario.presses.size(); ++i)
      if (scenario.presses[i].point.gauge == gauge_name && scenario.presses[i].at_ms >= after_ms) return i;
    throw std::runtime_error("the default flight has no press on " + gauge_name);
  }
  double token(uint32_t t) const { return token_store_get(host->tokens(), t); }

  SCENARIO scenario;
  std::unique_ptr<FLIGHT_PLAYER> player;
};

// A white ring of radius 5 within two pixels of (x, y) of the picture:
// white on its left, right and lower edges, dark at its centre. The map
// places points to whole pixels toward its centre, so a click's waypoint
// lands a pixel or so from the click.
bool ring_at(cairo_surface_t* picture, int x, int y) {
  auto white = [&](int px, int py) { return picture_pixel(picture, px, py) == 0xFFFFFF; };
  auto white_near = [&](int x0, int x1, int y0, int y1) {
    for (int py = y0; py <= y1; ++py)
      for (int px = x0; px <= x1; ++px)
        if (white(px, py)) return true;
    return false;
  };
  for (int cy = y - 2; cy <= y + 2; ++cy)
    for (int cx = x - 2; cx <= x + 2; ++cx)
      if (!white(cx, cy) && white_near(cx - 6, cx - 4, cy, cy) && white_near(cx + 3, cx + 5, cy, cy) &&
          white_near(cx, cx, cy + 3, cy + 5))
        return true;
  return false;
}

TEST_F(DEFAULT_FLIGHT, MapClickAppendsAWaypointThatLaterFramesDraw) {
  size_t press = press_index("FlightMap");
  double t = scenario.presses[press].at_ms / 1000.0;
  auto [x, y] = player->press_points()[press];
  fly_to(t - 0.01);
  size_t before = gps_records_plan(host->gps()).size();
  EXPECT_FALSE(ring_at(picture(), x, y)) << "nothing there before the click";

  fly_to(t);
  std::vector<GPS_WAYPOINT> plan = gps_records_plan(host->gps());
  ASSERT_EQ(plan.size(), before + 1);
  EXPECT_STREQ(plan.back().ident, "???");
  EXPECT_TRUE(ring_at(picture(), x, y)) << "the next frame draws it where the click was";

  // Two seconds on the map has turned and moved less than a pixel; at the
  // end of the flight the waypoint is wherever the map now puts it.
  fly_to(t + 2);
  EXPECT_TRUE(ring_at(picture(), x, y));
  fly_to(scenario.duration_ms / 1000.0);
  const AIRCRAFT_STATE& a = player->aircraft();
  GROUND_OFFSET d = earth_offset(a.position, earth_point_of(plan.back().position));
  double h = a.heading * std::numbers::pi / 180;
  const GAUGE_INSTANCE& map = gauge("FlightMap");
  int px = map.x + 25 + 115 + static_cast<int>((d.east * std::cos(h) - d.north * std::sin(h)) * 0.005);
  int py = map.y + 35 + 130 + static_cast<int>((-d.east * std::sin(h) - d.north * std::cos(h)) * 0.005);
  ASSERT_FALSE(px == x && py == y) << "the aircraft has moved on since";
  EXPECT_TRUE(ring_at(picture(), px, py)) << px << ", " << py;
  EXPECT_EQ(gps_records_plan(host->gps()).size(), before + 1);
}

// Each dial click shows its pop-up in the next frame, and the click on the
// pop-up hides it again; the window's own background shows at its corner,
// outside the round case.
TEST_F(DEFAULT_FLIGHT, PopUpsAppearInTheFramesAfterTheirClicks) {
  const std::map<std::string, uint32_t> popup_of = {{"Altimetro", 1003}, {"turn", 1005}, {"VSI", 1007}};
  int toggles = 0;
  for (const SCENARIO_PRESS& press : scenario.presses) {
    auto found = popup_of.find(press.point.gauge);
    if (found == popup_of.end() || press.point.y > 230) continue;  // the knob, not the dial
    const PANEL_WINDOW& window = *host->window_by_id(found->second);
    double t = press.at_ms / 1000.0;
    fly_to(t - 0.01);
    bool was_visible = window.visible;
    EXPECT_EQ(picture_pixel(picture(), window.x + 2, window.y + 2) == POPUP_BACKGROUND, was_visible) << t;
    fly_to(t);
    EXPECT_NE(window.visible, was_visible) << press.point.gauge << " at " << t;
    EXPECT_EQ(picture_pixel(picture(), window.x + 2, window.y + 2) == POPUP_BACKGROUND, window.visible) << t;
    ++toggles;
  }
  EXPECT_EQ(toggles, 8) << "each pop-up opened and closed, the turn coordinator's twice";
  for (uint32_t id : {1003u, 1005u, 1007u}) EXPECT_FALSE(window_visible(id));
}

// The knobs turn what they should, and the instruments follow: the
// altimeter set to the day's pressure reads the true altitude.
TEST_F(DEFAULT_FLIGHT, KnobsTurnTheSettingAndBothCourses) {
  fly_to(1.9);
  EXPECT_EQ(token(76), 29.92);
  EXPECT_NEAR(token(74), 2819, 1);
  fly_to(4);
  EXPECT_EQ(token(76), 30.12);
  EXPECT_NEAR(token(74), player->aircraft().altitude_ft, 0.01);
  fly_to(51);
  EXPECT_EQ(token(854), 90);
  fly_to(56);
  EXPECT_EQ(token(54), 51);
  EXPECT_LT(std::abs(token(50)), 40) << "VOR2 near centre after its clicks";
}

TEST_F(DEFAULT_FLIGHT, FuelSelectorGoesRoundItsFourPositions) {
  size_t first = press_index("Fuel_Selector");
  std::vector<double> positions;
  std::vector<int32_t> frames;
  for (size_t i = first; i < first + 4; ++i) {
    fly_to(scenario.presses[i].at_ms / 1000.0 + 0.5);
    positions.push_back(token(307));
    frames.push_back(state("Fuel_Selector", 1).frame);
  }
  EXPECT_EQ(positions, (std::vector<double>{3, 0, 2, 1})) << "right, off, left, both";
  EXPECT_EQ(frames, (std::vector<int32_t>{3, 0, 1, 2}));
}

TEST_F(DEFAULT_FLIGHT, FailuresShowOnTheirInstruments) {
  fly_to(101);
  ELEMENT_STATE hundreds = state("Altimetro", 4);
  double altitude = token(74);
  fly_to(105);
  EXPECT_LT(token(74), altitude - 50) << "descending";
  EXPECT_TRUE(element_state_same(state("Altimetro", 4), hundreds)) << "the pitot-static failure holds the hands";
  EXPECT_EQ(state("VSI", 1).inputs[0], 0) << "and the VSI reads nothing";
  fly_to(107);
  EXPECT_FALSE(element_state_same(state("Altimetro", 4), hundreds)) << "repaired";
  fly_to(110);
  EXPECT_EQ(state("turn", 1).frame, 1) << "without power the turn coordinator's flag shows";
  EXPECT_FALSE(state("Temperature", 1).visible) << "and the temperature goes dark";
  fly_to(116);
  EXPECT_EQ(state("turn", 1).frame, 0);
  EXPECT_TRUE(state("Temperature", 1).visible);
}

// Over the whole flight every instrument shows more than one state, the
// map's picture changes, the temperature shows in both units and the
// radios show TO, FROM and OFF with the glide slope received.
TEST_F(DEFAULT_FLIGHT, MovesEveryInstrument) {
  std::map<std::string, std::vector<std::vector<ELEMENT_STATE>>> seen;
  std::vector<uint32_t> first_map;
  std::set<int32_t> vor1_windows, vor2_windows, units, glide_slope_flags;
  bool map_changed = false;
  for (double t = 0; t <= scenario.duration_ms / 1000.0; t += 0.5) {
    fly_to(t);
    for (size_t index : host->windows()[0].gauges) {
      const GAUGE_INSTANCE& g = *host->gauges()[index];
      auto& states = seen[g.name];
      bool known = false;
      for (const auto& s : states)
        known |= std::equal(s.begin(), s.end(), g.states.begin(), g.states.end(), element_state_same);
      if (!known) states.push_back(g.states);
    }
    const GAUGE_SURFACE& surface = *gauge("FlightMap").surfaces.at(1);
    std::vector<uint32_t> pixels(surface.pixels(), surface.pixels() + surface.width() * surface.height());
    if (first_map.empty()) first_map = pixels;
    map_changed |= pixels != first_map;
    vor1_windows.insert(state("vor1", 2).frame);
    vor2_windows.insert(state("vor2", 2).frame);
    glide_slope_flags.insert(state("vor1", 3).frame);
    units.insert(state("Temperature", 2).frame);
  }
  // The selector has four positions; the map's elements are still, its
  // picture moves.
  for (const auto& [name, states] : seen) {
    size_t least = name == "Fuel_Selector" ? 4 : name == "FlightMap" ? 1 : 6;
    EXPECT_GE(states.size(), least) << name;
  }
  EXPECT_TRUE(map_changed);
  EXPECT_EQ(units, (std::set<int32_t>{0, 1})) << "Fahrenheit and Celsius";
  EXPECT_EQ(vor2_windows, (std::set<int32_t>{0, 1, 2})) << "TO, FROM and OFF";
  EXPECT_TRUE(vor1_windows.count(0));
  EXPECT_TRUE(glide_slope_flags.count(1)) << "the glide slope received";
}

}  // namespace
