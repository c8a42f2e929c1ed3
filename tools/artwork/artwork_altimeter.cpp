// "Altimetro": a three-pointer sensitive altimeter with a Kollsman window at
// 3 o'clock and the setting knob at the lower left.
#include <cmath>
#include <cstdio>
#include <utility>

#include "tools/artwork/artwork_pictures.h"

namespace {

const std::string GAUGE = "Altimetro";

// The barometric window, a quadrilateral a little taller at its outer edge,
// as a sector of the disk would be; in the mask's own pixels.
const std::vector<POINT2> BARO_WINDOW = {{1.5, 5.5}, {34.5, 1.0}, {34.5, 52.0}, {1.5, 47.5}};

bool polygon_contains(const std::vector<POINT2>& polygon, POINT2 p) {
  bool inside = false;
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const POINT2 &a = polygon[i], &b = polygon[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

std::vector<POINT2> shifted(const std::vector<POINT2>& polygon, POINT2 by) {
  std::vector<POINT2> out;
  for (const POINT2& p : polygon) out.push_back(p + by);
  return out;
}

// The index that marks the setting: a small white wedge on the window's
// inner edge, pointing out along the disk's 3 o'clock line.
void baro_index_draw(cairo_t* cr, POINT2 window_origin, double centre_y) {
  double x = window_origin.x + BARO_WINDOW[0].x;
  fill_polygon(cr, {{x - 3.5, centre_y - 4.0}, {x + 4.5, centre_y}, {x - 3.5, centre_y + 4.0}}, palette::MARK_WHITE);
}

struct ALTIMETER_FACE {
  std::unique_ptr<CANVAS> face;
  std::unique_ptr<CANVAS> index;  // the setting index alone, for the mask
};

ALTIMETER_FACE altimeter_face_draw() {
  NEEDLE_GEOMETRY hands = needle_geometry(GAUGE, BMP_ALTIMETER_HUNDREDS);
  SPRITE_GEOMETRY disk = sprite_geometry(GAUGE, BMP_ALTIMETER_BARO_DISK);
  const POINT2 c = hands.pivot;
  std::unique_ptr<CANVAS> face = canvas_for(BMP_ALTIMETER_FACE);
  cairo_t* cr = face->cr();

  // The setting knob peeks out from behind the case at the lower left.
  MOUSE_BOX_GEOMETRY knob = gauge_mouse_parent(GAUGE, 0);
  fill_rect(cr, knob.centre().x - 6, knob.centre().y - 44, 12, 40, colour_rgb(0x1E1E20));
  draw_knurled_knob(cr, knob.centre(), knob.width / 2 - 4);

  const double dial = 134.0;
  draw_bezel_ring(cr, c, dial, 148.0);
  fill_circle(cr, c, dial, palette::DIAL_BLACK);

  // Graduations every 20 ft, longer at 50 ft, numerals every 100 ft; the
  // hands' shared table says where each value points.
  const double outer = 125.0;
  for (int v = 0; v < 1000; v += 20) {
    double a = hands.angle_for(v);
    if (v % 100 == 0)
      dial_tick(cr, c, a, 102.0, outer, 5.0, palette::MARK_WHITE);
    else if (v % 50 == 0)
      dial_tick(cr, c, a, 108.0, outer, 3.0, palette::MARK_WHITE);
    else
      dial_tick(cr, c, a, 111.0, outer, 2.0, palette::MARK_WHITE);
  }
  for (int n = 0; n < 10; ++n)
    draw_text_centred(cr, std::to_string(n), dial_point(c, hands.angle_for(n * 100.0), 76.0), 25.0,
                      palette::MARK_WHITE, FACE_SANS_BOLD);

  // The ten-thousands pointer reaches no further than its bitmap, inside
  // the numerals; it reads its own ring of index marks there, one at each
  // numeral, which its tip touches.
  NEEDLE_GEOMETRY pointer = needle_geometry(GAUGE, BMP_ALTIMETER_TEN_THOUSANDS);
  const double reach = bitmap_size(BMP_ALTIMETER_TEN_THOUSANDS).width - pointer.pivot_in_bitmap.x;
  stroke_circle(cr, c, reach - 4.0, 1.0, colour_rgb(0x6A6A70));
  for (int n = 0; n < 10; ++n) dial_tick(cr, c, hands.angle_for(n * 100.0), reach - 7.0, reach + 1.0, 2.0, palette::MARK_WHITE);

  // The legends stand where no hand lies at rest, neither at 0 ft nor at
  // 3,000: the hands' names down the left, the instrument's at the foot,
  // below the hundreds hand's counterweight.
  for (auto [legend, y] : {std::pair{"100 FEET", -12.0}, std::pair{"1000 FEET", -1.5}, std::pair{"10000 FEET", 9.0}})
    draw_text_centred(cr, legend, c + POINT2{-34, y}, 6.5, palette::MARK_WHITE, FACE_SANS);
  draw_text_centred(cr, "ALTITUDE", c + POINT2{0, 46}, 9.0, palette::MARK_WHITE, FACE_SANS_BOLD);

  // The Kollsman window: a dark opening with a bevelled frame, cut through
  // the graduations at 3 o'clock.
  std::vector<POINT2> window = shifted(BARO_WINDOW, disk.mask_origin);
  std::vector<POINT2> frame = shifted({{-2.5, 3.0}, {37.0, -2.0}, {37.0, 55.0}, {-2.5, 50.0}}, disk.mask_origin);
  fill_polygon(cr, frame, colour_rgb(0x55555A));
  fill_polygon(cr, shifted({{-1.0, 4.3}, {35.8, -0.5}, {35.8, 53.5}, {-1.0, 48.8}}, disk.mask_origin),
               colour_rgb(0x2C2C30));
  fill_polygon(cr, window, palette::NEAR_BLACK);

  auto index = std::make_unique<CANVAS>(face->width(), face->height());
  baro_index_draw(index->cr(), disk.mask_origin, disk.texture_centre.y);
  baro_index_draw(cr, disk.mask_origin, disk.texture_centre.y);
  return {std::move(face), std::move(index)};
}

// The barometric disk: a graduation per degree, 0.01 inHg each, clockwise
// from 28.1 at 3 o'clock round to 31.5 at 20 degrees above it.
std::unique_ptr<CANVAS> baro_disk_draw() {
  std::unique_ptr<CANVAS> disk = canvas_for(BMP_ALTIMETER_BARO_DISK);
  cairo_t* cr = disk->cr();
  const POINT2 c = {disk->width() / 2.0, disk->height() / 2.0};
  fill_circle(cr, c, std::min(c.x, c.y) - 0.5, colour_rgb(0x1C1C1E));
  for (int step = 0; step <= 340; ++step) {
    double a = 90.0 + step;
    if (step % 10 == 0)
      dial_tick(cr, c, a, 107.0, 118.0, 1.6, palette::MARK_WHITE);
    else if (step % 5 == 0)
      dial_tick(cr, c, a, 110.5, 118.0, 1.2, palette::MARK_WHITE);
    else
      dial_tick(cr, c, a, 113.5, 118.0, 0.9, palette::MARK_WHITE);
    if (step % 10 == 0) {
      char text[8];
      std::snprintf(text, sizeof text, "%.1f", 28.1 + step / 100.0);
      // Set along the radius, so it reads level when it stands in the window.
      draw_text_centred(cr, text, dial_point(c, a, 95.5), 9.5, palette::MARK_WHITE, FACE_CONDENSED_BOLD, a - 90.0);
    }
  }
  return disk;
}

// Hands are white on the black dial; hubs dark, as on the instrument.
std::unique_ptr<CANVAS> ten_thousands_draw() {
  std::unique_ptr<CANVAS> hand = canvas_for(BMP_ALTIMETER_TEN_THOUSANDS);
  cairo_t* cr = hand->cr();
  const POINT2 p = needle_geometry(GAUGE, BMP_ALTIMETER_TEN_THOUSANDS).pivot_in_bitmap;
  const double tip = hand->width();
  fill_polygon(cr, {{p.x, p.y - 1.1}, {tip - 11, p.y - 1.1}, {tip - 11, p.y - 5.0}, {tip, p.y}, {tip - 11, p.y + 5.0},
                    {tip - 11, p.y + 1.1}, {p.x, p.y + 1.1}},
               palette::MARK_WHITE);
  fill_circle(cr, p, 15.5, colour_rgb(0x101012));
  fill_circle_shaded(cr, p, 14.5, colour_rgb(0x3A3A3E), colour_rgb(0x1E1E20), {-4, -4});
  return hand;
}

std::unique_ptr<CANVAS> thousands_draw() {
  std::unique_ptr<CANVAS> hand = canvas_for(BMP_ALTIMETER_THOUSANDS);
  cairo_t* cr = hand->cr();
  const POINT2 p = needle_geometry(GAUGE, BMP_ALTIMETER_THOUSANDS).pivot_in_bitmap;
  const double tip = hand->width() - 0.5;
  std::vector<POINT2> arrow = {{p.x - 12, p.y - 3.5}, {tip - 36, p.y - 3.5}, {tip - 36, p.y - 10.5},
                               {tip, p.y},            {tip - 36, p.y + 10.5}, {tip - 36, p.y + 3.5},
                               {p.x - 12, p.y + 3.5}};
  cairo_new_path(cr);
  for (const POINT2& q : arrow) cairo_line_to(cr, q.x, q.y);
  cairo_close_path(cr);
  set_colour(cr, palette::MARK_WHITE);
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 1.0);
  set_colour(cr, colour_rgb(0x505050));
  cairo_stroke(cr);
  fill_circle(cr, p, 7.0, colour_rgb(0x202022));
  return hand;
}

std::unique_ptr<CANVAS> hundreds_draw() {
  std::unique_ptr<CANVAS> hand = canvas_for(BMP_ALTIMETER_HUNDREDS);
  cairo_t* cr = hand->cr();
  const POINT2 p = needle_geometry(GAUGE, BMP_ALTIMETER_HUNDREDS).pivot_in_bitmap;
  const double tip = hand->width() - 0.5;
  fill_polygon(cr, {{p.x - 30, p.y - 2.2}, {tip - 18, p.y - 2.0}, {tip, p.y}, {tip - 18, p.y + 2.0},
                    {p.x - 30, p.y + 2.2}},
               palette::MARK_WHITE);
  // A short tail ending in a counterweight.
  fill_circle(cr, {p.x - 32, p.y}, 5.5, palette::MARK_WHITE);
  fill_circle(cr, p, 7.0, colour_rgb(0x202022));
  fill_circle(cr, p, 2.5, colour_rgb(0x8A8A8E));
  return hand;
}

}  // namespace

std::vector<ARTWORK_FAMILY> altimeter_artwork() {
  ALTIMETER_FACE drawn = altimeter_face_draw();
  SPRITE_GEOMETRY disk = sprite_geometry(GAUGE, BMP_ALTIMETER_BARO_DISK);
  COVERAGE index(*drawn.index);
  const int ox = static_cast<int>(disk.mask_origin.x), oy = static_cast<int>(disk.mask_origin.y);
  std::unique_ptr<CANVAS> mask =
      mask_from_face(*drawn.face, BMP_ALTIMETER_BARO_MASK, disk.mask_origin, [&](int x, int y) {
        return polygon_contains(BARO_WINDOW, pixel_centre(x, y)) && !index.covered(x + ox, y + oy);
      });

  std::vector<ARTWORK_FAMILY> families;
  ARTWORK_FAMILY face;
  face.push_back({BMP_ALTIMETER_FACE, std::move(drawn.face)});
  face.push_back({BMP_ALTIMETER_BARO_MASK, std::move(mask)});
  families.push_back(std::move(face));
  ARTWORK_FAMILY disk_family;
  disk_family.push_back({BMP_ALTIMETER_BARO_DISK, baro_disk_draw()});
  families.push_back(std::move(disk_family));
  struct HAND {
    int32_t id;
    std::unique_ptr<CANVAS> (*draw)();
  };
  for (HAND hand : {HAND{BMP_ALTIMETER_TEN_THOUSANDS, ten_thousands_draw}, HAND{BMP_ALTIMETER_THOUSANDS, thousands_draw},
                    HAND{BMP_ALTIMETER_HUNDREDS, hundreds_draw}}) {
    ARTWORK_FAMILY family;
    family.push_back({hand.id, hand.draw()});
    families.push_back(std::move(family));
  }
  return families;
}
