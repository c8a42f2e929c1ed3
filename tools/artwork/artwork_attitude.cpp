// "Attitude": an attitude indicator; a horizon card and a bank ring turn
// behind the fixed aircraft symbol, sky pointer and pedestal, which the
// face and both masks carry alike.
#include <cmath>
#include <utility>

#include "tools/artwork/artwork_pictures.h"

namespace {

const std::string GAUGE = "Attitude";

constexpr COLOUR SKY = colour_rgb(0x2C7FD0);
constexpr COLOUR GROUND = colour_rgb(0x1E1A16);  // near-black, warm
constexpr COLOUR SYMBOL = colour_rgb(0xF6F6F2);
constexpr COLOUR PERSPECTIVE = colour_rgb(0xC8C4BA);
constexpr COLOUR STEM = colour_rgb(0x3A3A3E);
constexpr COLOUR PEDESTAL = colour_rgb(0x26262A);
constexpr COLOUR RING = colour_rgb(0x1C1E22);

// The fixed parts in front of the card and ring: the aircraft symbol (two
// wing bars and a centre dot on a stem), the sky pointer at the top of the
// window, the pedestal rising from the bottom.
struct FIXED_PARTS {
  POINT2 centre;        // the symbol's centre dot: the sprites' texture centre
  double pointer_top;   // apex of the sky pointer
  double pedestal_top;  // the pedestal's flat top
};

FIXED_PARTS fixed_parts() {
  SPRITE_GEOMETRY card = sprite_geometry(GAUGE, BMP_ATTITUDE_CARD);
  // The pointer stands at the card window's top edge; the pedestal rises
  // into the window's lower part.
  return {card.texture_centre, card.mask_origin.y, card.mask_origin.y + card.mask.height - 22.0};
}

void pedestal_draw(cairo_t* cr, const FIXED_PARTS& parts, double bottom) {
  const POINT2 c = parts.centre;
  fill_polygon(cr, {{c.x - 22, parts.pedestal_top}, {c.x + 22, parts.pedestal_top}, {c.x + 52, bottom},
                    {c.x - 52, bottom}},
               PEDESTAL);
  stroke_line(cr, {c.x - 22, parts.pedestal_top + 0.5}, {c.x + 22, parts.pedestal_top + 0.5}, 1.0,
              colour_rgb(0x4A4A50));
}

void symbol_draw(cairo_t* cr, const FIXED_PARTS& parts) {
  const POINT2 c = parts.centre;
  // The stem from the dot down to the pedestal.
  fill_polygon(cr, {{c.x - 2.5, c.y}, {c.x + 2.5, c.y}, {c.x + 6, parts.pedestal_top + 1}, {c.x - 6, parts.pedestal_top + 1}},
               STEM);
  // Wing bars from x 64 to 209, each with a short drop at its inner end.
  const double top = c.y - 3.0, bottom = c.y + 2.5, drop = c.y + 5.5;
  for (double side : {-1.0, 1.0}) {
    double outer = side < 0 ? 64.0 : 210.0;
    double inner = c.x + side * 18.0, inner_edge = inner - side * 4.0;
    fill_polygon(cr, {{outer, top}, {inner, top}, {inner, drop}, {inner_edge, drop}, {inner_edge, bottom},
                      {outer, bottom}},
                 SYMBOL);
  }
  fill_circle(cr, c, 5.0, SYMBOL);
}

void sky_pointer_draw(cairo_t* cr, const FIXED_PARTS& parts) {
  const double x = parts.centre.x, top = parts.pointer_top;
  fill_polygon(cr, {{x, top}, {x + 6.0, top + 11.5}, {x - 6.0, top + 11.5}}, SYMBOL);
}

struct ATTITUDE_FACE {
  std::unique_ptr<CANVAS> face;
  std::unique_ptr<CANVAS> fixed;  // the symbol, pointer and pedestal alone
};

ATTITUDE_FACE attitude_face_draw() {
  FIXED_PARTS parts = fixed_parts();
  SPRITE_GEOMETRY ring = sprite_geometry(GAUGE, BMP_ATTITUDE_RING);
  const POINT2 c = parts.centre;
  std::unique_ptr<CANVAS> face = canvas_for(BMP_ATTITUDE_FACE);
  cairo_t* cr = face->cr();
  const double w = face->width(), h = face->height();

  // The case: a square flange with a screw at each corner.
  rounded_rect_path(cr, 0.5, 0.5, w - 1, h - 1, 18.0);
  set_colour(cr, colour_rgb(0x18181A));
  cairo_fill(cr);
  rounded_rect_path(cr, 2.0, 2.0, w - 4, h - 4, 16.0);
  set_colour(cr, palette::CASE_DARK);
  cairo_fill(cr);
  for (POINT2 s : {POINT2{17, 17}, POINT2{w - 17, 17}, POINT2{17, h - 17}, POINT2{w - 17, h - 17}})
    draw_screw(cr, s, 7.0);

  const double bezel = ring.mask.width / 2.0 + 1.0;
  draw_bezel_ring(cr, c, bezel, bezel + 8.0);
  fill_circle(cr, c, bezel, palette::NEAR_BLACK);
  // Below the ring's window a cover plate hides the lower bank scale; the
  // pedestal stands on it.
  const double plate = ring.mask_origin.y + ring.mask.height;
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_arc(cr, c.x, c.y, bezel, 0, 2 * std::numbers::pi);
  cairo_clip(cr);
  fill_rect(cr, 0, plate, w, h - plate, PEDESTAL);
  fill_rect(cr, 0, plate, w, 1.0, colour_rgb(0x48484E));
  cairo_restore(cr);

  // The caging knob below the dial, on a round plate lettered around it.
  POINT2 knob = {w - 42.0, h - 42.0};
  fill_circle(cr, knob, 30.0, colour_rgb(0x1A1A1C));
  stroke_circle(cr, knob, 30.0, 1.0, colour_rgb(0x505054));
  draw_text_on_arc(cr, "PULL TO CAGE", knob, 23.5, 0.0, 7.5, palette::MARK_WHITE, FACE_CONDENSED_BOLD);
  draw_knurled_knob(cr, knob, 14.0);

  auto fixed = std::make_unique<CANVAS>(face->width(), face->height());
  double pedestal_bottom = c.y + bezel - 2.0;
  for (cairo_t* layer : {cr, fixed->cr()}) {
    pedestal_draw(layer, parts, pedestal_bottom);
    symbol_draw(layer, parts);
    sky_pointer_draw(layer, parts);
  }
  return {std::move(face), std::move(fixed)};
}

// The ground round a numeral's glyphs, a little wider than they are.
void numeral_halo_draw(cairo_t* cr, const std::string& text, POINT2 at) {
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 7.5);
  cairo_text_extents_t ink;
  cairo_text_extents(cr, text.c_str(), &ink);
  rounded_rect_path(cr, at.x - ink.width / 2 - 2.0, at.y - ink.height / 2 - 2.0, ink.width + 4.0, ink.height + 4.0, 2.0);
  set_colour(cr, GROUND);
  cairo_fill(cr);
}

