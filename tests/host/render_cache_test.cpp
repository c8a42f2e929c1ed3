// The renderer keeps each gauge's layer until something it shows changes:
// a frame with no change draws nothing, and a change redraws only its own
// gauge and says that only its place on the screen changed.
#include <gtest/gtest.h>

#include <functional>

#include "host/core/panel_mouse.h"
#include "host/render/panel_renderer.h"
#include "tests/host/support/host_fixture.h"

// For the messages of a failed comparison.
void PrintTo(const SCREEN_RECT& r, std::ostream* out) {
  *out << r.width << " x " << r.height << " at (" << r.x << ", " << r.y << ")";
}

namespace {

class RENDER_CACHE : public HOST_DRAWING_TEST {
 protected:
  void SetUp() override {
    HOST_TEST::SetUp();
    drawing_start(CATALOGUE_STAND_INS);
    host->frame();
    renderer->draw(*host);
  }
  const PANEL_DRAW_STATS& redraw(double night = 0) {
    host->frame();
    renderer->draw(*host, night);
    return renderer->stats();
  }

};

TEST_F(RENDER_CACHE, FrameWithNoChangeDrawsNothing) {
  const PANEL_DRAW_STATS& stats = redraw();
  EXPECT_EQ(stats.layers_drawn, 0);
  EXPECT_FALSE(stats.composited);
}

TEST_F(RENDER_CACHE, TokenChangeRedrawsOnlyItsGauge) {
  set(74, 5000);
  EXPECT_EQ(redraw().layers_drawn, 1);
  set(307, 2);
  set(386, 30);
  const PANEL_DRAW_STATS& stats = redraw();
  EXPECT_EQ(stats.layers_drawn, 2);
  EXPECT_TRUE(stats.composited);
}

// A needle still turning toward its value keeps its gauge changing.
TEST_F(RENDER_CACHE, LimitedNeedleRedrawsUntilItArrives) {
  set(65, 2000 / 0.769);
  int frames_changed = 0;
  for (int i = 0; i < 60; ++i) frames_changed += redraw().layers_drawn;
  EXPECT_EQ(frames_changed, 29) << "171 degrees at 6 per tick";
}

TEST_F(RENDER_CACHE, MapRepaintedAlikeIsNotRedrawnButANewPlanIs) {
  EXPECT_EQ(redraw().layers_drawn, 0);
  gps_records_set_plan(host->gps(), {GPS_WAYPOINT{.kind = 64}, GPS_WAYPOINT{.kind = 64}});
  EXPECT_EQ(redraw().layers_drawn, 1);
}

TEST_F(RENDER_CACHE, ShownWindowDrawsItsGaugeAndComposes) {
  SCREEN_POINT p = screen_point("VSI", 150, 100);
  panel_press(*host, p.x, p.y, 0);
  const PANEL_DRAW_STATS& stats = redraw();
  EXPECT_EQ(stats.layers_drawn, 1);
  EXPECT_TRUE(stats.composited);
}

TEST_F(RENDER_CACHE, LightingChangeRedrawsEverything) {
  EXPECT_EQ(redraw(0.5).layers_drawn, 12);
}

// Where a frame says the screen changed: a gauge's own place, a window
// shown with all of it, the whole screen under new lighting.
TEST_F(RENDER_CACHE, DamageIsWhereTheFrameChanged) {
  auto place = [&](const std::string& name, size_t window = 0) {
    const GAUGE_INSTANCE& g = gauge(name, window);
    const PANEL_WINDOW& w = host->windows()[window];
    return SCREEN_RECT{w.x + g.x, w.y + g.y, g.width, g.height};
  };
  auto window_rect = [&](uint32_t id) {
    const PANEL_WINDOW& w = *host->window_by_id(id);
    return SCREEN_RECT{w.x, w.y, w.width, w.height};
  };
  struct CASE {
    const char* what;
    std::function<void()> change;
    std::function<std::vector<SCREEN_RECT>()> damage;
    double night = 0;
  } cases[] = {
      {"nothing", [] {}, [] { return std::vector<SCREEN_RECT>{}; }},
      {"the altitude", [&] { set(74, 5000); }, [&] { return std::vector<SCREEN_RECT>{place("Altimetro")}; }},
      {"the altitude and the vertical speed", [&] { set(74, 6000), set(65, 500); },
       [&] { return std::vector<SCREEN_RECT>{place("Altimetro"), place("VSI")}; }},
      {"the VSI's pop-up shown",
       [&] {
         SCREEN_POINT p = screen_point("VSI", 150, 100);
         panel_press(*host, p.x, p.y, 0);
       },
       [&] { return std::vector<SCREEN_RECT>{window_rect(1007), place("VSI", 3)}; }},
      {"night", [] {}, [&] { return std::vector<SCREEN_RECT>{{0, 0, host->screen_width(), host->screen_height()}}; },
       0.5},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    std::vector<SCREEN_RECT> want = c.damage();
    EXPECT_EQ(redraw(c.night).damage.rects, want);
    // Until needles still turning toward their values have arrived.
    for (int i = 0; i < 100 && !redraw(c.night).damage.empty(); ++i) {}
  }
}

}  // namespace
