// "Temperature": the outside air temperature display, a red three-digit
// number and its unit behind a black octagonal window.
#include <cmath>

#include "tools/artwork/artwork_pictures.h"

namespace {

const std::string GAUGE = "Temperature";

// The window holds the number's text box and the unit legend with room
// below them for the OAT legend.
struct OAT_WINDOW {
  double left, top, right, bottom, chamfer;
};

const ELEMENT_STRING& oat_number() {
  return *reinterpret_cast<const ELEMENT_STRING*>(gauge_data(GAUGE).elements[1]);
}

OAT_WINDOW oat_window() {
  const ELEMENT_STRING& text = oat_number();
  const ELEMENT_ICON& unit = gauge_icon(GAUGE, BMP_OAT_FAHRENHEIT);
  BITMAP_SIZE unit_size = bitmap_size(BMP_OAT_FAHRENHEIT);
  double left = text.header.position.x - 8.0, top = text.header.position.y - 5.0;
  double right = unit.header.position.x + unit_size.width + 8.0;
  double bottom = text.header.position.y + text.box_height + 17.0;
  return {left, top, right, bottom, 9.0};
}

// Moves every side out by `grow` but lengthens the corner cuts by only 0.4 of it, to keep a rim
// nearly even. With grow 3 the chamfer goes from 9 to 10.2, and the rim is about 3.4 pixels wide
// across the corners, where an unchanged chamfer would give 4.2.
void octagon_path(cairo_t* cr, OAT_WINDOW w, double grow) {
  double l = w.left - grow, t = w.top - grow, r = w.right + grow, b = w.bottom + grow, k = w.chamfer + grow * 0.4;
  cairo_new_path(cr);
  for (POINT2 p : {POINT2{l + k, t}, POINT2{r - k, t}, POINT2{r, t + k}, POINT2{r, b - k}, POINT2{r - k, b},
                   POINT2{l + k, b}, POINT2{l, b - k}, POINT2{l, t + k}})
    cairo_line_to(cr, p.x, p.y);
  cairo_close_path(cr);
}

std::unique_ptr<CANVAS> plate_draw(const char* unit) {
  std::unique_ptr<CANVAS> plate = canvas_for(BMP_OAT_PLATE);
  cairo_t* cr = plate->cr();
  const double w = plate->width(), h = plate->height();
  rounded_rect_path(cr, 0.5, 0.5, w - 1, h - 1, 6.0);
  set_colour(cr, colour_rgb(0x19191B));
  cairo_fill(cr);
  rounded_rect_path(cr, 1.5, 1.5, w - 3, h - 3, 5.0);
  set_colour(cr, colour_rgb(0x34343A));
  cairo_fill(cr);
  for (POINT2 s : {POINT2{9, 9}, POINT2{w - 9, 9}, POINT2{9, h - 9}, POINT2{w - 9, h - 9}}) draw_screw(cr, s, 4.0);

  OAT_WINDOW window = oat_window();
  octagon_path(cr, window, 3.0);
  cairo_pattern_t* metal = cairo_pattern_create_linear(0, window.top - 3, 0, window.bottom + 3);
  cairo_pattern_add_color_stop_rgb(metal, 0, 0.75, 0.75, 0.77);
  cairo_pattern_add_color_stop_rgb(metal, 1, 0.36, 0.36, 0.38);
  cairo_set_source(cr, metal);
  cairo_fill(cr);
  cairo_pattern_destroy(metal);
  // The display's glass: near black with a warm cast, a shade lighter at
  // the top where the cockpit's light falls on it; level across, so the
  // number's see-through box shows no edge.
  octagon_path(cr, window, 0.0);
  cairo_pattern_t* glass = cairo_pattern_create_linear(0, window.top, 0, window.bottom);
  cairo_pattern_add_color_stop_rgb(glass, 0, 0.085, 0.070, 0.070);
  cairo_pattern_add_color_stop_rgb(glass, 0.5, 0.045, 0.035, 0.035);
  cairo_pattern_add_color_stop_rgb(glass, 1, 0.035, 0.030, 0.030);
  cairo_set_source(cr, glass);
  cairo_fill(cr);
  cairo_pattern_destroy(glass);
  draw_text_centred(cr, "OAT", {(window.left + window.right) / 2, window.bottom - 7.0}, 9.5,
                    colour_rgb(0xE8E8E4), FACE_SANS_BOLD);

  if (unit) {
    // In the digits' own face and red, on their baseline, as one display
    // shows number and unit: the host fills the number's box with the
    // font's cell and centres it.
    const ELEMENT_STRING& number = oat_number();
    const ELEMENT_ICON& icon = gauge_icon(GAUGE, BMP_OAT_FAHRENHEIT);
    BITMAP_SIZE size = bitmap_size(BMP_OAT_FAHRENHEIT);
    cairo_select_font_face(cr, "Liberation Mono", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 256);
    cairo_font_extents_t large;
    cairo_font_extents(cr, &large);
    double cell = (large.ascent + large.descent) / 256;
    double digits = number.box_height / cell;
    double baseline = number.header.position.y + (number.box_height - digits * cell) / 2 + digits * large.ascent / 256;
    double legend = std::min(digits * 0.8, size.width / (2 * large.max_x_advance / 256));
    cairo_set_font_size(cr, legend);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, unit, &extents);
    cairo_new_path(cr);
    cairo_move_to(cr, icon.header.position.x + (size.width - extents.x_advance) / 2, baseline);
    cairo_text_path(cr, unit);
    set_colour(cr, palette::DIGIT_RED);
    cairo_fill(cr);
  }
  return plate;
}

}  // namespace

// Each unit frame is cut from a full plate drawn with that unit, so its background matches the
// blank plate beneath. Both frames use the Fahrenheit icon's origin, and all three pictures form
// one family so that they are quantized together.
std::vector<ARTWORK_FAMILY> oat_artwork() {
  const ELEMENT_ICON& icon = gauge_icon(GAUGE, BMP_OAT_FAHRENHEIT);
  POINT2 origin = {static_cast<double>(icon.header.position.x), static_cast<double>(icon.header.position.y)};
  std::vector<ARTWORK_FAMILY> families(1);
  families[0].push_back({BMP_OAT_PLATE, plate_draw(nullptr)});
  families[0].push_back({BMP_OAT_FAHRENHEIT, crop_for(*plate_draw("\u00B0F"), BMP_OAT_FAHRENHEIT, origin)});
  families[0].push_back({BMP_OAT_CELSIUS, crop_for(*plate_draw("\u00B0C"), BMP_OAT_CELSIUS, origin)});
  return families;
}
