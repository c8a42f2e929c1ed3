// The TIVERON gauges drawn from the module's own bitmaps, checked where the
// picture must show a known pixel of a known bitmap: the compass strip
// under its window, the barometric disk turned to its setting, needles
// along their directions, the map's new waypoint, the pop-ups.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "host/core/module_resources.h"
#include "host/core/panel_mouse.h"
#include "host/render/panel_renderer.h"
#include "host/sim/cockpit_tokens.h"
#include "tests/host/support/host_fixture.h"

namespace {

struct POINT_F {
  double x, y;
};

struct PROBES {
  int checked = 0;
  int wrong = 0;
};

bool close(uint32_t a, uint32_t b, int tolerance) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
      return false;
  return true;
}

// The colour of a patch of the bitmap around (x, y), if the whole patch is
// one colour other than pure black: there any resampling shows that colour.
std::optional<uint32_t> uniform_patch(const MODULE_BITMAP& b, double x, double y, int radius) {
  int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
  if (cx - radius < 0 || cy - radius < 0 || cx + radius >= b.width || cy + radius >= b.height) return std::nullopt;
  uint32_t colour = b.pixels[cy * b.width + cx];
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx)
      if (b.pixels[(cy + dy) * b.width + cx + dx] != colour) return std::nullopt;
  if (colour == 0) return std::nullopt;
  return colour;
}

class RENDER_PROBE : public HOST_DRAWING_TEST {
 protected:
  void SetUp() override {
    HOST_TEST::SetUp();
    drawing_start(MODULE_BITMAPS);
  }
  void alone(const char* gauge) { host->gauge_load(gauge, 1.0); }
  cairo_surface_t* draw() {
    host->frame();
    return renderer->draw(*host);
  }

  // Every pixel of the box whose centre maps into a one-coloured patch of
  // the bitmap shows that colour, where `shows` allows.
  PROBES probe(cairo_surface_t* picture, int x0, int y0, int x1, int y1, const MODULE_BITMAP& bitmap,
               const std::function<POINT_F(double, double)>& to_bitmap, int radius, int tolerance,
               const std::function<bool(int, int)>& shows = nullptr) {
    PROBES p;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        if (shows && !shows(x, y)) continue;
        POINT_F s = to_bitmap(x + 0.5, y + 0.5);
        std::optional<uint32_t> colour = uniform_patch(bitmap, s.x, s.y, radius);
        if (!colour) continue;
        ++p.checked;
        if (!close(picture_pixel(picture, x, y), *colour, tolerance)) {
          if (p.wrong++ < 3)
            ADD_FAILURE() << "pixel (" << x << ", " << y << ") shows " << std::hex
                          << picture_pixel(picture, x, y) << ", not " << *colour << " of bitmap pixel ("
                          << std::dec << s.x << ", " << s.y << ")";
        }
      }
    return p;
  }

};

// Window (22, 41), 75 x 30; the strip moves (651 - 75) x fraction pixels.
TEST_F(RENDER_PROBE, CompassStripUnderItsWindow) {
  alone("Whiskey");
  const MODULE_BITMAP& strip = bitmaps->bitmap(9472);
  const MODULE_BITMAP& mask = bitmaps->bitmap(9473);
  struct CASE {
    double heading;
    int offset;
  } cases[] = {{0, 576}, {90, 432}, {360, 0}};
  for (const CASE& c : cases) {
    set(83, c.heading);
    cairo_surface_t* picture = draw();
    auto window = [&](int x, int y) { return mask.pixels[(y - 41) * mask.width + (x - 22)] == 0; };
    PROBES p = probe(picture, 22, 41, 97, 71, strip,
                     [&](double x, double y) { return POINT_F{x - 22 + c.offset, y - 41}; }, 0, 0, window);
    EXPECT_GT(p.checked, 200) << c.heading;
    EXPECT_EQ(p.wrong, 0) << c.heading;
    // The mask's lubber line covers the strip.
    EXPECT_EQ(picture_pixel(picture, 22 + 37, 41 + 15), mask.pixels[15 * mask.width + 37] & 0xFFFFFF);
  }
}

