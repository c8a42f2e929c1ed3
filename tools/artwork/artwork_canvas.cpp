/*
 * Draws shapes, shaded metal parts and text with cairo, and turns the finished surface into plain
 * pixel values. CANVAS owns an image surface and its context; the free functions take that context
 * and paint straight onto it, so later calls cover earlier ones. Angles pass through
 * dial_direction, which lets ticks, screw slots, knob ridges and curved text share one convention.
 * Fill and stroke helpers begin a new path and set their own source, but colour, line width and
 * font stay changed on the context afterwards. When drawing is done, pixels() reads the result and
 * crop() copies part of it to a new canvas.
 */
#include "tools/artwork/artwork_canvas.h"

#include <cmath>
#include <stdexcept>

#include "host/core/needle_calibration.h"

namespace {

constexpr double PI = 3.14159265358979323846;

double radians(double degrees) { return degrees * PI / 180.0; }

}  // namespace

// Zero degrees points up and angles grow clockwise, because y runs down the canvas: 0 gives (0,
// -1) and 90 gives (1, 0).
POINT2 dial_direction(double degrees) { return {std::sin(radians(degrees)), -std::cos(radians(degrees))}; }

double dial_angle(POINT2 from, POINT2 to) { return direction_degrees(from.x, from.y, to.x, to.y); }

POINT2 dial_point(POINT2 centre, double degrees, double radius) { return centre + dial_direction(degrees) * radius; }

CANVAS::CANVAS(int width, int height)
    : width_(width), height_(height), surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)) {
  // Cairo reports a failed creation through the surface's status, not a null pointer, so this is
  // tested before a context is built on it.
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cannot create a " + std::to_string(width) + " x " + std::to_string(height) + " canvas");
  cr_ = cairo_create(surface_);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  // With metric hinting off, advances are not rounded to whole pixels, which keeps centring and
  // spacing along an arc exact at small sizes.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr_, options);
  cairo_font_options_destroy(options);
}

CANVAS::~CANVAS() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

// Returns rows top to bottom without padding, as straight-alpha 0xAARRGGBB. Cairo stores colour
// multiplied by alpha, so each channel is divided back: alpha 128 with stored 64 gives (64 * 255 +
// 64) / 128 = 128.
std::vector<uint32_t> CANVAS::pixels() const {
  // Pending drawing must reach the image memory before it is read directly.
  cairo_surface_flush(surface_);
  const uint8_t* data = cairo_image_surface_get_data(surface_);
  int stride = cairo_image_surface_get_stride(surface_);
  std::vector<uint32_t> out(static_cast<size_t>(width_) * height_);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      // Rows are stepped by the stride, which may exceed 4 * width. Reading a whole native 32-bit
      // word puts alpha in the top byte on either byte order.
      uint32_t p = *reinterpret_cast<const uint32_t*>(data + y * stride + 4 * x);
      uint32_t a = p >> 24;
      // A fully transparent pixel has no colour to recover, and dividing by its alpha would be a
      // division by zero.
      if (a == 0) {
        out[y * width_ + x] = 0;
        continue;
      }
      auto unpremultiply = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
      out[y * width_ + x] = a << 24 | unpremultiply(p >> 16 & 0xFF) << 16 | unpremultiply(p >> 8 & 0xFF) << 8 |
                            unpremultiply(p & 0xFF);
    }
  return out;
}

// The negative offset brings source point (x, y) to the new canvas's origin. SOURCE copies alpha
// along with colour, and any area outside the original comes out transparent.
std::unique_ptr<CANVAS> CANVAS::crop(int x, int y, int width, int height) const {
  auto part = std::make_unique<CANVAS>(width, height);
  cairo_set_source_surface(part->cr(), surface_, -x, -y);
  cairo_set_operator(part->cr(), CAIRO_OPERATOR_SOURCE);
  cairo_paint(part->cr());
  cairo_set_operator(part->cr(), CAIRO_OPERATOR_OVER);
  return part;
}

