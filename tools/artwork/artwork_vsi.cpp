// "VSI": a vertical speed indicator, zero at 9 o'clock, climb above and
// descent below, to 2,000 ft/min either way.
#include <cmath>

#include "tools/artwork/artwork_pictures.h"

namespace {

const std::string GAUGE = "VSI";

std::unique_ptr<CANVAS> vsi_face_draw() {
  NEEDLE_GEOMETRY needle = needle_geometry(GAUGE, BMP_VSI_NEEDLE);
  const POINT2 c = needle.pivot;
  std::unique_ptr<CANVAS> face = canvas_for(BMP_VSI_FACE);
  cairo_t* cr = face->cr();

  // A case like its neighbours': a metal bezel round a black dial, as wide
  // as the bitmap allows to the right of the pivot. The table's points lie
  // out on the bezel, on the rays the marks run along; the marks end at the
  // dial's edge.
  const double dial = 131.0, bezel = 146.0;
  draw_bezel_ring(cr, c, dial, bezel);
  fill_circle(cr, c, dial, palette::DIAL_BLACK);

  // The scale: marks every 100 ft/min from a ring where the needle's tip
  // ends, the major ones every 500 reaching out to the dial's edge. The
  // needle reaches no further than its bitmap; the marks come in to meet it.
  const double reach = bitmap_size(BMP_VSI_NEEDLE).width - needle.pivot_in_bitmap.x;
  const double ring = reach - 2.0;
  stroke_circle(cr, c, ring, 1.2, colour_rgb(0x505056));
  for (int v = -2000; v <= 2000; v += 100) {
    double a = needle.angle_for(v);
    if (v % 500 == 0)
      dial_tick(cr, c, a, ring - 3.0, dial - 0.5, 4.5, palette::MARK_WHITE);
    else
      dial_tick(cr, c, a, ring, ring + 14.0, 2.5, palette::MARK_WHITE);
  }
  // The bracket at 3 o'clock: its arms are the ±2,000 marks, joined at
  // their inner ends, its back to the single 20 and clear of the bezel.
  double up = needle.angle_for(2000), down = needle.angle_for(-2000);
  cairo_new_path(cr);
  cairo_arc(cr, c.x, c.y, ring - 1.0, cairo_angle(up), cairo_angle(down));
  cairo_set_line_width(cr, 4.0);
  set_colour(cr, palette::MARK_WHITE);
  cairo_stroke(cr);
  const double numerals = ring - 22.0;
  draw_text_centred(cr, "20", dial_point(c, (up + down) / 2, numerals), 22.0, palette::MARK_WHITE);

  for (int v : {500, 1000, 1500}) {
    std::string n = std::to_string(v / 100);
    draw_text_centred(cr, n, dial_point(c, needle.angle_for(v), numerals), 22.0, palette::MARK_WHITE);
    draw_text_centred(cr, n, dial_point(c, needle.angle_for(-v), numerals), 22.0, palette::MARK_WHITE);
  }
  double zero = needle.angle_for(0);
  draw_text_centred(cr, "0", dial_point(c, zero, numerals), 22.0, palette::MARK_WHITE);

  // UP with its arrow above the zero line, DOWN below it.
  POINT2 up_text = dial_point(c, zero + 24.0, 44.0), down_text = dial_point(c, zero - 24.0, 44.0);
  draw_text_centred(cr, "UP", up_text, 10.0, palette::MARK_WHITE);
  draw_text_centred(cr, "DOWN", down_text, 10.0, palette::MARK_WHITE);
  POINT2 arrow_up = up_text + POINT2{0, -15}, arrow_down = down_text + POINT2{0, 15};
  stroke_line(cr, arrow_up + POINT2{0, 6}, arrow_up + POINT2{0, -2}, 2.0, palette::MARK_WHITE);
  fill_polygon(cr, {arrow_up + POINT2{-4.5, -1}, arrow_up + POINT2{0, -8}, arrow_up + POINT2{4.5, -1}},
               palette::MARK_WHITE);
  stroke_line(cr, arrow_down + POINT2{0, -6}, arrow_down + POINT2{0, 2}, 2.0, palette::MARK_WHITE);
  fill_polygon(cr, {arrow_down + POINT2{-4.5, 1}, arrow_down + POINT2{0, 8}, arrow_down + POINT2{4.5, 1}},
               palette::MARK_WHITE);

  draw_text_centred(cr, "VERTICAL SPEED", c + POINT2{17, -31}, 8.5, palette::MARK_WHITE);
  draw_text_centred(cr, "100 FEET PER MINUTE", c + POINT2{17, 33}, 7.0, palette::MARK_WHITE, FACE_SANS);
  return face;
}

std::unique_ptr<CANVAS> vsi_needle_draw() {
  std::unique_ptr<CANVAS> needle = canvas_for(BMP_VSI_NEEDLE);
  cairo_t* cr = needle->cr();
  const POINT2 p = needle_geometry(GAUGE, BMP_VSI_NEEDLE).pivot_in_bitmap;
  const double tip = needle->width();
  fill_polygon(cr, {{p.x - 44, p.y - 3.0}, {p.x, p.y - 2.4}, {p.x, p.y + 2.4}, {p.x - 44, p.y + 3.0}},
               colour_rgb(0x2E2E32));
  fill_polygon(cr, {{p.x, p.y - 2.2}, {tip - 22, p.y - 1.6}, {tip, p.y}, {tip - 22, p.y + 1.6}, {p.x, p.y + 2.2}},
               palette::MARK_WHITE);
  fill_circle(cr, p, 5.0, colour_rgb(0x242428));
  fill_circle(cr, p, 2.0, colour_rgb(0x7A7A80));
  return needle;
}

}  // namespace

std::vector<ARTWORK_FAMILY> vsi_artwork() {
  std::vector<ARTWORK_FAMILY> families(2);
  families[0].push_back({BMP_VSI_FACE, vsi_face_draw()});
  families[1].push_back({BMP_VSI_NEEDLE, vsi_needle_draw()});
  return families;
}
