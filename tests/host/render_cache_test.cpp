// The renderer keeps each gauge's layer until something it shows changes:
// a frame with no change draws nothing, and a change redraws only its own
// gauge.
#include <gtest/gtest.h>

#include "host/core/panel_mouse.h"
#include "host/render/panel_renderer.h"
#include "tests/host/support/host_fixture.h"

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

}  // namespace
