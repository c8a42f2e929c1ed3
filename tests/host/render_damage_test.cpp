// Drawing, comparing and converting only what changed gives what doing it
// all whole gives. Over every frame of the default flight, by day, at night
// with the hotspots over it, at another scale in the dark, and drawn by
// the renderer at a scale of its own over the layout (as the live view
// draws for a page), with the pop-ups opening and closing: the picture composed where it was damaged
// is the one a whole redraw gives, the hotspot overlay kept from frame to
// frame is the one drawn whole over it, and the recording's changes found
// in the damage alone are those of comparing whole frames.
#include <gtest/gtest.h>

#include <cstring>

#include "host/render/hotspot_painter.h"
#include "host/render/panel_renderer.h"
#include "host/report/flight_run.h"
#include "host/report/frame_delta.h"
#include "host/report/frame_writer.h"
#include "host/session/default_panel.h"
#include "host/sim/flight_player.h"
#include "tests/host/support/host_fixture.h"

namespace {

// Whether two pictures of one size hold the same bytes, row by row.
bool pictures_same(cairo_surface_t* a, cairo_surface_t* b) {
  cairo_surface_flush(a);
  cairo_surface_flush(b);
  int width = cairo_image_surface_get_width(a), height = cairo_image_surface_get_height(a);
  if (width != cairo_image_surface_get_width(b) || height != cairo_image_surface_get_height(b)) return false;
  for (int y = 0; y < height; ++y)
    if (std::memcmp(cairo_image_surface_get_data(a) + static_cast<size_t>(y) * cairo_image_surface_get_stride(a),
                    cairo_image_surface_get_data(b) + static_cast<size_t>(y) * cairo_image_surface_get_stride(b),
                    static_cast<size_t>(width) * 4) != 0)
      return false;
  return true;
}

bool deltas_same(const FRAME_DELTA& a, const FRAME_DELTA& b) {
  return a.key == b.key && frame_delta_regions(a) == frame_delta_regions(b) && a.width == b.width &&
         a.height == b.height && a.rgb == b.rgb;
}

struct CASE {
  const char* name;
  double night;
  bool hotspots;
  double scale;
  double draw_scale = 1;  // the renderer's, over the layout at `scale`
};

void PrintTo(const CASE& c, std::ostream* out) { *out << c.name; }

// Each case a test of its own, so that they run side by side.
class RENDER_DAMAGE : public HOST_DRAWING_TEST, public ::testing::WithParamInterface<CASE> {
 protected:
  void SetUp() override {
    HOST_TEST::SetUp();
    drawing_start(MODULE_BITMAPS);
  }
};

TEST_P(RENDER_DAMAGE, EveryFrameOfTheDefaultFlightIsTheWholeRedrawsFrame) {
  const CASE& c = GetParam();
  SCENARIO scenario = default_flight();
  host->panel_load(default_panel(), c.scale);
  PANEL_RENDERER damaged(*bitmaps, fonts), whole(*bitmaps, fonts);
  damaged.draw_scale_set(c.draw_scale);
  whole.draw_scale_set(c.draw_scale);
  HOTSPOT_OVERLAY overlay;
  cairo_surface_t* whole_marked = nullptr;
  FRAME_DELTA_ENCODER encoder, whole_encoder;
  FLIGHT_PLAYER player(*host, scenario, flight_ticks_per_second(FLIGHT_FPS_DEFAULT));
  int64_t per_frame = player.ticks_per_second() / FLIGHT_FPS_DEFAULT;
  int64_t frames = (player.last_tick() + per_frame - 1) / per_frame + 1;
  int partial = 0, windows_toggled = 0;
  uint64_t layout = host->layout_revision();
  for (int64_t frame = 0; frame < frames; ++frame) {
    while (player.next_tick() <= frame * per_frame) player.tick();
    cairo_surface_t* picture = damaged.draw(*host, c.night);
    SCREEN_DAMAGE damage = damaged.stats().damage;
    cairo_surface_t* reference = whole.draw(*host, c.night, true);
    ASSERT_TRUE(pictures_same(picture, reference)) << "frame " << frame;
    if (c.hotspots) {
      picture = overlay.over(picture, damage, *host, fonts, c.draw_scale);
      reference = hotspots_over_copy(reference, whole_marked, *host, fonts, c.draw_scale);
      ASSERT_TRUE(pictures_same(picture, reference)) << "the hotspots of frame " << frame;
    }
    bool key = frame % (FLIGHT_KEY_SECONDS * FLIGHT_FPS_DEFAULT) == 0;
    FRAME_DELTA delta = encoder.encode(picture, damage, key);
    std::vector<uint8_t> rgb = picture_rgb(reference);
    FRAME_DELTA whole_delta = whole_encoder.encode(rgb.data(), cairo_image_surface_get_width(reference),
                                                   cairo_image_surface_get_height(reference), key);
    ASSERT_TRUE(deltas_same(delta, whole_delta)) << "the changes of frame " << frame;
    int64_t damaged_area = 0;
    for (const SCREEN_RECT& r : damage.rects) damaged_area += int64_t{r.width} * r.height;
    partial += damaged_area < int64_t{cairo_image_surface_get_width(picture)} * cairo_image_surface_get_height(picture) / 2;
    windows_toggled += host->layout_revision() != layout;
    layout = host->layout_revision();
  }
  if (whole_marked) cairo_surface_destroy(whole_marked);
  // So the comparison met what damage is for: frames that changed a
  // part, and pop-ups shown and hidden.
  EXPECT_GT(partial, frames * 3 / 4);
  EXPECT_EQ(windows_toggled, 8) << "the flight's eight clicks on a dial, each opening or closing a pop-up";
}

INSTANTIATE_TEST_SUITE_P(FLIGHTS, RENDER_DAMAGE,
                         ::testing::Values(CASE{"ByDay", 0, false, 1}, CASE{"AtNightWithTheHotspots", 0.6, true, 1},
                                           CASE{"InTheDarkAtScale1_5", 1, false, 1.5},
                                           CASE{"DrawnAt1_3WithTheHotspots", 0, true, 1, 1.3}),
                         [](const ::testing::TestParamInfo<CASE>& info) { return std::string(info.param.name); });

}  // namespace