void set_colour(cairo_t* cr, COLOUR c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void fill_circle(cairo_t* cr, POINT2 centre, double radius, COLOUR c) {
  cairo_new_path(cr);
  cairo_arc(cr, centre.x, centre.y, radius, 0, 2 * PI);
  set_colour(cr, c);
  cairo_fill(cr);
}

void stroke_circle(cairo_t* cr, POINT2 centre, double radius, double width, COLOUR c) {
  cairo_new_path(cr);
  cairo_arc(cr, centre.x, centre.y, radius, 0, 2 * PI);
  cairo_set_line_width(cr, width);
  set_colour(cr, c);
  cairo_stroke(cr);
}

void fill_annulus(cairo_t* cr, POINT2 centre, double inner, double outer, COLOUR c) {
  cairo_new_path(cr);
  cairo_arc(cr, centre.x, centre.y, outer, 0, 2 * PI);
  // Starting a sub-path stops cairo from joining the two circles with a line. The inner one runs
  // backwards, so under the default winding rule the two cancel and leave the hole unpainted.
  cairo_new_sub_path(cr);
  cairo_arc_negative(cr, centre.x, centre.y, inner, 2 * PI, 0);
  set_colour(cr, c);
  cairo_fill(cr);
}

// The first cairo_line_to acts as a move because the path is empty, so the points need no special
// start; an empty list paints nothing.
void fill_polygon(cairo_t* cr, const std::vector<POINT2>& points, COLOUR c) {
  cairo_new_path(cr);
  for (const POINT2& p : points) cairo_line_to(cr, p.x, p.y);
  cairo_close_path(cr);
  set_colour(cr, c);
  cairo_fill(cr);
}

void fill_rect(cairo_t* cr, double x, double y, double w, double h, COLOUR c) {
  cairo_new_path(cr);
  cairo_rectangle(cr, x, y, w, h);
  set_colour(cr, c);
  cairo_fill(cr);
}

// Only builds the path; the caller fills or strokes it. Cairo links the four corner arcs with the
// straight sides, so r should not exceed half the width or height.
void rounded_rect_path(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, PI / 2, PI);
  cairo_arc(cr, x + r, y + r, r, PI, 3 * PI / 2);
  cairo_close_path(cr);
}

// The gradient stops carry no alpha, so the plate is opaque whatever alpha the two colours have.
void fill_lit_plate(cairo_t* cr, double x, double y, double w, double h, double radius, COLOUR lit, COLOUR shaded) {
  cairo_pattern_t* light = cairo_pattern_create_linear(0, 0, x + w, y + h);
  cairo_pattern_add_color_stop_rgb(light, 0, lit.r, lit.g, lit.b);
  cairo_pattern_add_color_stop_rgb(light, 1, shaded.r, shaded.g, shaded.b);
  rounded_rect_path(cr, x, y, w, h, radius);
  cairo_set_source(cr, light);
  cairo_fill(cr);
  cairo_pattern_destroy(light);
}

void stroke_line(cairo_t* cr, POINT2 a, POINT2 b, double width, COLOUR c, cairo_line_cap_t cap) {
  cairo_new_path(cr);
  cairo_move_to(cr, a.x, a.y);
  cairo_line_to(cr, b.x, b.y);
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, cap);
  set_colour(cr, c);
  cairo_stroke(cr);
  // The cap goes back to butt so that a round or square one does not leak into later strokes on
  // this context.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

void dial_tick(cairo_t* cr, POINT2 centre, double degrees, double inner, double outer, double width, COLOUR c) {
  POINT2 d = dial_direction(degrees);
  // The direction turned a quarter, used to give the tick its width: at 90 degrees d is (1, 0) and
  // n is (0, 1), so a width of 4 reaches 2 px above and below the line.
  POINT2 n = {-d.y, d.x};
  POINT2 a = centre + d * inner, b = centre + d * outer;
  fill_polygon(cr, {a + n * (width / 2), b + n * (width / 2), b - n * (width / 2), a - n * (width / 2)}, c);
}

