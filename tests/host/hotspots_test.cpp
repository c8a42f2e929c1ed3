// --hotspots: the mouse areas drawn over the panel, tinted by cursor, and
// nothing else changed.
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "host/core/panel_mouse.h"
#include "host/render/hotspot_painter.h"
#include "host/render/panel_renderer.h"
#include "tests/host/support/host_fixture.h"

namespace {

class HOTSPOTS : public HOST_DRAWING_TEST {
 protected:
  void SetUp() override {
    HOST_TEST::SetUp();
    drawing_start(CATALOGUE_STAND_INS);
    draw();
  }
  // The panel as it stands, without and with its mouse areas.
  void draw() {
    host->frame();
    cairo_surface_t* picture = renderer->draw(*host);
    // The renderer draws its next frame into the same picture: both are copies.
    if (plain) cairo_surface_destroy(plain);
    plain = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(picture),
                                       cairo_image_surface_get_height(picture));
    cairo_t* cr = cairo_create(plain);
    cairo_set_source_surface(cr, picture, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    hotspots_over_copy(picture, marked, *host, fonts);
  }
  void TearDown() override {
    cairo_surface_destroy(plain);
    cairo_surface_destroy(marked);
    HOST_TEST::TearDown();
  }
  // The screen pixel of a point of a gauge's background, as the outline is drawn.
  SCREEN_POINT at(const std::string& name, double x, double y) const {
    const GAUGE_INSTANCE& g = gauge(name);
    return {g.x + static_cast<int>(x * g.x_adjust), g.y + static_cast<int>(y * g.y_adjust)};
  }
  static bool tinted(uint32_t rgb, int r, int g, int b) {
    int pr = (rgb >> 16) & 0xFF, pg = (rgb >> 8) & 0xFF, pb = rgb & 0xFF;
    return std::abs(pr - r) < 40 && std::abs(pg - g) < 40 && std::abs(pb - b) < 40;
  }

  cairo_surface_t* plain = nullptr;
  cairo_surface_t* marked = nullptr;
};

TEST_F(HOTSPOTS, OutlinesTakeTheirCursorsColour) {
  struct CASE {
    const char* gauge;
    double x, y;  // on the left edge of a child, below its label
    int r, g, b;
  } cases[] = {
      {"Fuel_Selector", 0, 30, 26, 217, 77},  // hand: green
      {"Altimetro", 38, 290, 255, 153, 26},   // up arrow, the knob's right half: orange
      {"Altimetro", 6, 290, 51, 153, 255},    // down arrow, its left half: blue
  };
  for (const CASE& c : cases) {
    SCREEN_POINT p = at(c.gauge, c.x, c.y);
    uint32_t shown = picture_pixel(marked, p.x, p.y);
    EXPECT_TRUE(tinted(shown, c.r, c.g, c.b)) << c.gauge << " at " << p.x << ", " << p.y << ": " << std::hex << shown;
    EXPECT_NE(shown, picture_pixel(plain, p.x, p.y));
  }
}

// Away from every area's outline and label the picture is as it was; the
// Attitude gauge has one area, its whole face, so its centre is untouched.
TEST_F(HOTSPOTS, LeavesThePictureElsewhere) {
  SCREEN_POINT p = at("Attitude", 137, 134);
  EXPECT_EQ(picture_pixel(marked, p.x, p.y), picture_pixel(plain, p.x, p.y));
  EXPECT_EQ(picture_pixel(marked, 3, 3), picture_pixel(plain, 3, 3)) << "the window's background";
}

// A label too wide for its area is left out (the area says what it is
// under the pointer) rather than drawn across its neighbours: the
// altimeter knob's id has no room under the knob, whose halves show
// their arrows only.
TEST_F(HOTSPOTS, ALabelStaysInsideItsArea) {
  const GAUGE_INSTANCE& g = gauge("Altimetro");
  const MOUSE_AREA* knob = nullptr;
  for (const MOUSE_AREA& area : g.areas.areas)
    if (area.depth > 0 && area.rect->type == MOUSE_RECT_PARENT && area.x <= 38 && area.x + area.width > 38 &&
        area.y <= 290 && area.y + area.height > 290)
      knob = &area;
  ASSERT_NE(knob, nullptr);
  ASSERT_NE(knob->rect->help_id, 0u);
  // Just right of the knob's foot, where its id would run on.
  SCREEN_POINT p = at("Altimetro", knob->x + knob->width + 4 / g.x_adjust, knob->y + knob->height - 4 / g.y_adjust);
  EXPECT_EQ(picture_pixel(marked, p.x, p.y), picture_pixel(plain, p.x, p.y));
  // Each half's arrow, in its colour, inside the half.
  for (auto [x, r, g_, b] : {std::tuple{6, 51, 153, 255}, {38, 255, 153, 26}}) {
    SCREEN_POINT top = at("Altimetro", x, knob->y);
    bool shown = false;
    for (int dy = 2; dy < 12; ++dy)
      for (int dx = 1; dx < 10; ++dx) shown |= tinted(picture_pixel(marked, top.x + dx, top.y + dy), r, g_, b);
    EXPECT_TRUE(shown) << "the arrow of the half at " << x;
  }
}

// An open pop-up takes every press on it, so the main panel's areas under
// it are not drawn: the VSI's dial area, tinted while nothing covers it,
// is gone under the large altimeter.
TEST_F(HOTSPOTS, AreasUnderAnOpenPopUpAreNotDrawn) {
  SCREEN_POINT p = at("VSI", 250, 130);
  EXPECT_NE(picture_pixel(marked, p.x, p.y), picture_pixel(plain, p.x, p.y)) << "tinted while uncovered";
  SCREEN_POINT dial = at("Altimetro", 150, 100);
  panel_press(*host, dial.x, dial.y, 0);
  ASSERT_TRUE(window_visible(1003));
  draw();
  EXPECT_EQ(picture_pixel(marked, p.x, p.y), picture_pixel(plain, p.x, p.y)) << "under the pop-up";
  SCREEN_POINT knob = {180 + 6, 60 + 290};  // the pop-up's own knob, at full size
  EXPECT_NE(picture_pixel(marked, knob.x, knob.y), picture_pixel(plain, knob.x, knob.y)) << "the pop-up's areas are";
}

}  // namespace