// The disk turns counterclockwise by its rotation about the face point
// (154, 156), where its centre sits, at 1/1.1 of its size.
TEST_F(RENDER_PROBE, AltimeterDiskTurnedToItsSetting) {
  alone("Altimetro");
  const MODULE_BITMAP& disk = bitmaps->bitmap(309);
  const MODULE_BITMAP& mask = bitmaps->bitmap(310);
  std::vector<uint32_t> seen[2];
  double settings[] = {28.1, 31.5};
  for (int i = 0; i < 2; ++i) {
    set(76, settings[i]);
    cairo_surface_t* picture = draw();
    double rotation = state("Altimetro", 1).rotation * std::numbers::pi / 180;
    auto to_disk = [&](double x, double y) {
      // Undo the counterclockwise turn: turn the offset clockwise.
      double dx = (x - 154) * 1.1, dy = (y - 156) * 1.1;
      return POINT_F{disk.width / 2.0 + dx * std::cos(rotation) - dy * std::sin(rotation),
                     disk.height / 2.0 + dx * std::sin(rotation) + dy * std::cos(rotation)};
    };
    auto window = [&](int x, int y) {
      int mx = x - 229, my = y - 130;
      return mx >= 0 && my >= 0 && mx < mask.width && my < mask.height && mask.pixels[my * mask.width + mx] == 0;
    };
    PROBES p = probe(picture, 229, 130, 229 + mask.width, 130 + mask.height, disk, to_disk, 2, 12, window);
    EXPECT_GT(p.checked, 30) << settings[i];
    EXPECT_EQ(p.wrong, 0) << settings[i];
    for (int y = 130; y < 130 + mask.height; ++y) seen[i].push_back(picture_pixel(picture, 247, y));
  }
  EXPECT_NE(seen[0], seen[1]) << "the two settings show different graduations";
}

struct AIM_CASE {
  const char* gauge;
  int element;
  uint32_t token;
  double value;
  POINT_F aimed_at;
};

class NEEDLE_PICTURE : public RENDER_PROBE, public ::testing::WithParamInterface<AIM_CASE> {};

void PrintTo(const AIM_CASE& c, std::ostream* out) { *out << c.gauge << " token " << c.token << " at " << c.value; }