// The gradient starts at a point moved by light_offset and ends on the circle's rim. The offset
// must be shorter than the radius, or the gradient no longer covers the whole disk.
void fill_circle_shaded(cairo_t* cr, POINT2 centre, double radius, COLOUR centre_colour, COLOUR edge_colour,
                        POINT2 light_offset) {
  cairo_pattern_t* shade = cairo_pattern_create_radial(centre.x + light_offset.x, centre.y + light_offset.y, 0,
                                                       centre.x, centre.y, radius);
  cairo_pattern_add_color_stop_rgba(shade, 0, centre_colour.r, centre_colour.g, centre_colour.b, centre_colour.a);
  cairo_pattern_add_color_stop_rgba(shade, 1, edge_colour.r, edge_colour.g, edge_colour.b, edge_colour.a);
  cairo_new_path(cr);
  cairo_arc(cr, centre.x, centre.y, radius, 0, 2 * PI);
  cairo_set_source(cr, shade);
  cairo_fill(cr);
  cairo_pattern_destroy(shade);
}

void draw_bezel_ring(cairo_t* cr, POINT2 centre, double inner, double outer) {
  // Light falls from the upper left: the ring is bright there and dark at
  // the lower right, and its inner lip the other way round.
  cairo_pattern_t* metal = cairo_pattern_create_linear(centre.x - outer, centre.y - outer, centre.x + outer,
                                                       centre.y + outer);
  cairo_pattern_add_color_stop_rgb(metal, 0.0, 0.42, 0.42, 0.44);
  cairo_pattern_add_color_stop_rgb(metal, 0.5, 0.20, 0.20, 0.22);
  cairo_pattern_add_color_stop_rgb(metal, 1.0, 0.09, 0.09, 0.10);
  cairo_new_path(cr);
  cairo_arc(cr, centre.x, centre.y, outer, 0, 2 * PI);
  cairo_new_sub_path(cr);
  cairo_arc_negative(cr, centre.x, centre.y, inner, 2 * PI, 0);
  cairo_set_source(cr, metal);
  cairo_fill(cr);
  cairo_pattern_destroy(metal);

  cairo_pattern_t* lip = cairo_pattern_create_linear(centre.x - inner, centre.y - inner, centre.x + inner,
                                                     centre.y + inner);
  cairo_pattern_add_color_stop_rgb(lip, 0.0, 0.06, 0.06, 0.07);
  cairo_pattern_add_color_stop_rgb(lip, 1.0, 0.50, 0.50, 0.52);
  cairo_new_path(cr);
  // A 2 px stroke centred 1 px outside inner covers inner to inner + 2, so the lip lies on the
  // ring and leaves the opening clear.
  cairo_arc(cr, centre.x, centre.y, inner + 1.0, 0, 2 * PI);
  cairo_set_line_width(cr, 2.0);
  cairo_set_source(cr, lip);
  cairo_stroke(cr);
  cairo_pattern_destroy(lip);
  stroke_circle(cr, centre, outer - 0.5, 1.0, colour_rgb(0x111112));
}

void draw_screw(cairo_t* cr, POINT2 centre, double radius, double slot_degrees) {
  fill_circle(cr, centre, radius + 0.8, colour_rgb(0x151516));
  fill_circle_shaded(cr, centre, radius, colour_rgb(0x9A9A9E), colour_rgb(0x3A3A3E), {-radius * 0.4, -radius * 0.4});
  POINT2 d = dial_direction(slot_degrees);
  // The slot scales with the head but never gets thinner than 1.2 px, so it stays visible on small
  // screws.
  stroke_line(cr, centre - d * (radius * 0.85), centre + d * (radius * 0.85), std::max(1.2, radius * 0.28),
              colour_rgb(0x1C1C1E));
}

