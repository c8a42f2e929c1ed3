// "Control_Surfaces": a trim and surface-position indicator. The elevator
// trim scale stands on the left, lettered TRIM, with its neutral index and
// take-off band; on the right the aileron scale runs along the top, the
// elevator scale down the middle and the rudder scale along the bottom.
// Every scale is graduated in degrees of deflection from the pointer's own
// slider: where its tip stands at 0 and how many pixels a radian moves it.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <stdexcept>

#include "host/core/token_store.h"
#include "tools/artwork/artwork_pictures.h"

namespace {

const std::string GAUGE = "Control_Surfaces";

// Every scale runs to the surfaces' stops, 20 degrees either way, beyond
// which the host reports no deflection; marked every 5 and numbered every
// 10. That is also as far as the panel lets the pointers go: the trim
// pointer moves 100 px a radian on a panel 94 px high, and the aileron
// pointer meets the panel's right edge just past 20 degrees.
constexpr double FULL_DEFLECTION = CONTROL_SURFACE_STOP_DEGREES;
constexpr double RADIANS_PER_DEGREE = std::numbers::pi / 180.0;

// Each pointer is a small triangle, this long toward its scale and this
// wide along it.
constexpr double ARROW_LENGTH = 6.0, ARROW_WIDTH = 6.0;

constexpr COLOUR PLATE_LIT = colour_rgb(0x3A3A40);
constexpr COLOUR PLATE_SHADED = colour_rgb(0x222226);
constexpr COLOUR RECESS = colour_rgb(0x151517);
constexpr COLOUR RECESS_SHADOW = colour_rgb(0x0A0A0C);
constexpr COLOUR RECESS_LIGHT = colour_rgb(0x55555C);
constexpr COLOUR TRACK = colour_rgb(0x0C0C0D);
constexpr COLOUR STOP = colour_rgb(0x9C9CA2);
constexpr COLOUR LEGEND = colour_rgb(0xC4C4C8);
constexpr COLOUR TAKE_OFF = colour_rgb(0x34C060);
constexpr COLOUR POINTER = colour_rgb(0xF6F6F6);

// A pointer and its scale, in face pixels.
struct SCALE {
  int32_t id;
  POINT2 along;     // the way a rising value moves the pointer, one pixel
  POINT2 pointing;  // the way its tip points, toward the marks
  double per_degree;
  POINT2 tip;       // the tip at 0
  // Where the pointer's tip sits in its bitmap, across its travel.
  double tip_across;

