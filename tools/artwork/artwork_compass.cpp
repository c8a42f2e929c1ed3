// "Whiskey": the magnetic compass, its card seen edge-on through a window
// behind a fixed lubber line.
#include <cmath>

#include "tools/artwork/artwork_pictures.h"

namespace {

const std::string GAUGE = "Whiskey";

// The lubber line's columns on the body; the mask carries a copy of it.
constexpr int LUBBER_LEFT = 58, LUBBER_RIGHT = 60, LUBBER_TOP = 29, LUBBER_BOTTOM = 82;

// Where the card's labels are centred on the strip; a heading's column is
// the lubber's column plus 1.6 px per degree of (360 - heading), the value
// the strip's callback gives, so headings decrease to the right.
struct LABEL {
  const char* text;
  double column;
};
constexpr LABEL LABELS[] = {{"N", 39},   {"33", 86},  {"30", 133.5}, {"W", 180},   {"24", 229},
                            {"21", 276}, {"S", 326},  {"15", 374},   {"12", 420},  {"E", 469.5},
                            {"6", 517},  {"3", 565},  {"N", 614}};

struct STRIP_SCALE {
  double lubber;     // strip column under the lubber line at value 0
  double per_value;  // strip pixels per unit of the moving image's value
};

STRIP_SCALE strip_scale() {
  const ELEMENT_MOVING_IMAGE& strip = gauge_moving_image(GAUGE, BMP_COMPASS_STRIP);
  BITMAP_SIZE card = bitmap_size(BMP_COMPASS_STRIP), window = bitmap_size(BMP_COMPASS_STRIP_MASK);
  double travel = card.width - window.width;
  return {(LUBBER_LEFT + LUBBER_RIGHT + 1) / 2.0 - strip.header.position.x, travel / (strip.max_x - strip.min_x)};
}

std::unique_ptr<CANVAS> body_draw() {
  std::unique_ptr<CANVAS> body = canvas_for(BMP_COMPASS_BODY);
  cairo_t* cr = body->cr();
  const ELEMENT_MOVING_IMAGE& strip = gauge_moving_image(GAUGE, BMP_COMPASS_STRIP);
  BITMAP_SIZE window = bitmap_size(BMP_COMPASS_STRIP_MASK);
  const POINT2 c = {body->width() / 2.0, body->height() / 2.0};

  // A round flange with four screws, the housing's dome, and the glass.
  fill_circle(cr, c, 58.5, colour_rgb(0x1C1C1E));
  fill_circle_shaded(cr, c, 57.0, colour_rgb(0x3E3E42), colour_rgb(0x202022), {-14, -16});
  for (double a : {0.0, 180.0}) draw_screw(cr, dial_point(c, a, 50.0), 4.0, a + 30.0);
  fill_circle_shaded(cr, c, 42.0, colour_rgb(0x2E2E32), colour_rgb(0x161618), {-10, -12});
  stroke_circle(cr, c, 42.0, 1.2, colour_rgb(0x4C4C50));

  double x = strip.header.position.x, y = strip.header.position.y;
  rounded_rect_path(cr, x - 4, LUBBER_TOP - 3.0, window.width + 8, LUBBER_BOTTOM - LUBBER_TOP + 7.0, 6.0);
  set_colour(cr, colour_rgb(0x5A5A5E));
  cairo_fill(cr);
  rounded_rect_path(cr, x - 2, LUBBER_TOP - 1.0, window.width + 4, LUBBER_BOTTOM - LUBBER_TOP + 3.0, 5.0);
  set_colour(cr, palette::NEAR_BLACK);
  cairo_fill(cr);
  fill_rect(cr, x, y, window.width, window.height, palette::NEAR_BLACK);

  fill_rect(cr, LUBBER_LEFT, LUBBER_TOP, LUBBER_RIGHT - LUBBER_LEFT + 1, LUBBER_BOTTOM - LUBBER_TOP + 1,
            palette::MARK_WHITE);
  return body;
}

std::unique_ptr<CANVAS> strip_draw() {
  std::unique_ptr<CANVAS> card = canvas_for(BMP_COMPASS_STRIP);
  cairo_t* cr = card->cr();
  STRIP_SCALE scale = strip_scale();
  fill_rect(cr, 0, 0, card->width(), card->height(), palette::NEAR_BLACK);

  // Ticks every 5 degrees, long at every 10, in the lower half.
  const double half = card->height() / 2.0;
  for (int heading = -45; heading <= 405; heading += 5) {
    double column = std::floor(scale.lubber + (360 - heading) * scale.per_value);
    if (column < -2 || column > card->width() + 1) continue;
    if (heading % 10 == 0)
      fill_rect(cr, column - 1, half + 1, 3, half - 2, palette::MARK_WHITE);
    else
      fill_rect(cr, column, half + 1, 1, half - 8, palette::MARK_WHITE);
  }
  // Labels at their columns, and their neighbours past either end, cut off.
  const double pitch = 30.0 * scale.per_value;
  auto label = [&](const char* text, double column) {
    draw_text_centred(cr, text, {column + 0.5, half / 2.0 + 0.5}, 16.0, palette::MARK_WHITE, FACE_SANS_BOLD);
  };
  for (const LABEL& l : LABELS) label(l.text, l.column);
  label("3", LABELS[0].column - pitch);
  label("33", LABELS[std::size(LABELS) - 1].column + pitch);
  return card;
}

}  // namespace

std::vector<ARTWORK_FAMILY> compass_artwork() {
  std::vector<ARTWORK_FAMILY> families(2);
  std::unique_ptr<CANVAS> body = body_draw();
  const ELEMENT_MOVING_IMAGE& strip = gauge_moving_image(GAUGE, BMP_COMPASS_STRIP);
  POINT2 origin = {static_cast<double>(strip.header.position.x), static_cast<double>(strip.header.position.y)};
  int lubber_left = LUBBER_LEFT - strip.header.position.x, lubber_right = LUBBER_RIGHT - strip.header.position.x;
  std::unique_ptr<CANVAS> mask = mask_from_face(*body, BMP_COMPASS_STRIP_MASK, origin, [&](int x, int) {
    return x < lubber_left || x > lubber_right;
  });
  families[0].push_back({BMP_COMPASS_BODY, std::move(body)});
  families[0].push_back({BMP_COMPASS_STRIP_MASK, std::move(mask)});
  families[1].push_back({BMP_COMPASS_STRIP, strip_draw()});
  return families;
}