// Sky over a near-black ground, the horizon on rows 128 and 129, and pitch
// marks every 10 px (5 units of pitch) above and below it out to the
// card's edges, the long ones at every 10 units numbered. Perspective
// lines fan out over the ground from the horizon's centre. Every line is
// at least two pixels wide and antialiased, so it stays smooth when the
// host enlarges and turns the card.
std::unique_ptr<CANVAS> horizon_card_draw() {
  std::unique_ptr<CANVAS> card = canvas_for(BMP_ATTITUDE_CARD);
  cairo_t* cr = card->cr();
  const double w = card->width(), h = card->height();
  constexpr double HORIZON = 128.0, LINE = 2.0, STEP = 10.0;
  fill_rect(cr, 0, 0, w, HORIZON, SKY);
  fill_rect(cr, 0, HORIZON + LINE, w, h - HORIZON - LINE, GROUND);
  const POINT2 centre = {w / 2.0, HORIZON + LINE / 2};
  cairo_save(cr);
  cairo_rectangle(cr, 0, HORIZON + LINE, w, h);
  cairo_clip(cr);
  // Soft-edged: a core with two fainter sleeves, so that however the
  // line falls across the pixels its profile is the same and nothing
  // beads when the host magnifies the card.
  for (double a : {-50.0, -22.0, 22.0, 50.0}) {
    POINT2 d = dial_direction(180.0 + a);
    for (auto [width, alpha] : {std::pair{3.6, 0.25}, std::pair{2.6, 0.5}, std::pair{1.6, 1.0}})
      stroke_line(cr, centre + d * 4.0, centre + d * 220.0, width,
                  {PERSPECTIVE.r, PERSPECTIVE.g, PERSPECTIVE.b, alpha}, CAIRO_LINE_CAP_ROUND);
  }
  cairo_restore(cr);
  fill_rect(cr, 0, HORIZON, w, LINE, SYMBOL);
  // Marks stand symmetric about the horizon line's middle row boundary.
  for (int step = 1; HORIZON - STEP * step >= 2 && HORIZON + LINE + STEP * step <= h - 2; ++step) {
    bool long_mark = step % 2 == 0;
    double half = long_mark ? 14.0 : 7.0;  // 10, 30, 50 units short; 20, 40, 60 long
    for (double y : {HORIZON - STEP * step, HORIZON + STEP * step}) {
      fill_rect(cr, w / 2.0 - half, y, 2 * half, LINE, SYMBOL);
      if (long_mark) {
        // On the ground a numeral clears the perspective lines round it.
        std::string units = std::to_string(step * 5);
        for (double side : {-1.0, 1.0}) {
          POINT2 at = {w / 2.0 + side * (half + 8.0), y + LINE / 2};
          if (y > HORIZON) numeral_halo_draw(cr, units, at);
          draw_text_centred(cr, units, at, 7.5, SYMBOL, FACE_SANS_BOLD);
        }
      }
    }
  }
  return card;
}

