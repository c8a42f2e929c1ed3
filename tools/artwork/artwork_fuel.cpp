// "Fuel": the fuel quantity dial, E to 75 gallons; and "Fuel_Selector",
// the four-position tank valve.
#include <cmath>

#include "tools/artwork/artwork_pictures.h"

namespace {

const std::string FUEL = "Fuel";
const std::string SELECTOR = "Fuel_Selector";

std::unique_ptr<CANVAS> fuel_face_draw() {
  // The needle's pivot and table are background pixels; the face sits
  // right of the gauge's origin, so the dial's centre is off the bitmap's.
  NEEDLE_GEOMETRY needle = needle_geometry(FUEL, BMP_FUEL_NEEDLE);
  const POINT2 c = needle.pivot;
  std::unique_ptr<CANVAS> face = canvas_for(BMP_FUEL_FACE);
  cairo_t* cr = face->cr();

  // A black bezel plate centred on the dial, a screw in each corner.
  const double half_w = std::floor(c.x) , top = 0.5, bottom = face->height() - 0.5;
  rounded_rect_path(cr, c.x - half_w, top, 2 * half_w, bottom - top, 22.0);
  set_colour(cr, colour_rgb(0x121214));
  cairo_fill(cr);
  rounded_rect_path(cr, c.x - half_w + 2, top + 2, 2 * half_w - 4, bottom - top - 4, 20.0);
  set_colour(cr, colour_rgb(0x1E1E21));
  cairo_fill(cr);
  for (double sx : {-1.0, 1.0})
    for (double sy : {-1.0, 1.0}) draw_screw(cr, {c.x + sx * (half_w - 20), (top + bottom) / 2 + sy * 130.0}, 7.0);

  const double dial = 132.0;
  draw_bezel_ring(cr, c, dial, dial + 6.0);
  fill_circle(cr, c, dial, palette::DIAL_BLACK);

  for (int v = 0; v <= 75; v += 5) {
    double a = needle.angle_for(v);
    if (v == 0)
      dial_tick(cr, c, a, 96.0, 128.0, 8.0, palette::WARNING_RED);
    else if (v % 25 == 0)
      dial_tick(cr, c, a, 96.0, 128.0, 6.0, palette::MARK_WHITE);
    else
      dial_tick(cr, c, a, 112.0, 128.0, 2.5, palette::MARK_WHITE);
  }
  draw_text_centred(cr, "E", dial_point(c, needle.angle_for(0), 78.0), 24.0, palette::WARNING_RED);
  for (int v : {25, 50, 75})
    draw_text_centred(cr, std::to_string(v), dial_point(c, needle.angle_for(v), 76.0), 24.0, palette::MARK_WHITE);
  draw_text_centred(cr, "FUEL", c + POINT2{0, 50}, 15.0, palette::MARK_WHITE);
  draw_text_centred(cr, "QTY GALS", c + POINT2{0, 70}, 10.0, palette::MARK_WHITE, FACE_SANS);
  return face;
}

std::unique_ptr<CANVAS> fuel_needle_draw() {
  std::unique_ptr<CANVAS> needle = canvas_for(BMP_FUEL_NEEDLE);
  cairo_t* cr = needle->cr();
  const POINT2 p = needle_geometry(FUEL, BMP_FUEL_NEEDLE).pivot_in_bitmap;
  const double tip = needle->width() - 0.5;
  fill_polygon(cr, {{p.x, p.y - 3.8}, {tip, p.y - 0.8}, {tip, p.y + 0.8}, {p.x, p.y + 3.8}}, palette::MARK_WHITE);
  fill_circle(cr, p, 6.0, colour_rgb(0x2A2A2E));
  fill_circle(cr, p, 2.0, colour_rgb(0x70707A));
  return needle;
}

// The selector's handle points at OFF (down), L, B (up) or R: the icon's
// frames 0 to 3, in the order the frame numbers name them.
constexpr double HANDLE_DIRECTIONS[] = {180.0, 270.0, 0.0, 90.0};
constexpr COLOUR HANDLE = colour_rgb(0xB8321E);

std::unique_ptr<CANVAS> selector_draw(int frame) {
  std::unique_ptr<CANVAS> dial = canvas_for(BMP_FUEL_SELECTOR_OFF);
  cairo_t* cr = dial->cr();
  const double w = dial->width(), h = dial->height();
  rounded_rect_path(cr, 0.5, 0.5, w - 1, h - 1, 4.0);
  set_colour(cr, colour_rgb(0x161618));
  cairo_fill(cr);
  fill_lit_plate(cr, 1.5, 1.5, w - 3, h - 3, 3.5, colour_rgb(0x3B3B40), colour_rgb(0x1F1F22));

  const POINT2 c = {w / 2.0, 26.0};
  draw_text_centred(cr, "FUEL", {c.x, 5.0}, 6.5, palette::MARK_WHITE, FACE_CONDENSED_BOLD);
  draw_text_centred(cr, "B", {c.x, 13.0}, 6.5, palette::MARK_WHITE, FACE_SANS_BOLD);
  draw_text_centred(cr, "L", {4.5, c.y}, 6.5, palette::MARK_WHITE, FACE_SANS_BOLD);
  draw_text_centred(cr, "R", {w - 4.5, c.y}, 6.5, palette::MARK_WHITE, FACE_SANS_BOLD);
  draw_text_centred(cr, "OFF", {c.x, h - 4.5}, 6.0, palette::MARK_WHITE, FACE_CONDENSED_BOLD);
  fill_circle_shaded(cr, c, 8.5, colour_rgb(0x5A5A60), colour_rgb(0x1A1A1C), {-2, -2});

  // A tapered handle: pointed toward its tank, broad at the tail. It casts
  // a shadow to the lower right, and its ridge splits a lit half from a
  // shaded one.
  POINT2 d = dial_direction(HANDLE_DIRECTIONS[frame]), n = {-d.y, d.x};
  const POINT2 shade = {1.0, 1.2};
  fill_polygon(cr, {c + d * 11.0 + shade, c + d * 5.0 + n * 3.2 + shade, c - d * 6.5 + n * 3.2 + shade,
                    c - d * 6.5 - n * 3.2 + shade, c + d * 5.0 - n * 3.2 + shade},
               colour_rgb(0x0C0C0E));
  fill_polygon(cr, {c + d * 11.0, c + d * 5.0 + n * 3.2, c - d * 6.5 + n * 3.2, c - d * 6.5 - n * 3.2,
                    c + d * 5.0 - n * 3.2},
               HANDLE);
  // The half toward the upper left is the lit one.
  POINT2 lit = (n.x + n.y < 0) ? n : POINT2{-n.x, -n.y};
  fill_polygon(cr, {c + d * 11.0, c + d * 5.0 + lit * 3.2, c - d * 6.5 + lit * 3.2, c - d * 6.5},
               colour_rgb(0xD84C34));
  fill_circle(cr, c, 1.6, colour_rgb(0x6A1A10));
  return dial;
}

}  // namespace

std::vector<ARTWORK_FAMILY> fuel_artwork() {
  std::vector<ARTWORK_FAMILY> families(2);
  families[0].push_back({BMP_FUEL_FACE, fuel_face_draw()});
  families[1].push_back({BMP_FUEL_NEEDLE, fuel_needle_draw()});
  return families;
}

std::vector<ARTWORK_FAMILY> fuel_selector_artwork() {
  const ELEMENT_ICON& handle = gauge_icon(SELECTOR, BMP_FUEL_SELECTOR_OFF);
  std::vector<ARTWORK_FAMILY> families(1);
  for (uint32_t frame = 0; frame < handle.frames; ++frame)
    families[0].push_back({static_cast<int32_t>(BMP_FUEL_SELECTOR_OFF + frame), selector_draw(static_cast<int>(frame))});
  return families;
}
