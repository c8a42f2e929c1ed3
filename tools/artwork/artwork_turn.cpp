// "turn": a turn coordinator, its airplane seen from behind over level and
// standard-rate marks, with the inclinometer below and a power flag.
#include <cmath>

#include "tools/artwork/artwork_pictures.h"

namespace {

const std::string GAUGE = "turn";

// The inclinometer's ball runs on a shallow V (it rises a ninth of its
// sideways travel); the tube is drawn as the arc that best follows it.
struct TUBE {
  POINT2 ball_rest;  // the ball's centre at rest, on the face
  double radius;     // of the tube's centre line
  double half_width, half_length;
};

TUBE tube_geometry() {
  const ELEMENT_SLIDER& ball = gauge_slider(GAUGE, BMP_TURN_BALL);
  BITMAP_SIZE size = bitmap_size(BMP_TURN_BALL);
  POINT2 rest = POINT2{static_cast<double>(ball.header.position.x), static_cast<double>(ball.header.position.y)} +
                POINT2{size.width / 2.0, size.height / 2.0};
  // Ball rise per sideways pixel: the y scale over the x scale (1/9).
  double rise = 0.0625 / ball.scale_x;
  const double travel = 40.0;  // where the arc meets the V exactly
  return {rest, travel / (2.0 * rise), 15.0, 70.0};
}

POINT2 tube_centre_line(const TUBE& tube, double dx) {
  return tube.ball_rest + POINT2{dx, -(tube.radius - std::sqrt(tube.radius * tube.radius - dx * dx))};
}

void tube_path(cairo_t* cr, const TUBE& tube) {
  POINT2 arc_centre = tube.ball_rest + POINT2{0, -tube.radius};
  double half = std::asin(tube.half_length / tube.radius) * 180.0 / std::numbers::pi;
  cairo_new_path(cr);
  cairo_arc(cr, arc_centre.x, arc_centre.y, tube.radius + tube.half_width, cairo_angle(180.0 - half),
            cairo_angle(180.0 + half));
  cairo_arc_negative(cr, arc_centre.x, arc_centre.y, tube.radius - tube.half_width, cairo_angle(180.0 + half),
                     cairo_angle(180.0 - half));
  cairo_close_path(cr);
}

POINT2 flag_origin() {
  const ELEMENT_ICON& flag = gauge_icon(GAUGE, BMP_TURN_FLAG_OFF);
  return gauge_face_point(GAUGE, flag.header.position) - POINT2{0.5, 0.5};
}

void flag_window_draw(cairo_t* cr, bool flag_shown) {
  POINT2 o = flag_origin();
  BITMAP_SIZE size = bitmap_size(BMP_TURN_FLAG_OFF);
  rounded_rect_path(cr, o.x + 1, o.y + 1, size.width - 2, size.height - 2, 3.0);
  set_colour(cr, colour_rgb(0x4A4A4E));
  cairo_fill(cr);
  rounded_rect_path(cr, o.x + 3, o.y + 3, size.width - 6, size.height - 6, 2.0);
  set_colour(cr, colour_rgb(0x0C0C0E));
  cairo_fill(cr);
  if (flag_shown) {
    fill_rect(cr, o.x + 4, o.y + 4, size.width - 8, size.height - 8, palette::WARNING_RED);
    draw_text_centred(cr, "OFF", o + POINT2{size.width / 2.0, size.height / 2.0}, 7.5, palette::MARK_WHITE,
                      FACE_CONDENSED_BOLD, 90.0);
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
  // right turn, the left (opposite the reference) for a left turn.
  double level = wings.angle_for(0), right = wings.angle_for(546), left = wings.angle_for(-546) + 180.0;
  for (double a : {level, level + 180.0, right, left}) dial_tick(cr, c, a, 92.0, 124.0, 7.0, palette::MARK_WHITE);
  draw_text_centred(cr, "L", dial_point(c, left - 12.0, 108.0), 16.0, palette::MARK_WHITE);
  draw_text_centred(cr, "R", dial_point(c, right + 12.0, 108.0), 16.0, palette::MARK_WHITE);

  draw_text_on_arc(cr, "TURN COORDINATOR", c, 114.0, 0.0, 11.0, palette::MARK_WHITE);
  draw_text_centred(cr, "D.C.", c + POINT2{0, -66}, 9.0, palette::MARK_WHITE, FACE_SANS);
  draw_text_centred(cr, "ELEC.", c + POINT2{0, -55}, 9.0, palette::MARK_WHITE, FACE_SANS);

  // The inclinometer: a curved glass tube of white fluid, brightest along
  // its middle and shadowed toward its walls, the ball's two centre lines.
  TUBE tube = tube_geometry();
  tube_path(cr, tube);
  POINT2 arc_centre = tube.ball_rest + POINT2{0, -tube.radius};
  cairo_pattern_t* glass = cairo_pattern_create_radial(arc_centre.x, arc_centre.y, tube.radius - tube.half_width,
                                                       arc_centre.x, arc_centre.y, tube.radius + tube.half_width);
  cairo_pattern_add_color_stop_rgb(glass, 0.0, 0.74, 0.74, 0.71);
  cairo_pattern_add_color_stop_rgb(glass, 0.45, 0.95, 0.95, 0.92);
  cairo_pattern_add_color_stop_rgb(glass, 1.0, 0.68, 0.68, 0.65);
  cairo_set_source(cr, glass);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(glass);
  cairo_set_line_width(cr, 1.5);
  set_colour(cr, colour_rgb(0x707070));
  cairo_stroke(cr);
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
// fuselage, tailplane and fin above.
std::unique_ptr<CANVAS> airplane_draw() {
  std::unique_ptr<CANVAS> plane = canvas_for(BMP_TURN_AIRPLANE);
  cairo_t* cr = plane->cr();
  const POINT2 p = needle_geometry(GAUGE, BMP_TURN_AIRPLANE).pivot_in_bitmap;
  const double span = plane->width() - 1.0;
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
  const double left = p.x - span / 2 + 0.5, right = p.x + span / 2 + 0.5;
  outlined({{left, p.y - 2.0}, {p.x, p.y - 4.0}, {right, p.y - 2.0}, {right, p.y + 2.0}, {p.x, p.y + 3.5},
            {left, p.y + 2.0}});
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