void draw_knurled_knob(cairo_t* cr, POINT2 centre, double radius) {
  fill_circle(cr, centre, radius + 1.0, colour_rgb(0x0E0E0F));
  // Ridges around the rim, then the flat, slightly domed top.
  int ridges = static_cast<int>(radius * 2.2);
  for (int i = 0; i < ridges; ++i) {
    double a = 360.0 * i / ridges;
    dial_tick(cr, centre, a, radius * 0.78, radius, 2.0 * PI * radius / ridges * 0.55,
              i % 2 ? colour_rgb(0x3C3C40) : colour_rgb(0x26262A));
  }
  // The top reaches 0.80 of the radius and so covers the ridges' inner ends at 0.78.
  fill_circle_shaded(cr, centre, radius * 0.80, colour_rgb(0x505056), colour_rgb(0x202024),
                     {-radius * 0.3, -radius * 0.3});
  stroke_circle(cr, centre, radius * 0.80, 1.0, colour_rgb(0x141416));
}

namespace {

// The choice persists on the context, so text must be measured and drawn under the same selection.
void select_face(cairo_t* cr, TEXT_FACE face, double size) {
  switch (face) {
    case FACE_SANS:
      cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
      break;
    case FACE_SANS_BOLD:
      cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
      break;
    case FACE_CONDENSED_BOLD:
      cairo_select_font_face(cr, "DejaVu Sans Condensed", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
      break;
  }
  cairo_set_font_size(cr, size);
}

}  // namespace

// Gives the width of the ink, not the advance, so trailing spaces add nothing. The font stays
// selected on the context.
double text_width(cairo_t* cr, const std::string& text, double size, TEXT_FACE face) {
  select_face(cr, face, size);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  return extents.width;
}

void draw_text_centred(cairo_t* cr, const std::string& text, POINT2 centre, double size, COLOUR c, TEXT_FACE face,
                       double degrees) {
  select_face(cr, face, size);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  cairo_save(cr);
  cairo_translate(cr, centre.x, centre.y);
  cairo_rotate(cr, radians(degrees));
  cairo_new_path(cr);
  // Centres the ink box rather than the baseline. With x_bearing 1 and width 10 the pen starts at
  // -6 and the ink spans -5 to 5; with y_bearing -7 and height 7 the baseline sits 3.5 below the
  // centre.
  cairo_move_to(cr, -extents.x_bearing - extents.width / 2, -extents.y_bearing - extents.height / 2);
  cairo_text_path(cr, text.c_str());
  set_colour(cr, c);
  cairo_fill(cr);
  cairo_restore(cr);
}

// The text is centred on the given angle. An advance of 41 at radius 23.5 spans about 100 degrees,
// so text centred on 0 starts at -50. It is stepped byte by byte, so each character must be a
// single byte.
void draw_text_on_arc(cairo_t* cr, const std::string& text, POINT2 centre, double radius, double degrees, double size,
                      COLOUR c, TEXT_FACE face, bool top_outward) {
  select_face(cr, face, size);
  cairo_text_extents_t whole;
  cairo_text_extents(cr, text.c_str(), &whole);
  // Each glyph stands on its own radius, spaced by its advance along the arc.
  double span = whole.x_advance / radius * 180.0 / PI;
  // With tops facing inward the text runs anticlockwise, so that it still reads left to right at
  // the foot of a dial.
  double sense = top_outward ? 1.0 : -1.0;
  double at = degrees - sense * span / 2;
  for (char ch : text) {
    std::string glyph(1, ch);
    cairo_text_extents_t e;
    cairo_text_extents(cr, glyph.c_str(), &e);
    double step = e.x_advance / radius * 180.0 / PI;
    double middle = at + sense * step / 2;
    POINT2 p = dial_point(centre, middle, radius);
    cairo_save(cr);
    cairo_translate(cr, p.x, p.y);
    // The extra half turn points the glyph tops at the centre when top_outward is false.
    cairo_rotate(cr, radians(top_outward ? middle : middle + 180));
    cairo_new_path(cr);
    // The whole text's ink box is centred on the radius, so the glyphs keep
    // one baseline.
    cairo_move_to(cr, -e.x_advance / 2, -whole.y_bearing - whole.height / 2);
    cairo_text_path(cr, glyph.c_str());
    set_colour(cr, c);
    cairo_fill(cr);
    cairo_restore(cr);
    at += sense * step;
  }
}
