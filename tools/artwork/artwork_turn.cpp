// "turn": a turn coordinator, its airplane seen from behind over level and
// standard-rate marks, with the inclinometer below and a power flag.
#include <algorithm>
#include <cmath>

#include "host/core/token_store.h"
#include "tools/artwork/artwork_pictures.h"

namespace {

const std::string GAUGE = "turn";

// The inclinometer's ball runs on a shallow V (it rises a ninth of its
// sideways travel) out to where the ball's token ends; the tube is the arc
// through its rest and both ends, its ends rounded to hold the ball.
struct TUBE {
  POINT2 ball_rest;  // the ball's centre at rest, on the face
  double radius;     // of the tube's centre line
  double travel;     // the ball centre's sideways travel either way
  double half_width;
  double ball_radius;
};

TUBE tube_geometry() {
  const ELEMENT_SLIDER& ball = gauge_slider(GAUGE, BMP_TURN_BALL);
  BITMAP_SIZE size = bitmap_size(BMP_TURN_BALL);
  POINT2 rest = POINT2{static_cast<double>(ball.header.position.x), static_cast<double>(ball.header.position.y)} +
                POINT2{size.width / 2.0, size.height / 2.0};
  // Ball rise per sideways pixel: the y scale over the x scale (1/9).
  double rise = 0.0625 / ball.scale_x;
  double travel = TOKEN_BALL_END * ball.scale_x;
  double ball_radius = size.width / 2.0;
  // Half way out the arc runs below the V by travel * rise / 4; the tube
  // is that much wider than the ball, and half a pixel more.
  return {rest, travel / (2.0 * rise), travel, ball_radius + travel * rise / 4 + 0.5, ball_radius};
}

POINT2 tube_arc_centre(const TUBE& tube) { return tube.ball_rest + POINT2{0, -tube.radius}; }
double tube_half_angle(const TUBE& tube) { return std::asin(tube.travel / tube.radius) * 180.0 / std::numbers::pi; }

POINT2 tube_centre_line(const TUBE& tube, double dx) {
  return tube.ball_rest + POINT2{dx, -(tube.radius - std::sqrt(tube.radius * tube.radius - dx * dx))};
}

void tube_path(cairo_t* cr, const TUBE& tube) {
  POINT2 c = tube_arc_centre(tube);
  double half = tube_half_angle(tube);
  cairo_new_path(cr);
  cairo_arc(cr, c.x, c.y, tube.radius, cairo_angle(180.0 - half), cairo_angle(180.0 + half));
}

// How far the wing tips reach from the pivot: the airplane bitmap's edges.
double wings_reach() {
  NEEDLE_GEOMETRY wings = needle_geometry(GAUGE, BMP_TURN_AIRPLANE);
  return std::min(wings.pivot_in_bitmap.x, bitmap_size(BMP_TURN_AIRPLANE).width - wings.pivot_in_bitmap.x);
}

// Where the rate marks begin, the nearest of the table's points: the wing
// shows no edge line beyond it, so a tip over a mark is white on white.
double marks_start() {
  NEEDLE_GEOMETRY wings = needle_geometry(GAUGE, BMP_TURN_AIRPLANE);
  return std::min(wings.radius_for(546), wings.radius_for(-546)) - 1.5;
}

POINT2 flag_origin() {
  const ELEMENT_ICON& flag = gauge_icon(GAUGE, BMP_TURN_FLAG_OFF);
  return gauge_face_point(GAUGE, flag.header.position) - POINT2{0.5, 0.5};
}

// The flag's window fills the top of the icon and ends above the wing,
// which lies across the icon's lower rows at rest.
void flag_window_draw(cairo_t* cr, bool flag_shown) {
  POINT2 o = flag_origin();
  BITMAP_SIZE size = bitmap_size(BMP_TURN_FLAG_OFF);
  NEEDLE_GEOMETRY wings = needle_geometry(GAUGE, BMP_TURN_AIRPLANE);
  const double height = std::min<double>(size.height - 2, wings.pivot.y - 6.0 - (o.y + 1));
  rounded_rect_path(cr, o.x + 1, o.y + 1, size.width - 2, height, 3.0);
  set_colour(cr, colour_rgb(0x4A4A4E));
  cairo_fill(cr);
  rounded_rect_path(cr, o.x + 3, o.y + 3, size.width - 6, height - 4, 2.0);
  set_colour(cr, colour_rgb(0x0C0C0E));
  cairo_fill(cr);
  if (flag_shown) {
    fill_rect(cr, o.x + 4, o.y + 4, size.width - 8, height - 6, palette::WARNING_RED);
    draw_text_centred(cr, "OFF", o + POINT2{size.width / 2.0, 1 + height / 2.0}, 8.5, palette::MARK_WHITE,
                      FACE_CONDENSED_BOLD);
  }
}

std::unique_ptr<CANVAS> turn_face_draw(bool flag_shown) {
  NEEDLE_GEOMETRY wings = needle_geometry(GAUGE, BMP_TURN_AIRPLANE);
  const POINT2 c = wings.pivot;
  std::unique_ptr<CANVAS> face = canvas_for(BMP_TURN_FACE);
  cairo_t* cr = face->cr();

  const double dial = 134.0;
  draw_bezel_ring(cr, c, dial, 147.0);
  fill_circle(cr, c, dial, palette::DIAL_BLACK);

  // Level marks where the wings lie at rest, and the standard-rate marks
  // where a wing tip meets them at the table's ±546: the right wing for a
  // right turn, the left (opposite the reference) for a left turn. Each
  // starts at its table point, at or inside the wing tip's reach, so the
  // white tip runs onto the mark.
  double level = wings.angle_for(0), right = wings.angle_for(546), left = wings.angle_for(-546) + 180.0;
  auto reach = [&](double value) { return std::min(wings.radius_for(value), wings_reach()) - 0.5; };
  for (auto [a, from] : {std::pair{level, reach(0)}, std::pair{level + 180.0, reach(0)}, std::pair{right, reach(546)},
                         std::pair{left, reach(-546)}})
    dial_tick(cr, c, a, from, 126.0, 7.0, palette::MARK_WHITE);
  draw_text_centred(cr, "L", dial_point(c, left - 11.0, 114.0), 15.0, palette::MARK_WHITE);
  draw_text_centred(cr, "R", dial_point(c, right + 11.0, 114.0), 15.0, palette::MARK_WHITE);

  draw_text_on_arc(cr, "TURN COORDINATOR", c, 114.0, 0.0, 11.0, palette::MARK_WHITE);
  draw_text_centred(cr, "D.C.", c + POINT2{0, -66}, 9.0, palette::MARK_WHITE, FACE_SANS);
  draw_text_centred(cr, "ELEC.", c + POINT2{0, -55}, 9.0, palette::MARK_WHITE, FACE_SANS);

  // The inclinometer: a curved glass tube of white fluid, brightest along
  // its middle and shadowed toward its walls, with the ball's two centre
  // lines; its rounded ends hold the ball at the ends of its travel.
  TUBE tube = tube_geometry();
  POINT2 arc_centre = tube_arc_centre(tube);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  tube_path(cr, tube);
  cairo_set_line_width(cr, 2 * tube.half_width + 3.0);
  set_colour(cr, colour_rgb(0x6A6A6A));
  cairo_stroke(cr);
  tube_path(cr, tube);
  cairo_pattern_t* glass = cairo_pattern_create_radial(arc_centre.x, arc_centre.y, tube.radius - tube.half_width,
                                                       arc_centre.x, arc_centre.y, tube.radius + tube.half_width);
  cairo_pattern_add_color_stop_rgb(glass, 0.0, 0.74, 0.74, 0.71);
  cairo_pattern_add_color_stop_rgb(glass, 0.45, 0.95, 0.95, 0.92);
  cairo_pattern_add_color_stop_rgb(glass, 1.0, 0.68, 0.68, 0.65);
  cairo_set_source(cr, glass);
  cairo_set_line_width(cr, 2 * tube.half_width);
  cairo_stroke(cr);
  cairo_pattern_destroy(glass);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  const ELEMENT_SLIDER& ball = gauge_slider(GAUGE, BMP_TURN_BALL);
  BITMAP_SIZE ball_size = bitmap_size(BMP_TURN_BALL);
  for (double x : {ball.header.position.x - 1.0, ball.header.position.x + ball_size.width + 1.0}) {
    POINT2 at = tube_centre_line(tube, x + 0.5 - tube.ball_rest.x);
    stroke_line(cr, {x + 0.5, at.y - tube.half_width + 0.5}, {x + 0.5, at.y + tube.half_width - 0.5}, 1.4,
                colour_rgb(0x202020));
  }

  draw_text_centred(cr, "2 MIN.", c + POINT2{0, 94}, 10.0, palette::MARK_WHITE);
  draw_text_on_arc(cr, "NO PITCH INFORMATION", c, 120.0, 180.0, 8.5, palette::MARK_WHITE, FACE_SANS, false);

  flag_window_draw(cr, flag_shown);
  return face;
}

std::unique_ptr<CANVAS> ball_draw() {
  std::unique_ptr<CANVAS> ball = canvas_for(BMP_TURN_BALL);
  POINT2 c = {ball->width() / 2.0, ball->height() / 2.0};
  double r = ball->width() / 2.0;
  fill_circle_shaded(ball->cr(), c, r, colour_rgb(0x4A4A50), colour_rgb(0x161618), {-r * 0.35, -r * 0.35});
  return ball;
}

// The miniature airplane from behind: wings through the pivot, the round
// fuselage, tailplane and fin above. The wing tips end square and
// unoutlined, to meet the level and rate marks end to end.
std::unique_ptr<CANVAS> airplane_draw() {
  std::unique_ptr<CANVAS> plane = canvas_for(BMP_TURN_AIRPLANE);
  cairo_t* cr = plane->cr();
  const POINT2 p = needle_geometry(GAUGE, BMP_TURN_AIRPLANE).pivot_in_bitmap;
  const COLOUR white = palette::MARK_WHITE, edge = colour_rgb(0x3A3A3A);
  auto outlined = [&](const std::vector<POINT2>& shape) {
    cairo_new_path(cr);
    for (const POINT2& q : shape) cairo_line_to(cr, q.x, q.y);
    cairo_close_path(cr);
    set_colour(cr, white);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.0);
    set_colour(cr, edge);
    cairo_stroke(cr);
  };
  outlined({{p.x - 2, 1.5}, {p.x + 2, 1.5}, {p.x + 4.5, p.y - 8}, {p.x - 4.5, p.y - 8}});
  outlined({{p.x - 26, p.y - 20}, {p.x + 26, p.y - 20}, {p.x + 26, p.y - 17}, {p.x - 26, p.y - 17}});
  // Wings from the bitmap's left edge to its right, tapering to the tips;
  // the dark line runs along their edges only.
  const double left = 0.0, right = plane->width();
  std::vector<POINT2> top = {{left, p.y - 2.5}, {p.x, p.y - 3.5}, {right, p.y - 2.5}};
  std::vector<POINT2> bottom = {{right, p.y + 2.5}, {p.x, p.y + 3.5}, {left, p.y + 2.5}};
  cairo_new_path(cr);
  for (const POINT2& q : top) cairo_line_to(cr, q.x, q.y);
  for (const POINT2& q : bottom) cairo_line_to(cr, q.x, q.y);
  cairo_close_path(cr);
  set_colour(cr, white);
  cairo_fill(cr);
  cairo_save(cr);
  cairo_rectangle(cr, p.x - marks_start(), 0, 2 * marks_start(), plane->height());
  cairo_clip(cr);
  for (const auto* side : {&top, &bottom}) {
    cairo_new_path(cr);
    for (const POINT2& q : *side) cairo_line_to(cr, q.x, q.y + (side == &top ? -0.5 : 0.5));
    cairo_set_line_width(cr, 1.0);
    set_colour(cr, edge);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
  fill_circle(cr, p, 10.5, edge);
  fill_circle(cr, p, 9.5, white);
  fill_circle(cr, p, 3.0, colour_rgb(0x2A2A2A));
  return plane;
}

}  // namespace

std::vector<ARTWORK_FAMILY> turn_artwork() {
  std::vector<ARTWORK_FAMILY> families(3);
  std::unique_ptr<CANVAS> face = turn_face_draw(false);
  std::unique_ptr<CANVAS> flagged = turn_face_draw(true);
  POINT2 o = flag_origin();
  families[0].push_back({BMP_TURN_FLAG_OFF, crop_for(*face, BMP_TURN_FLAG_OFF, o)});
  families[0].push_back({BMP_TURN_FLAG_ON, crop_for(*flagged, BMP_TURN_FLAG_ON, o)});
  families[0].push_back({BMP_TURN_FACE, std::move(face)});
  families[1].push_back({BMP_TURN_BALL, ball_draw()});
  families[2].push_back({BMP_TURN_AIRPLANE, airplane_draw()});
  return families;
}
