// The renderer's own draw scale over a layout that stays as it is: the
// picture a panel laid out at 1 and drawn at K is the one the panel laid
// out at K gives, layer for layer in its place, and the hotspots grow with
// it. The live view draws a resized page this way without starting the
// module again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "host/core/host_error.h"
#include "host/render/hotspot_painter.h"
#include "host/render/panel_renderer.h"
#include "host/session/default_panel.h"
#include "tests/host/support/host_fixture.h"

namespace {

// A copy, since the renderer draws its next picture into the same one.
cairo_surface_t* picture_copy(cairo_surface_t* picture) {
  cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(picture),
                                                     cairo_image_surface_get_height(picture));
  cairo_t* cr = cairo_create(copy);
  cairo_set_source_surface(cr, picture, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  return copy;
}

int channel_difference(uint32_t a, uint32_t b) {
  int most = 0;
  for (int shift : {0, 8, 16})
    most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  return most;
}

class RENDER_SCALE : public HOST_DRAWING_TEST {
 protected:
  void SetUp() override {
    HOST_TEST::SetUp();
    drawing_start(MODULE_BITMAPS);
  }
  cairo_surface_t* draw(PANEL_HOST& on, PANEL_RENDERER& with) {
    on.frame();
    return with.draw(on);
  }
};

TEST_F(RENDER_SCALE, APictureDrawnAtAScaleIsThePanelLaidOutAtIt) {
  struct CASE {
    double scale;
    double apart_most;  // of the pixels compared
  } cases[] = {
      {2, 0},
      {3, 0},
      // A layout at 1.5 rounds its half pixels its own way, moving some
      // edges by a pixel against the picture of the layout at 1.
      {1.5, 0.01},
  };
  for (auto [scale, apart_most] : cases) {
    host->panel_load(default_panel(), scale);
    PANEL_RENDERER at_layout(*bitmaps, fonts);
    cairo_surface_t* expected = picture_copy(draw(*host, at_layout));
    const GAUGE_INSTANCE& map = *host->gauge_by_name("FlightMap");
    int map_x = map.x, map_y = map.y, map_w = map.width, map_h = map.height;
    host->panel_load(default_panel(), 1);
    PANEL_RENDERER scaled(*bitmaps, fonts);
    scaled.draw_scale_set(scale);
    cairo_surface_t* drawn = draw(*host, scaled);
    ASSERT_EQ(cairo_image_surface_get_width(drawn), cairo_image_surface_get_width(expected)) << scale;
    ASSERT_EQ(cairo_image_surface_get_height(drawn), cairo_image_surface_get_height(expected)) << scale;
    // What the module draws itself (the map) is drawn at the layout's
    // size and only resampled here, so it is left out.
    auto on_map = [&](int x, int y) { return x >= map_x && y >= map_y && x < map_x + map_w && y < map_y + map_h; };
    int checked = 0, apart = 0;
    for (int y = 0; y < cairo_image_surface_get_height(drawn); ++y)
      for (int x = 0; x < cairo_image_surface_get_width(drawn); ++x) {
        if (on_map(x, y)) continue;
        ++checked;
        // A gauge a pixel out of place would part along every edge it has.
        if (channel_difference(picture_pixel(drawn, x, y), picture_pixel(expected, x, y)) > 64) ++apart;
      }
    EXPECT_LE(apart, checked * apart_most) << "at " << scale << ": " << apart << " of " << checked << " pixels apart";
    cairo_surface_destroy(expected);
  }
}

// Back at 1, the picture is the one drawn before any scale, byte for byte.
TEST_F(RENDER_SCALE, AScaleChangeRedrawsEveryLayerAndOneGivesThePictureBefore) {
  cairo_surface_t* before = picture_copy(draw(*host, *renderer));
  renderer->draw_scale_set(2);
  draw(*host, *renderer);
  EXPECT_EQ(renderer->stats().layers_drawn, static_cast<int>(host->gauges().size() - 3)) << "the pop-ups are hidden";
  // A scale too near to change any size still draws every layer at it.
  renderer->draw_scale_set(2.0001);
  draw(*host, *renderer);
  EXPECT_EQ(renderer->stats().layers_drawn, static_cast<int>(host->gauges().size() - 3));
  renderer->draw_scale_set(1);
  cairo_surface_t* again = draw(*host, *renderer);
  ASSERT_EQ(cairo_image_surface_get_width(again), cairo_image_surface_get_width(before));
  cairo_surface_flush(again);
  size_t bytes = static_cast<size_t>(cairo_image_surface_get_stride(again)) * cairo_image_surface_get_height(again);
  EXPECT_EQ(std::memcmp(cairo_image_surface_get_data(again), cairo_image_surface_get_data(before), bytes), 0);
  cairo_surface_destroy(before);
  EXPECT_THROW(renderer->draw_scale_set(0), HOST_INPUT_ERROR);
  EXPECT_THROW(renderer->draw_scale_set(std::nan("")), HOST_INPUT_ERROR);
}

// Resizing a page draws at scale after scale: the bitmaps' forms of
// the scales before are let go, not kept for ever.
TEST_F(RENDER_SCALE, TheBitmapsOfAScaleBeforeAreLetGo) {
  renderer->draw_scale_set(2);
  draw(*host, *renderer);
  size_t at_one_scale = bitmaps->forms_kept();
  for (int step = 1; step <= 12; ++step) {
    renderer->draw_scale_set(1 + step / 8.0);
    draw(*host, *renderer);
  }
  EXPECT_LE(bitmaps->forms_kept(), at_one_scale + at_one_scale / 10);
}

// The mouse areas land where the scaled picture shows their gauges.
TEST_F(RENDER_SCALE, HotspotsGrowWithThePicture) {
  const GAUGE_INSTANCE& selector = gauge("Fuel_Selector");
  const PANEL_WINDOW& window = host->windows().at(0);
  for (double scale : {1.0, 2.0, 2.5}) {
    renderer->draw_scale_set(scale);
    cairo_surface_t* copy = nullptr;
    cairo_surface_t* marked = hotspots_over_copy(draw(*host, *renderer), copy, *host, fonts, scale);
    // The selector's area: its left outline, below its label.
    int x = picture_edge(window.x + selector.x, scale);
    int y = picture_edge(window.y + selector.y + static_cast<int>(30 * selector.y_adjust), scale);
    uint32_t shown = picture_pixel(marked, x, y);
    EXPECT_GT((shown >> 8) & 0xFF, 150u) << "green, the hand's colour, at " << scale << ": " << std::hex << shown;
    EXPECT_LT((shown >> 16) & 0xFF, 120u) << scale;
    cairo_surface_destroy(copy);
  }
}

}  // namespace