// Along the line from the pivot to the calibration mark the picture shows
// the needle bitmap's pixels; a needle pointing elsewhere would not.
TEST_P(NEEDLE_PICTURE, NeedleLiesAlongItsDirection) {
  const AIM_CASE& c = GetParam();
  alone(c.gauge);
  set(c.token, c.value);
  cairo_surface_t* picture = draw();
  const ELEMENT_HEADER& needle = *gauge(c.gauge).tree.nodes[c.element].element;
  const MODULE_BITMAP& bitmap = bitmaps->bitmap(needle.bitmap_id);
  double px = needle.position.x, py = needle.position.y;
  double along = std::atan2(c.aimed_at.y - py, c.aimed_at.x - px);  // the bitmap's +x, on screen
  auto to_bitmap = [&](double x, double y) {
    double dx = x - px, dy = y - py;
    return POINT_F{dx * std::cos(along) + dy * std::sin(along) + needle.offset.x,
                   -dx * std::sin(along) + dy * std::cos(along) + needle.offset.y};
  };
  int w = host->screen_width(), h = host->screen_height();
  PROBES p = probe(picture, 0, 0, w, h, bitmap, to_bitmap, 1, 24);
  EXPECT_GT(p.checked, 40);
  EXPECT_EQ(p.wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(TIVERON, NEEDLE_PICTURE,
                         ::testing::Values(AIM_CASE{"Fuel", 1, 386, 80, {241, 221}},
                                           AIM_CASE{"Fuel", 1, 386, 25, {119, 47}},
                                           AIM_CASE{"VSI", 1, 65, 0, {18, 150}},
                                           AIM_CASE{"vor2", 3, 50, 127, {210, 192}}));

TEST_F(RENDER_PROBE, MapClickIsDrawnAtTheClickedPixel) {
  GPS_WAYPOINT far_left = {.kind = 64}, above = {.kind = 64};
  far_left.position.lon = static_cast<uint64_t>(static_cast<int64_t>(-15000 / 40075000.0 * 18446744073709551616.0));
  above.position.lat = static_cast<int64_t>(10000 * 4294967296.0);
  gps_records_set_plan(host->gps(), {far_left, above});
  draw();
  SCREEN_POINT p = screen_point("FlightMap", 25 + 115, 35 + 190);
  auto white = [&](cairo_surface_t* picture, int x0, int x1, int y0, int y1) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if (picture_pixel(picture, x, y) == 0xFFFFFF) return true;
    return false;
  };
  EXPECT_FALSE(white(renderer->draw(*host), p.x - 6, p.x + 6, p.y - 6, p.y + 6)) << "nothing there before";
  panel_press(*host, p.x, p.y, 0);
  cairo_surface_t* picture = draw();
  EXPECT_TRUE(white(picture, p.x - 6, p.x - 4, p.y, p.y)) << "left of the ring";
  EXPECT_TRUE(white(picture, p.x + 3, p.x + 5, p.y, p.y)) << "right of the ring";
  EXPECT_TRUE(white(picture, p.x, p.x, p.y + 3, p.y + 5)) << "below the centre";
}

TEST_F(RENDER_PROBE, DialClickShowsThePopUpAndTheSecondHidesIt) {
  cairo_surface_t* first = draw();
  std::vector<uint32_t> before(static_cast<size_t>(host->screen_width()) * host->screen_height());
  for (int y = 0; y < host->screen_height(); ++y)
    for (int x = 0; x < host->screen_width(); ++x) before[y * host->screen_width() + x] = picture_pixel(first, x, y);
  SCREEN_POINT p = screen_point("Altimetro", 150, 100);
  const PANEL_WINDOW& popup = *host->window_by_id(1003);
  int cx = popup.x + popup.width / 2, cy = popup.y + popup.height / 2;
  panel_press(*host, p.x, p.y, 0);
  cairo_surface_t* shown = draw();
  EXPECT_NE(picture_pixel(shown, cx + 60, cy), before[cy * host->screen_width() + cx + 60]);
  panel_press(*host, p.x, p.y, 0);
  cairo_surface_t* hidden = draw();
  int differing = 0;
  for (int y = 0; y < host->screen_height(); ++y)
    for (int x = 0; x < host->screen_width(); ++x)
      differing += picture_pixel(hidden, x, y) != before[y * host->screen_width() + x];
  EXPECT_EQ(differing, 0);
}

// A picture's pixels, kept past the next draw.
std::vector<uint32_t> picture_copy(cairo_surface_t* picture) {
  std::vector<uint32_t> pixels;
  int w = cairo_image_surface_get_width(picture), h = cairo_image_surface_get_height(picture);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pixels.push_back(picture_pixel(picture, x, y));
  return pixels;
}

// At night the digits, lit (flag 0x4), show as by day; the plate and the
// unit legend take the panel's lamp light, and the legend still reads red.
TEST_F(RENDER_PROBE, TemperatureDigitsStayBrightAtNight) {
  alone("Temperature");
  set(350, 22.0 / 256);
  host->frame();
  const int width = host->screen_width();
  std::vector<uint32_t> day = picture_copy(renderer->draw(*host, 0));
  cairo_surface_t* picture = renderer->draw(*host, 1.0);
  const PANEL_LIGHT dark = panel_light_at(1);
  int red = 0, plate = 0, plate_wrong = 0, legend = 0;
  for (int y = 9; y < 9 + 29; ++y)
    for (int x = 28; x < 28 + 60; ++x) red += (picture_pixel(picture, x, y) >> 16) > 0xC0;
  for (int x = 0; x < 152; ++x) {
    uint32_t by_day = day[55 * width + x];
    if (by_day == 0) continue;
    ++plate;
    plate_wrong += picture_pixel(picture, x, 55) != panel_light_apply(dark, by_day);
  }
  for (int y = 9; y < 9 + 25; ++y)
    for (int x = 99; x < 99 + 25; ++x) {
      uint32_t p = picture_pixel(picture, x, y);
      legend += (p >> 16 & 0xFF) > 110 && (p >> 8 & 0xFF) < 60;
    }
  EXPECT_GT(red, 20) << "the digits are bright";
  EXPECT_GT(plate, 100) << "the plate is there";
  EXPECT_EQ(plate_wrong, 0) << "the plate is lit by the lamps";
  EXPECT_GT(legend, 20) << "the unit legend still reads red";
}

// WCAG's relative luminance of an sRGB colour.
double relative_luminance(uint32_t rgb) {
  auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear((rgb >> 16 & 0xFF) / 255.0) + 0.7152 * linear((rgb >> 8 & 0xFF) / 255.0) +
         0.0722 * linear((rgb & 0xFF) / 255.0);
}

double day_luminance(uint32_t rgb) {
  return 0.299 * (rgb >> 16 & 0xFF) + 0.587 * (rgb >> 8 & 0xFF) + 0.114 * (rgb & 0xFF);
}

class NIGHT_PICTURE : public RENDER_PROBE, public ::testing::WithParamInterface<const char*> {};

// Every face reads at night as printed text should: at night 1 its marks
// (what is near white by day) keep at least 4.5 times the light of its
// dial (what is near black by day), measured as WCAG measures contrast,
// (L1 + 0.05) / (L2 + 0.05).
TEST_P(NIGHT_PICTURE, FaceKeepsItsContrastAtFullNight) {
  alone(GetParam());
  host->frame();
  const int width = host->screen_width();
  cairo_surface_t* day_picture = renderer->draw(*host, 0);
  const int w = gauge(GetParam()).width, h = gauge(GetParam()).height;
  std::vector<uint32_t> day = picture_copy(day_picture);
  std::vector<uint32_t> alpha;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) alpha.push_back(picture_alpha(day_picture, x, y));
  cairo_surface_t* night = renderer->draw(*host, 1.0);
  double marks = 0, dial = 0;
  int mark_count = 0, dial_count = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (alpha[y * w + x] != 0xFF) continue;
      double by_day = day_luminance(day[y * width + x]);
      double lit = relative_luminance(picture_pixel(night, x, y));
      if (by_day >= 200) marks += lit, ++mark_count;
      if (by_day <= 40) dial += lit, ++dial_count;
    }
  ASSERT_GT(mark_count, 20) << "marks";
  ASSERT_GT(dial_count, 200) << "dial";
  double contrast = (marks / mark_count + 0.05) / (dial / dial_count + 0.05);
  EXPECT_GE(contrast, 4.5) << "marks " << marks / mark_count << ", dial " << dial / dial_count;
}