  POINT2 at(double degrees) const { return tip + along * (degrees * per_degree); }
  // Where the host shows the tip for that value: it moves a slider by
  // whole pixels, so the marks stand on whole pixels too, two wide.
  POINT2 marked(double degrees) const { return tip + along * std::round(degrees * per_degree); }
  double travel() const { return FULL_DEFLECTION * per_degree; }
};

// The room each pointer has: the panel, or the help area of its own scale
// where a neighbour lies beyond it.
struct ROOM {
  double low, high;  // along the pointer's travel
};

// A pointer's tip sits in the middle of its bitmap unless the pointer would
// then leave its room at full deflection: it moves toward the room's far
// side, by whole pixels, as far as it must.
double tip_across(int32_t id, double position, double length, double travel, ROOM room) {
  double half = ARROW_WIDTH / 2;
  double lowest = room.low - position + travel + half, highest = room.high - position - travel - half;
  lowest = std::max(std::ceil(lowest), half);
  highest = std::min(std::floor(highest), length - half);
  if (highest < lowest)
    throw std::runtime_error("pointer " + std::to_string(id) + " cannot stay in its room at " +
                             std::to_string(FULL_DEFLECTION) + " degrees");
  return std::clamp(std::floor(length / 2), lowest, highest);
}

SCALE scale_of(int32_t id) {
  const ELEMENT_SLIDER& s = gauge_slider(GAUGE, id);
  BITMAP_SIZE size = bitmap_size(id);
  BITMAP_SIZE panel = bitmap_size(BMP_CONTROLS_PANEL);
  const double x = s.header.position.x, y = s.header.position.y;
  const double px_per_degree_x = s.scale_x * RADIANS_PER_DEGREE, px_per_degree_y = s.scale_y * RADIANS_PER_DEGREE;
  auto box = [](int nth) { return gauge_mouse_parent(GAUGE, nth); };
  SCALE scale{.id = id};
  switch (id) {
    case BMP_CONTROLS_TRIM: {  // points right, moves up for nose up
      scale.along = {0, px_per_degree_y < 0 ? -1.0 : 1.0};
      scale.pointing = {1, 0};
      scale.per_degree = std::fabs(px_per_degree_y);
      scale.tip_across = tip_across(id, y, size.height, scale.travel(), {1, panel.height - 1.0});
      scale.tip = {x + size.width, y + scale.tip_across};
      break;
    }
    case BMP_CONTROLS_MIDDLE: {  // points left, moves up for trailing edge up
      MOUSE_BOX_GEOMETRY b = box(2);
      scale.along = {0, px_per_degree_y < 0 ? -1.0 : 1.0};
      scale.pointing = {-1, 0};
      scale.per_degree = std::fabs(px_per_degree_y);
      scale.tip_across = tip_across(id, y, size.height, scale.travel(), {b.y, b.y + b.height});
      scale.tip = {x, y + scale.tip_across};
      break;
    }
    case BMP_CONTROLS_TOP: {  // points down, moves right for right roll
      MOUSE_BOX_GEOMETRY b = box(1);
      scale.along = {px_per_degree_x < 0 ? -1.0 : 1.0, 0};
      scale.pointing = {0, 1};
      scale.per_degree = std::fabs(px_per_degree_x);
      scale.tip_across = tip_across(id, x, size.width, scale.travel(), {b.x, b.x + b.width});
      scale.tip = {x + scale.tip_across, y + size.height};
      break;
    }
    default: {  // the bottom pointer points up, moves right for right yaw
      MOUSE_BOX_GEOMETRY b = box(3);
      scale.along = {px_per_degree_x < 0 ? -1.0 : 1.0, 0};
      scale.pointing = {0, -1};
      scale.per_degree = std::fabs(px_per_degree_x);
      scale.tip_across = tip_across(id, x, size.width, scale.travel(), {b.x, b.x + b.width});
      scale.tip = {x + scale.tip_across, y};
      break;
    }
  }
  return scale;
}

// A recess sunk into the plate: shadowed along its top and left, where
// the light from the upper left cannot reach, lit along its lower right.
void recess_draw(cairo_t* cr, double x, double y, double w, double h) {
  rounded_rect_path(cr, x, y, w, h, 2.0);
  set_colour(cr, RECESS_LIGHT);
  cairo_fill(cr);
  rounded_rect_path(cr, x, y, w - 1, h - 1, 2.0);
  set_colour(cr, RECESS_SHADOW);
  cairo_fill(cr);
  rounded_rect_path(cr, x + 1, y + 1, w - 2, h - 2, 1.5);
  set_colour(cr, RECESS);
  cairo_fill(cr);
}

// A bar from `from`, `length` the way the pointer points, `width` along
// the travel.
void bar_draw(cairo_t* cr, const SCALE& s, POINT2 from, double length, double width, COLOUR c) {
  POINT2 half = s.along * (width / 2);
  POINT2 to = from + s.pointing * length;
  fill_polygon(cr, {from - half, to - half, to + half, from + half}, c);
}

// The pointer's track, closed at each end by a stop where the panel has
// room for one beyond the pointer at full deflection; the marks every 5
// degrees beyond its tip (every 10 longer), and the numerals where
// `numerals` puts them for a value.
template <typename NUMERAL_PLACE>
void scale_draw(cairo_t* cr, const SCALE& s, double mark_gap, double minor, double major, double numeral_size,
                NUMERAL_PLACE numerals) {
  BITMAP_SIZE panel = bitmap_size(BMP_CONTROLS_PANEL);
  const double half = ARROW_WIDTH / 2;
  POINT2 low = s.at(-FULL_DEFLECTION), high = s.at(FULL_DEFLECTION);
  POINT2 back = s.pointing * -ARROW_LENGTH;
  POINT2 a = low - s.along * half, b = high + s.along * half;
  fill_polygon(cr, {a + back, b + back, b + s.pointing * 0.5, a + s.pointing * 0.5}, TRACK);
  for (auto [edge, out] : {std::pair{a, s.along * -1.0}, std::pair{b, s.along}}) {
    POINT2 far = edge + out * 2.5;
    bool room = far.x >= 0 && far.y >= 0 && far.x <= panel.width && far.y <= panel.height &&
                !(s.id == BMP_CONTROLS_MIDDLE && far.y > gauge_mouse_parent(GAUGE, 3).y);
    if (room) bar_draw(cr, s, edge + out * 1.5 + back, ARROW_LENGTH + 0.5, 2.0, STOP);
  }
  for (int d = -static_cast<int>(FULL_DEFLECTION); d <= FULL_DEFLECTION; d += 5) {
    bool numbered = d % 10 == 0;
    bar_draw(cr, s, s.marked(d) + s.pointing * mark_gap, numbered ? major : minor, 2.0, palette::MARK_WHITE);
    if (numbered)
      draw_text_centred(cr, std::to_string(std::abs(d)), numerals(s.marked(d)), numeral_size, palette::MARK_WHITE,
                        FACE_CONDENSED_BOLD);
  }
}

std::unique_ptr<CANVAS> panel_draw() {
  std::unique_ptr<CANVAS> panel = canvas_for(BMP_CONTROLS_PANEL);
  cairo_t* cr = panel->cr();
  const double w = panel->width(), h = panel->height();

  // The case: a dark edge round a plate lit from the upper left.
  rounded_rect_path(cr, 0, 0, w, h, 4.0);
  set_colour(cr, colour_rgb(0x101012));
  cairo_fill(cr);
  fill_lit_plate(cr, 1, 1, w - 2, h - 2, 3.5, PLATE_LIT, PLATE_SHADED);

  SCALE trim = scale_of(BMP_CONTROLS_TRIM), top = scale_of(BMP_CONTROLS_TOP);
  SCALE middle = scale_of(BMP_CONTROLS_MIDDLE), bottom = scale_of(BMP_CONTROLS_BOTTOM);

  // Each scale in a recess over its help area.
  MOUSE_BOX_GEOMETRY trim_box = gauge_mouse_parent(GAUGE, 0);
  recess_draw(cr, trim_box.x + 1, trim_box.y + 1, trim_box.width - 2, trim_box.height - 2);
  for (int i = 1; i <= 3; ++i) {
    MOUSE_BOX_GEOMETRY b = gauge_mouse_parent(GAUGE, i);
    double right = b.x + b.width >= w ? w : b.x + b.width - 1;
    double top_edge = b.y <= 0 ? 0 : b.y + 1, bottom_edge = b.y + b.height >= h ? h : b.y + b.height - 1;
    recess_draw(cr, b.x + 1, top_edge, right - b.x - 1, bottom_edge - top_edge);
  }

  // Trim: nose up at the top. The take-off band, from neutral to 5 degrees
  // nose up, lies along the pointer's tip; the neutral index is the long
  // bold mark across it.
  POINT2 band_from = trim.at(0), band_to = trim.at(5);
  fill_polygon(cr, {band_from + POINT2{0.5, 0}, band_to + POINT2{0.5, 0}, band_to + POINT2{2.5, 0},
                    band_from + POINT2{2.5, 0}},
               TAKE_OFF);
  scale_draw(cr, trim, 3.0, 3.0, 4.5, 6.5, [&](POINT2 p) { return p + trim.pointing * 12.0; });
  bar_draw(cr, trim, trim.marked(0) + trim.pointing * 0.5, 8.0, 3.0, palette::MARK_WHITE);
  draw_text_centred(cr, "TO", trim.at(6.5) + trim.pointing * 12.0 + POINT2{0, 0.5}, 5.0, TAKE_OFF,
                    FACE_CONDENSED_BOLD);
  const char* letters[] = {"T", "R", "I", "M"};
  for (int i = 0; i < 4; ++i)
    draw_text_centred(cr, letters[i], {10.5, 30.0 + 12.5 * i}, 9.5, palette::MARK_WHITE, FACE_SANS_BOLD);
  draw_text_centred(cr, "NOSE", {10.5, 7.0}, 5.0, LEGEND, FACE_CONDENSED_BOLD);
  draw_text_centred(cr, "UP", {10.5, 13.0}, 5.5, LEGEND, FACE_CONDENSED_BOLD);
  draw_text_centred(cr, "NOSE", {10.5, h - 14.5}, 5.0, LEGEND, FACE_CONDENSED_BOLD);
  draw_text_centred(cr, "DN", {10.5, h - 8.5}, 5.5, LEGEND, FACE_CONDENSED_BOLD);

  // The three surfaces: numerals on the outer side of each scale, clear of
  // the pointer's path and of the neighbouring scale.
  scale_draw(cr, top, 0.5, 2.0, 3.0, 6.0, [&](POINT2 p) { return POINT2{p.x, 2.9}; });
  scale_draw(cr, bottom, 0.5, 2.0, 3.0, 6.0, [&](POINT2 p) { return POINT2{p.x, h - 2.9}; });
  scale_draw(cr, middle, 1.0, 3.0, 5.0, 6.0, [&](POINT2 p) { return p + middle.pointing * 11.5; });

  // Legends beside their scales, out of every pointer's way.
  draw_text_centred(cr, "AIL", {50.5, 8.0}, 7.0, LEGEND, FACE_CONDENSED_BOLD);
  draw_text_centred(cr, "RUD", {50.5, h - 8.0}, 7.0, LEGEND, FACE_CONDENSED_BOLD);
  draw_text_centred(cr, "ELEV", {64.0, middle.at(0).y}, 7.5, LEGEND, FACE_CONDENSED_BOLD);
  draw_text_centred(cr, "UP", {70.0, middle.at(FULL_DEFLECTION).y}, 5.5, LEGEND, FACE_CONDENSED_BOLD);
  draw_text_centred(cr, "DN", {70.0, middle.at(-FULL_DEFLECTION).y}, 5.5, LEGEND, FACE_CONDENSED_BOLD);

  // Four screws hold the plate, in the open ground beside the middle scale.
  for (POINT2 s : {POINT2{51.5, 27.5}, POINT2{51.5, h - 27.5}, POINT2{126.5, 27.5}, POINT2{126.5, h - 27.5}})
    draw_screw(cr, s, 3.0);
  return panel;
}

// A white triangle whose tip stands where the scale reads it.
std::unique_ptr<CANVAS> pointer_draw(int32_t id) {
  std::unique_ptr<CANVAS> pointer = canvas_for(id);
  SCALE s = scale_of(id);
  const ELEMENT_SLIDER& slider = gauge_slider(GAUGE, id);
  POINT2 tip = s.tip - POINT2{static_cast<double>(slider.header.position.x), static_cast<double>(slider.header.position.y)};
  POINT2 base = tip - s.pointing * ARROW_LENGTH;
  POINT2 half = s.along * (ARROW_WIDTH / 2);
  fill_polygon(pointer->cr(), {tip, base + half, base - half}, POINTER);
  return pointer;
}

}  // namespace

std::vector<ARTWORK_FAMILY> control_surfaces_artwork() {
  std::vector<ARTWORK_FAMILY> families(5);
  families[0].push_back({BMP_CONTROLS_PANEL, panel_draw()});
  int i = 1;
  for (int32_t id : {BMP_CONTROLS_TRIM, BMP_CONTROLS_TOP, BMP_CONTROLS_MIDDLE, BMP_CONTROLS_BOTTOM})
    families[i++].push_back({id, pointer_draw(id)});
  return families;
}
