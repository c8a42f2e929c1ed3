// Drawing with cairo in a gauge's own pixels: every routine takes pixel
// coordinates as the gauges give them (x right, y down, a pixel index names
// the pixel's centre), and dial directions in degrees clockwise from
// straight up, as the needles' calibration tables are read.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

struct COLOUR {
  double r, g, b, a = 1.0;
};

constexpr COLOUR colour_rgb(uint32_t rgb) {
  return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, 1.0};
}

struct POINT2 {
  double x, y;
};

constexpr POINT2 operator+(POINT2 a, POINT2 b) { return {a.x + b.x, a.y + b.y}; }
constexpr POINT2 operator-(POINT2 a, POINT2 b) { return {a.x - b.x, a.y - b.y}; }
constexpr POINT2 operator*(POINT2 a, double k) { return {a.x * k, a.y * k}; }

// The continuous centre of pixel (x, y).
constexpr POINT2 pixel_centre(double x, double y) { return {x + 0.5, y + 0.5}; }

// Cairo measures angles from 3 o'clock, in radians.
constexpr double cairo_angle(double dial_degrees) { return (dial_degrees - 90.0) * std::numbers::pi / 180.0; }

// Unit vector of a dial direction: degrees clockwise from straight up.
POINT2 dial_direction(double degrees);
// The dial direction of `to` seen from `from`.
double dial_angle(POINT2 from, POINT2 to);
POINT2 dial_point(POINT2 centre, double degrees, double radius);

// An RGBA picture being drawn; transparent where nothing was painted.
class CANVAS {
 public:
  CANVAS(int width, int height);
  ~CANVAS();
  CANVAS(const CANVAS&) = delete;
  CANVAS& operator=(const CANVAS&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  cairo_t* cr() const { return cr_; }
  cairo_surface_t* surface() const { return surface_; }

  // Unpremultiplied 0xAARRGGBB, rows top-down.
  std::vector<uint32_t> pixels() const;
  // A copy of the part at (x, y), as a new canvas.
  std::unique_ptr<CANVAS> crop(int x, int y, int width, int height) const;
  // Makes every pixel for which `inside` holds fully transparent.
  template <typename INSIDE>
  void clear_where(INSIDE inside);

 private:
  int width_, height_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

template <typename INSIDE>
void CANVAS::clear_where(INSIDE inside) {
  cairo_surface_flush(surface_);
  uint8_t* data = cairo_image_surface_get_data(surface_);
  int stride = cairo_image_surface_get_stride(surface_);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      if (inside(x, y)) *reinterpret_cast<uint32_t*>(data + y * stride + 4 * x) = 0;
  cairo_surface_mark_dirty(surface_);
}

// ---------------------------------------------------------------------------
// Paths and fills

void set_colour(cairo_t* cr, COLOUR c);
void fill_circle(cairo_t* cr, POINT2 centre, double radius, COLOUR c);
void stroke_circle(cairo_t* cr, POINT2 centre, double radius, double width, COLOUR c);
void fill_annulus(cairo_t* cr, POINT2 centre, double inner, double outer, COLOUR c);
void fill_polygon(cairo_t* cr, const std::vector<POINT2>& points, COLOUR c);
void fill_rect(cairo_t* cr, double x, double y, double w, double h, COLOUR c);
void rounded_rect_path(cairo_t* cr, double x, double y, double w, double h, double radius);
// A rounded plate lit from the upper left: `lit` there, `shaded` at the
// lower right, the light across its diagonal.
void fill_lit_plate(cairo_t* cr, double x, double y, double w, double h, double radius, COLOUR lit, COLOUR shaded);
void stroke_line(cairo_t* cr, POINT2 a, POINT2 b, double width, COLOUR c, cairo_line_cap_t cap = CAIRO_LINE_CAP_BUTT);
// A radial bar from `inner` to `outer` in a dial direction.
void dial_tick(cairo_t* cr, POINT2 centre, double degrees, double inner, double outer, double width, COLOUR c);
// A radial gradient: `centre` colour in the middle, `edge` at the radius.
void fill_circle_shaded(cairo_t* cr, POINT2 centre, double radius, COLOUR centre_colour, COLOUR edge_colour,
                        POINT2 light_offset = {0, 0});

// ---------------------------------------------------------------------------
// Instrument parts shared by every gauge

// A round metal bezel ring, lit from the upper left.
void draw_bezel_ring(cairo_t* cr, POINT2 centre, double inner, double outer);
// A slotted mounting screw.
void draw_screw(cairo_t* cr, POINT2 centre, double radius, double slot_degrees = 35);
// A knurled knob seen from the front.
void draw_knurled_knob(cairo_t* cr, POINT2 centre, double radius);

// ---------------------------------------------------------------------------
// Text

enum TEXT_FACE { FACE_SANS, FACE_SANS_BOLD, FACE_CONDENSED_BOLD };

// Text centred on a point (the middle of its ink box), upright or turned
// by `degrees` clockwise.
void draw_text_centred(cairo_t* cr, const std::string& text, POINT2 centre, double size, COLOUR c,
                       TEXT_FACE face = FACE_SANS_BOLD, double degrees = 0);
// Text set along a circle, centred on a dial direction, read from left to
// right when `outside` (its top toward the rim) or from below.
void draw_text_on_arc(cairo_t* cr, const std::string& text, POINT2 centre, double radius, double degrees, double size,
                      COLOUR c, TEXT_FACE face = FACE_SANS_BOLD, bool top_outward = true);
// The ink width of a text.
double text_width(cairo_t* cr, const std::string& text, double size, TEXT_FACE face = FACE_SANS_BOLD);

// ---------------------------------------------------------------------------
// Colours the instruments share

namespace palette {
constexpr COLOUR DIAL_BLACK = colour_rgb(0x141414);    // opaque: pure black is see-through
constexpr COLOUR NEAR_BLACK = colour_rgb(0x0A0A0A);
constexpr COLOUR MARK_WHITE = colour_rgb(0xF4F4F0);
constexpr COLOUR CASE_DARK = colour_rgb(0x2A2A2C);
constexpr COLOUR CASE_EDGE = colour_rgb(0x1A1A1C);
constexpr COLOUR WARNING_RED = colour_rgb(0xE02A1E);
constexpr COLOUR DIGIT_RED = colour_rgb(0xFF0000);  // the temperature string's own red
}  // namespace palette