INSTANTIATE_TEST_SUITE_P(TIVERON, NIGHT_PICTURE,
                         ::testing::Values("Attitude", "Control_Surfaces", "Fuel", "Fuel_Selector", "Temperature",
                                           "Whiskey", "FlightMap", "Altimetro", "VSI", "turn", "vor1", "vor2"),
                         [](const auto& info) { return std::string(info.param); });

// The number's box is black with flag 0x1, so the window shows through it:
// no darker rectangle round the digits.
TEST_F(RENDER_PROBE, TemperatureBoxShowsTheWindowRoundTheDigits) {
  alone("Temperature");
  set(350, 22.0 / 256);
  cairo_surface_t* picture = draw();
  for (POINT_F p : {POINT_F{29, 10}, POINT_F{86, 10}, POINT_F{29, 36}, POINT_F{86, 36}}) {
    int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
    uint32_t window = picture_pixel(picture, 24, y);
    EXPECT_EQ(picture_pixel(picture, x, y), window) << x << ", " << y;
    EXPECT_NE(window, 0u) << "the window is not pure black";
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The VOR windows as pictures: with panel power failed, each window shows
// the same pixels as with no station tuned (OFF), not those of TO.

namespace {

struct VOR_PICTURE_CASE {
  const char* gauge;
  int x, y, width, height;  // the TO/FROM window's icon
};

void PrintTo(const VOR_PICTURE_CASE& c, std::ostream* out) { *out << c.gauge; }

class VOR_FAILURE_PICTURE : public RENDER_PROBE, public ::testing::WithParamInterface<VOR_PICTURE_CASE> {
 protected:
  // The window's pixels, with the receivers tuned to a station ahead on
  // the course flown (or to none), as the aircraft writes them.
  std::vector<uint32_t> window_pixels(bool tuned, const FAILURE_SET& failed) {
    const VOR_PICTURE_CASE& c = GetParam();
    vor_receivers_tune(tuned, failed);
    cairo_surface_t* picture = draw();
    std::vector<uint32_t> pixels;
    for (int y = c.y; y < c.y + c.height; ++y)
      for (int x = c.x; x < c.x + c.width; ++x) pixels.push_back(picture_pixel(picture, x, y));
    return pixels;
  }
};

TEST_P(VOR_FAILURE_PICTURE, PanelPowerFailedShowsOff) {
  alone(GetParam().gauge);
  std::vector<uint32_t> to = window_pixels(true, {});
  std::vector<uint32_t> off = window_pixels(false, {});
  ASSERT_NE(to, off) << "TO and OFF look different";
  EXPECT_EQ(window_pixels(true, {FAIL_PANEL_POWER}), off);
  EXPECT_EQ(window_pixels(true, {FAIL_AVIONICS_POWER}), off);
}

INSTANTIATE_TEST_SUITE_P(TIVERON, VOR_FAILURE_PICTURE,
                         ::testing::Values(VOR_PICTURE_CASE{"vor1", 136, 197, 31, 28},
                                           VOR_PICTURE_CASE{"vor2", 179, 139, 31, 28}),
                         [](const auto& info) { return std::string(info.param.gauge); });

}  // namespace
