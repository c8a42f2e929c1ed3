// "FlightMap": the moving map's brown bezel and its drawing surface, which
// the map paints over on every pre-draw notification.
#include "tools/artwork/artwork_pictures.h"

namespace {

const std::string GAUGE = "FlightMap";

// Paints from the outside in, each fill covering the middle of the one before so that only its rim
// stays visible. The screen's place comes from the gauge's own element and bitmap size, so the
// frame follows the surface if either changes.
std::unique_ptr<CANVAS> bezel_draw() {
  std::unique_ptr<CANVAS> face = canvas_for(BMP_MAP_FACE);
  cairo_t* cr = face->cr();
  const double w = face->width(), h = face->height();
  const ELEMENT_HEADER& surface = gauge_element(GAUGE, BMP_MAP_SURFACE, ELEMENT_TYPE_STATIC_IMAGE);
  BITMAP_SIZE screen = bitmap_size(BMP_MAP_SURFACE);
  const double x = surface.position.x, y = surface.position.y;

  rounded_rect_path(cr, 0.5, 0.5, w - 1, h - 1, 14.0);
  set_colour(cr, colour_rgb(0x2A1C10));
  cairo_fill(cr);
  // Starting 1.5 pixels further in leaves that much of the dark plate as an edge on all four
  // sides. The radius shrinks by the same amount, 14 to 12.5, which keeps the corners concentric.
  rounded_rect_path(cr, 2.0, 2.0, w - 4, h - 4, 12.5);
  cairo_pattern_t* leather = cairo_pattern_create_linear(0, 0, w, h);
  cairo_pattern_add_color_stop_rgb(leather, 0, 0.52, 0.36, 0.22);
  cairo_pattern_add_color_stop_rgb(leather, 1, 0.32, 0.21, 0.12);
  cairo_set_source(cr, leather);
  cairo_fill(cr);
  // The context keeps its own reference to the source, so this releases only the local one.
  cairo_pattern_destroy(leather);
  for (POINT2 s : {POINT2{11, 11}, POINT2{w - 11, 11}, POINT2{11, h - 11}, POINT2{w - 11, h - 11}})
    draw_screw(cr, s, 4.5);

  // A recessed frame round the screen, and the screen dark where the
  // surface does not reach.
  rounded_rect_path(cr, x - 6, y - 6, screen.width + 12, screen.height + 12, 5.0);
  set_colour(cr, colour_rgb(0x1E140C));
  cairo_fill(cr);
  rounded_rect_path(cr, x - 3, y - 3, screen.width + 6, screen.height + 6, 3.0);
  set_colour(cr, colour_rgb(0x0E0E0E));
  cairo_fill(cr);
  fill_rect(cr, x, y, screen.width, screen.height, palette::NEAR_BLACK);
  draw_text_centred(cr, "GPS MAP", {w / 2, y / 2 + 1}, 11.0, colour_rgb(0xE8D8C0), FACE_SANS_BOLD);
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
