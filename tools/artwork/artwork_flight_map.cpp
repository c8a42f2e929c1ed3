// "FlightMap": the moving map's bezel, a panel-mounted GPS unit, and its
// drawing surface, which the map paints over on every pre-draw
// notification. The screen's edge is the surface's own rectangle.
#include "tools/artwork/artwork_pictures.h"

namespace {

const std::string GAUGE = "FlightMap";

constexpr COLOUR CASE_TOP = colour_rgb(0x3A3C40);
constexpr COLOUR CASE_BOTTOM = colour_rgb(0x1E1F22);
constexpr COLOUR CASE_EDGE = colour_rgb(0x0C0C0E);
constexpr COLOUR RECESS_SHADE = colour_rgb(0x18191C);
constexpr COLOUR RECESS_LIT = colour_rgb(0x4A4C52);
constexpr COLOUR SCREEN_EDGE = colour_rgb(0x020203);
constexpr COLOUR KEY_FACE = colour_rgb(0x2E3034);
constexpr COLOUR KEY_LIT = colour_rgb(0x55585E);
constexpr COLOUR KEY_SHADE = colour_rgb(0x111214);
constexpr COLOUR LEGEND = colour_rgb(0xD8DADE);
constexpr COLOUR ANNUNCIATOR = colour_rgb(0x3CCB6A);

struct SCREEN {
  double x, y, w, h;
};

SCREEN screen() {
  const ELEMENT_HEADER& surface = gauge_element(GAUGE, BMP_MAP_SURFACE, ELEMENT_TYPE_STATIC_IMAGE);
  BITMAP_SIZE size = bitmap_size(BMP_MAP_SURFACE);
  return {static_cast<double>(surface.position.x), static_cast<double>(surface.position.y),
          static_cast<double>(size.width), static_cast<double>(size.height)};
}

// A key cap standing out of the case: lit along its top, shaded below,
// its legend engraved in white.
void key_draw(cairo_t* cr, double x, double y, double w, double h, const std::string& legend, double size) {
  rounded_rect_path(cr, x, y + 1, w, h, 2.5);
  set_colour(cr, KEY_SHADE);
  cairo_fill(cr);
  rounded_rect_path(cr, x, y, w, h, 2.5);
  set_colour(cr, KEY_LIT);
  cairo_fill(cr);
  fill_lit_plate(cr, x + 0.5, y + 1, w - 1, h - 1.5, 2.0, colour_rgb(0x383A3F), KEY_FACE);
  draw_text_centred(cr, legend, {x + w / 2, y + h / 2 + 0.5}, size, LEGEND, FACE_CONDENSED_BOLD);
}

std::unique_ptr<CANVAS> bezel_draw() {
  std::unique_ptr<CANVAS> face = canvas_for(BMP_MAP_FACE);
  cairo_t* cr = face->cr();
  const double w = face->width(), h = face->height();
  const SCREEN s = screen();

  // The case: dark moulded plastic, lit from above, with a fine edge.
  rounded_rect_path(cr, 0, 0, w, h, 12.0);
  set_colour(cr, CASE_EDGE);
  cairo_fill(cr);
  rounded_rect_path(cr, 1.5, 1.5, w - 3, h - 3, 10.5);
  cairo_pattern_t* plastic = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgb(plastic, 0, CASE_TOP.r, CASE_TOP.g, CASE_TOP.b);
  cairo_pattern_add_color_stop_rgb(plastic, 1, CASE_BOTTOM.r, CASE_BOTTOM.g, CASE_BOTTOM.b);
  cairo_set_source(cr, plastic);
  cairo_fill(cr);
  cairo_pattern_destroy(plastic);
  for (POINT2 p : {POINT2{8, 8}, POINT2{w - 8, 8}, POINT2{8, h - 8}, POINT2{w - 8, h - 8}}) draw_screw(cr, p, 3.2);

  // The screen sits in a recess whose walls slope down to it: in shade at
  // the top and left, catching the light at the bottom and right. The
  // walls end on the surface's edge, where a black line frames the glass.
  const double wall = 4.0;
  fill_polygon(cr, {{s.x - wall, s.y - wall}, {s.x + s.w + wall, s.y - wall}, {s.x + s.w, s.y}, {s.x, s.y},
                    {s.x, s.y + s.h}, {s.x - wall, s.y + s.h + wall}},
               RECESS_SHADE);
  fill_polygon(cr, {{s.x + s.w + wall, s.y - wall}, {s.x + s.w + wall, s.y + s.h + wall},
                    {s.x - wall, s.y + s.h + wall}, {s.x, s.y + s.h}, {s.x + s.w, s.y + s.h}, {s.x + s.w, s.y}},
               RECESS_LIT);
  cairo_new_path(cr);
  cairo_rectangle(cr, s.x - 0.5, s.y - 0.5, s.w + 1, s.h + 1);
  cairo_set_line_width(cr, 1.0);
  set_colour(cr, SCREEN_EDGE);
  cairo_stroke(cr);
  fill_rect(cr, s.x, s.y, s.w, s.h, palette::NEAR_BLACK);

  // Above the screen: the unit's name and its mode annunciators.
  const double band = s.y - wall;
  draw_text_centred(cr, "GPS", {s.x + 14, band / 2 + 1}, 12.0, LEGEND, FACE_SANS_BOLD);
  draw_text_centred(cr, "MOVING MAP", {s.x + 70, band / 2 + 1.5}, 7.0, colour_rgb(0x9A9CA2), FACE_CONDENSED_BOLD);
  for (int i = 0; i < 2; ++i) {
    double x = s.x + s.w - 40 + 24 * i;
    rounded_rect_path(cr, x - 9, band / 2 - 4.5, 18, 10, 2.0);
    set_colour(cr, colour_rgb(0x101113));
    cairo_fill(cr);
    draw_text_centred(cr, i == 0 ? "MSG" : "MAP", {x, band / 2 + 0.5}, 6.0,
                      i == 0 ? colour_rgb(0x5A4A20) : ANNUNCIATOR, FACE_CONDENSED_BOLD);
  }

  // The soft keys below the screen and the zoom and entry keys beside it.
  const char* soft[] = {"NRST", "WPT", "FPL", "D\u2192", "MENU"};
  const double keys_top = s.y + s.h + wall + 1.0, key_h = h - keys_top - 2.5;
  const double key_w = (s.w - 4 * 6.0) / 5;
  for (int i = 0; i < 5; ++i) key_draw(cr, s.x + i * (key_w + 6.0), keys_top, key_w, key_h, soft[i], 7.0);
  const double side_x = s.x + s.w + wall + 2.0, side_w = w - side_x - 4.0;
  const char* side[] = {"+", "\u2212", "ENT", "CLR"};
  for (int i = 0; i < 4; ++i) {
    double y = s.y + 12 + i * 30.0;
    key_draw(cr, side_x, y, side_w, 22, side[i], i < 2 ? 11.0 : 5.5);
  }
  draw_text_centred(cr, "RNG", {side_x + side_w / 2, s.y + 5.5}, 5.5, colour_rgb(0x9A9CA2), FACE_CONDENSED_BOLD);
  return face;
}

std::unique_ptr<CANVAS> surface_draw() {
  std::unique_ptr<CANVAS> surface = canvas_for(BMP_MAP_SURFACE);
  // Pure black, which the palette notes as see-through, unlike the NEAR_BLACK that bezel_draw puts
  // under the same rectangle.
  fill_rect(surface->cr(), 0, 0, surface->width(), surface->height(), colour_rgb(0x000000));
  return surface;
}

}  // namespace

std::vector<ARTWORK_FAMILY> flight_map_artwork() {
  std::vector<ARTWORK_FAMILY> families(2);
  families[0].push_back({BMP_MAP_FACE, bezel_draw()});
  families[1].push_back({BMP_MAP_SURFACE, surface_draw()});
  return families;
}