// The bank scale: marks at 0, 10, 20, 30, 60 and 90 degrees either side of
// the top on a dark ring, its centre open to the card.
std::unique_ptr<CANVAS> bank_ring_draw() {
  std::unique_ptr<CANVAS> ring = canvas_for(BMP_ATTITUDE_RING);
  cairo_t* cr = ring->cr();
  const POINT2 c = {ring->width() / 2.0, ring->height() / 2.0};
  const double outer = ring->width() / 2.0, opening = 81.0;
  fill_annulus(cr, c, opening, outer, RING);
  stroke_circle(cr, c, opening + 0.5, 1.0, colour_rgb(0x5A5A60));
  for (double side : {-1.0, 1.0})
    for (double bank : {10.0, 20.0, 30.0, 60.0, 90.0}) {
      bool long_mark = bank == 30.0 || bank == 60.0 || bank == 90.0;
      dial_tick(cr, c, side * bank, opening + 1, opening + (long_mark ? 26.0 : 15.0), long_mark ? 4.0 : 2.6,
                SYMBOL);
    }
  dial_tick(cr, c, 0.0, opening + 1, opening + 26.0, 4.0, SYMBOL);
  return ring;
}

}  // namespace

std::vector<ARTWORK_FAMILY> attitude_artwork() {
  ATTITUDE_FACE drawn = attitude_face_draw();
  SPRITE_GEOMETRY card = sprite_geometry(GAUGE, BMP_ATTITUDE_CARD);
  SPRITE_GEOMETRY ring = sprite_geometry(GAUGE, BMP_ATTITUDE_RING);
  COVERAGE fixed(*drawn.fixed);
  const int cx = static_cast<int>(card.mask_origin.x), cy = static_cast<int>(card.mask_origin.y);
  std::unique_ptr<CANVAS> card_mask =
      mask_from_face(*drawn.face, BMP_ATTITUDE_CARD_MASK, card.mask_origin,
                     [&](int x, int y) { return !fixed.covered(x + cx, y + cy); });
  // The ring's window: the dial's circle, cut flat by the mask's bottom.
  const int rx = static_cast<int>(ring.mask_origin.x), ry = static_cast<int>(ring.mask_origin.y);
  const double radius = ring.texture.width / ring.texture_scale / 2.0;
  std::unique_ptr<CANVAS> ring_mask =
      mask_from_face(*drawn.face, BMP_ATTITUDE_RING_MASK, ring.mask_origin, [&](int x, int y) {
        POINT2 d = pixel_centre(x + rx, y + ry) - ring.texture_centre;
        return std::hypot(d.x, d.y) <= radius && !fixed.covered(x + rx, y + ry);
      });

  std::vector<ARTWORK_FAMILY> families(3);
  families[0].push_back({BMP_ATTITUDE_FACE, std::move(drawn.face)});
  families[0].push_back({BMP_ATTITUDE_CARD_MASK, std::move(card_mask)});
  families[0].push_back({BMP_ATTITUDE_RING_MASK, std::move(ring_mask)});
  families[1].push_back({BMP_ATTITUDE_CARD, horizon_card_draw()});
  families[2].push_back({BMP_ATTITUDE_RING, bank_ring_draw()});
  return families;
}
