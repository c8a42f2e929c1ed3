// "vor1" and "vor2": course deviation indicators. A compass-rose card
// turns in a ring round a fixed inner face that carries the deviation
// scales; the course needle hangs from a hinge near the top.
#include <cmath>
#include <numbers>
#include <optional>

#include "tools/artwork/artwork_pictures.h"

namespace {

constexpr COLOUR INNER_FACE = colour_rgb(0x161618);
constexpr COLOUR CARD_RING = colour_rgb(0x1C1C1E);
constexpr COLOUR LUBBER_OLIVE = colour_rgb(0x9A9A48);
constexpr COLOUR NEEDLE_GREY = colour_rgb(0xD6D6D2);
constexpr COLOUR NEEDLE_EDGE = colour_rgb(0x3A3A3C);
constexpr COLOUR WINDOW_DARK = colour_rgb(0x0C0C0E);
constexpr COLOUR FLAG_WHITE = colour_rgb(0xF0F0EC);

// The card's rose and the bezel, in background pixels from the card's
// centre. The inner face reaches out to where the rose begins; the
// deviation scales and every needle mark lie inside it.
constexpr double INNER_RADIUS = 106.0;
// How far outside the inner face's rim the numerals' bases stand.
constexpr double NUMERAL_CLEARANCE = 2.5;
constexpr double CARD_OUTER = 126.0;
constexpr double BEZEL_INNER = 128.0;
constexpr double BEZEL_OUTER = 148.0;

enum class TO_FROM { EMPTY, TO, FROM, OFF };
enum class GS_FLAG { EMPTY, STRIPES, PLATE };

struct VOR_LAYOUT {
  std::string gauge;
  int32_t face, card, needle, to_from;
  std::optional<int32_t> gs_flag, gs_needle_nth;
  int32_t lubber;  // the static triangle over the needle's root, or 0
};

const VOR_LAYOUT VOR1 = {"vor1", BMP_VOR1_FACE, BMP_VOR1_CARD, BMP_VOR1_NEEDLE, BMP_VOR1_TO, BMP_VOR1_GS_STRIPES, 1, 0};
const VOR_LAYOUT VOR2 = {"vor2", BMP_VOR2_FACE, BMP_VOR2_CARD, BMP_VOR2_NEEDLE, BMP_VOR2_TO, std::nullopt,
                         std::nullopt, BMP_VOR2_LUBBER};

POINT2 element_origin(const std::string& gauge, const ELEMENT_HEADER& e) {
  return POINT2{static_cast<double>(e.position.x), static_cast<double>(e.position.y)} - gauge_face_origin(gauge);
}

// The lubber triangles at the top and bottom of the inner face point at the
// card's course and reciprocal. The top one lies where vor2's static
// triangle sits; vor1 has its own at the same place.
struct LUBBER_BOX {
  double x, y, size;
};
LUBBER_BOX lubber_top() {
  const ELEMENT_HEADER& e = gauge_element("vor2", BMP_VOR2_LUBBER, ELEMENT_TYPE_STATIC_IMAGE);
  BITMAP_SIZE size = bitmap_size(BMP_VOR2_LUBBER);
  return {static_cast<double>(e.position.x), static_cast<double>(e.position.y), static_cast<double>(size.width)};
}

void lubber_draw(cairo_t* cr, POINT2 card_centre, bool top) {
  LUBBER_BOX box = lubber_top();
  double x = box.x, s = box.size;
  if (top) {
    fill_polygon(cr, {{x + s / 2, box.y + 0.5}, {x + s - 0.5, box.y + s - 0.5}, {x + 0.5, box.y + s - 0.5}},
                 LUBBER_OLIVE);
  } else {
    double y = 2 * card_centre.y - box.y - s;  // mirrored about the card's centre
    fill_polygon(cr, {{x + 0.5, y + 0.5}, {x + s - 0.5, y + 0.5}, {x + s / 2, y + s - 0.5}}, LUBBER_OLIVE);
  }
}

void window_draw(cairo_t* cr, POINT2 o, BITMAP_SIZE size) {
  rounded_rect_path(cr, o.x + 0.5, o.y + 0.5, size.width - 1, size.height - 1, 3.5);
  set_colour(cr, colour_rgb(0x4C4C50));
  cairo_fill(cr);
  rounded_rect_path(cr, o.x + 2.0, o.y + 2.0, size.width - 4, size.height - 4, 2.5);
  set_colour(cr, WINDOW_DARK);
  cairo_fill(cr);
}

// Diagonal red and white stripes over a rectangle.
void stripes_draw(cairo_t* cr, double x, double y, double w, double h) {
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  fill_rect(cr, x, y, w, h, FLAG_WHITE);
  for (double s = x - h; s < x + w; s += 8.0)
    fill_polygon(cr, {{s, y + h}, {s + 4.0, y + h}, {s + 4.0 + h, y}, {s + h, y}}, palette::WARNING_RED);
  cairo_restore(cr);
}

void to_from_draw(cairo_t* cr, POINT2 o, BITMAP_SIZE size, TO_FROM state) {
  window_draw(cr, o, size);
  POINT2 c = o + POINT2{size.width / 2.0, size.height / 2.0};
  switch (state) {
    case TO_FROM::EMPTY:
      break;
    case TO_FROM::TO:
      fill_polygon(cr, {c + POINT2{0, -6.5}, c + POINT2{8.5, 8}, c + POINT2{-8.5, 8}}, FLAG_WHITE);
      break;
    case TO_FROM::FROM:
      fill_polygon(cr, {c + POINT2{-8.5, -5.5}, c + POINT2{8.5, -5.5}, c + POINT2{0, 9}}, FLAG_WHITE);
      break;
    case TO_FROM::OFF:
      stripes_draw(cr, o.x + 3, c.y - 6, size.width - 6, 12);
      break;
  }
}

void gs_flag_draw(cairo_t* cr, POINT2 o, BITMAP_SIZE size, GS_FLAG state) {
  window_draw(cr, o, size);
  if (state == GS_FLAG::STRIPES) stripes_draw(cr, o.x + 2.5, o.y + 2.5, size.width - 5, size.height - 5);
  if (state == GS_FLAG::PLATE) {
    rounded_rect_path(cr, o.x + 2.5, o.y + 2.5, size.width - 5, size.height - 5, 2.0);
    set_colour(cr, colour_rgb(0x8C8C90));
    cairo_fill(cr);
    draw_text_centred(cr, "GS", o + POINT2{size.width / 2.0, size.height / 2.0}, 11.0, colour_rgb(0x141416));
  }
}

// Where a needle's line, at a value, crosses a horizontal or vertical line.
POINT2 needle_crossing_y(const NEEDLE_GEOMETRY& needle, double value, double y) {
  POINT2 d = dial_direction(needle.angle_for(value));
  return needle.pivot + d * ((y - needle.pivot.y) / d.y);
}
POINT2 needle_crossing_x(const NEEDLE_GEOMETRY& needle, double value, double x) {
  POINT2 d = dial_direction(needle.angle_for(value));
  return needle.pivot + d * ((x - needle.pivot.x) / d.x);
}

double bar_length(int32_t id);

// How far from its hinge a needle drawn with the bar reaches.
double needle_reach(const NEEDLE_GEOMETRY& needle, int32_t id) { return bar_length(id) - needle.pivot_in_bitmap.x; }

// vor1: a horizontal and a vertical dotted scale crossing at a small ring
// where the two needles cross at rest, the course needle's end marks, and
// the glide-slope marks along the right side.
void vor1_scales_draw(cairo_t* cr) {
  NEEDLE_GEOMETRY course = needle_geometry("vor1", BMP_VOR1_NEEDLE, 0);
  NEEDLE_GEOMETRY glide = needle_geometry("vor1", BMP_VOR1_NEEDLE, 1);
  POINT2 cross = {course.pivot.x, glide.pivot.y};
  stroke_circle(cr, cross, 6.0, 1.6, palette::MARK_WHITE);
  for (int k = 1; k <= 5; ++k)
    for (double side : {-1.0, 1.0}) {
      fill_circle(cr, needle_crossing_y(course, side * k / 5.0, cross.y), 2.3, palette::MARK_WHITE);
      fill_circle(cr, needle_crossing_x(glide, side * k / 5.0, cross.x), 2.3, palette::MARK_WHITE);
    }
  // The glide-slope marks reach in to the needle's tip, so the needle
  // meets them at every value.
  const double reach = needle_reach(glide, BMP_VOR1_NEEDLE);
  for (double v : {-1.0, -0.5, 0.5, 1.0})
    dial_tick(cr, glide.pivot, glide.angle_for(v), reach - 1.0, glide.radius_for(v) + 6.0, 3.0, palette::MARK_WHITE);
  // The glide path's centre: a wedge pointing at the needle's line.
  const auto& centre = glide.marks[1];
  POINT2 d = dial_direction(centre.angle), n = {-d.y, d.x};
  POINT2 apex = glide.pivot + d * (reach - 1.0);
  fill_polygon(cr, {apex, centre.point + d * 6.0 + n * 5.0, centre.point + d * 6.0 - n * 5.0}, palette::MARK_WHITE);
  draw_text_centred(cr, "GS", centre.point + POINT2{20, 0}, 10.0, palette::MARK_WHITE, FACE_SANS_BOLD, 90.0);
}

// vor2: a small ring at the centre and one dotted scale low on the face,
// through the needle's three points, with a ring at its middle.
void vor2_scales_draw(cairo_t* cr, POINT2 card_centre) {
  NEEDLE_GEOMETRY course = needle_geometry("vor2", BMP_VOR2_NEEDLE);
  stroke_circle(cr, card_centre, 4.0, 1.4, palette::MARK_WHITE);
  double high = course.marks.front().value, low = course.marks.back().value;
  for (int k = 1; k <= 5; ++k)
    for (double end : {high, low}) fill_circle(cr, course.point_for(end * k / 5.0), 2.3, palette::MARK_WHITE);
  POINT2 middle = course.point_for(0);
  stroke_circle(cr, middle, 6.0, 1.6, palette::MARK_WHITE);
  fill_circle(cr, middle, 1.6, palette::MARK_WHITE);
}

// A needle's hinge under a cover plate: the disc round the hinge out to
// where the bar begins, within the inner face, so the bar seems to come
// out from under it at every angle.
void hinge_cover_draw(cairo_t* cr, POINT2 card_centre, const ELEMENT_NEEDLE& needle) {
  const POINT2 hinge = {static_cast<double>(needle.header.position.x), static_cast<double>(needle.header.position.y)};
  const double radius = -needle.header.offset.x;
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_arc(cr, card_centre.x, card_centre.y, INNER_RADIUS - 1.5, 0, 2 * std::numbers::pi);
  cairo_clip(cr);
  fill_circle(cr, hinge, radius + 0.5, colour_rgb(0x0A0A0C));
  fill_circle_shaded(cr, hinge, radius - 0.5, colour_rgb(0x3C3C42), colour_rgb(0x222226),
                     {-radius * 0.3, -radius * 0.4});
  stroke_circle(cr, hinge, radius - 1.0, 1.0, colour_rgb(0x4E4E56));
  cairo_restore(cr);
}

std::unique_ptr<CANVAS> vor_face_draw(const VOR_LAYOUT& vor, TO_FROM to_from, GS_FLAG gs) {
  SPRITE_GEOMETRY card = sprite_geometry(vor.gauge, vor.card);
  const POINT2 c = card.texture_centre;
  std::unique_ptr<CANVAS> face = canvas_for(vor.face);
  cairo_t* cr = face->cr();

  draw_bezel_ring(cr, c, BEZEL_INNER, BEZEL_OUTER);
  fill_circle(cr, c, BEZEL_INNER, CARD_RING);
  fill_circle(cr, c, INNER_RADIUS, INNER_FACE);
  stroke_circle(cr, c, INNER_RADIUS - 0.8, 1.2, colour_rgb(0x3C3C40));

  if (vor.gs_flag)
    vor1_scales_draw(cr);
  else
    vor2_scales_draw(cr, c);
  if (vor.gs_flag) draw_text_centred(cr, "NAV", c + POINT2{-62, -42}, 10.0, palette::MARK_WHITE);
  hinge_cover_draw(cr, c, gauge_needle(vor.gauge, vor.needle, 0));
  if (vor.gs_needle_nth) hinge_cover_draw(cr, c, gauge_needle(vor.gauge, vor.needle, *vor.gs_needle_nth));
  lubber_draw(cr, c, true);
  lubber_draw(cr, c, false);

  const ELEMENT_ICON& window = gauge_icon(vor.gauge, vor.to_from);
  to_from_draw(cr, element_origin(vor.gauge, window.header), bitmap_size(vor.to_from), to_from);
  if (vor.gs_flag) {
    const ELEMENT_ICON& flag = gauge_icon(vor.gauge, *vor.gs_flag);
    gs_flag_draw(cr, element_origin(vor.gauge, flag.header), bitmap_size(*vor.gs_flag), gs);
    // vor1's course needle stops: a dot where each end of its table lies,
    // and on the TO/FROM window's edge a wedge on the needle's centre line.
    NEEDLE_GEOMETRY course = needle_geometry(vor.gauge, vor.needle, 0);
    for (const auto& mark : course.marks) {
      if (mark.value != 0) {
        fill_circle(cr, mark.point, 2.8, palette::MARK_WHITE);
        continue;
      }
      POINT2 d = dial_direction(mark.angle), n = {-d.y, d.x};
      fill_polygon(cr, {mark.point - d * 2.5, mark.point + d * 1.5 + n * 3.0, mark.point + d * 1.5 - n * 3.0},
                   palette::MARK_WHITE);
    }
  }

  // The course-select knob at the lower left, in front of the bezel.
  MOUSE_BOX_GEOMETRY knob = gauge_mouse_parent(vor.gauge, 0);
  draw_knurled_knob(cr, knob.centre(), knob.width / 2 - 5);
  draw_text_centred(cr, "OBS", knob.centre(), 9.0, palette::MARK_WHITE);
  return face;
}

// The course card: a rose on a dark ring, N at the top; clear inside the
// ring and beyond it, so the inner face and the bezel show. The numerals
// stand just outside the inner face's rim, their bases clear of it, and
// the ticks on the ring's outer edge, clear of the numerals.
std::unique_ptr<CANVAS> vor_card_draw(const VOR_LAYOUT& vor) {
  SPRITE_GEOMETRY geometry = sprite_geometry(vor.gauge, vor.card);
  std::unique_ptr<CANVAS> card = canvas_for(vor.card);
  cairo_t* cr = card->cr();
  const POINT2 c = {card->width() / 2.0, card->height() / 2.0};
  const double k = geometry.texture_scale;  // card pixels per background pixel
  const double inner = (INNER_RADIUS - 1.0) * k, outer = CARD_OUTER * k;
  fill_annulus(cr, c, inner, outer, CARD_RING);
  for (int a = 0; a < 360; a += 5) {
    if (a % 30 == 0)
      dial_tick(cr, c, a, outer - 5.5, outer - 0.5, 2.2, palette::MARK_WHITE);
    else if (a % 10 == 0)
      dial_tick(cr, c, a, outer - 5.0, outer - 0.5, 1.5, palette::MARK_WHITE);
    else
      dial_tick(cr, c, a, outer - 3.0, outer - 0.5, 1.1, palette::MARK_WHITE);
  }
  const char* labels[] = {"N", "3", "6", "E", "12", "15", "S", "21", "24", "W", "30", "33"};
  for (int i = 0; i < 12; ++i) {
    const double size = 11.0;
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t ink;
    cairo_text_extents(cr, labels[i], &ink);
    double radius = (INNER_RADIUS + NUMERAL_CLEARANCE) * k + ink.height / 2;
    draw_text_centred(cr, labels[i], dial_point(c, i * 30.0, radius), size, palette::MARK_WHITE, FACE_SANS_BOLD,
                      i * 30.0);
  }
  return card;
}

// Every needle drawn with the bar.
struct BAR_USE {
  const char* gauge;
  int32_t needle, card;
  int nth;
};
const BAR_USE BAR_USES[] = {{"vor1", BMP_VOR1_NEEDLE, BMP_VOR1_CARD, 0},
                            {"vor1", BMP_VOR1_NEEDLE, BMP_VOR1_CARD, 1},
                            {"vor2", BMP_VOR2_NEEDLE, BMP_VOR2_CARD, 0}};

// The bar's rows: across its hinge lines (row 5 for the course needles,
// row 6 for the glide slope), as near both as its width allows.
constexpr double BAR_TOP = 2.0, BAR_BOTTOM = 7.0;

// The bar's length: as long as its bitmap, but short enough that every
// needle drawn with it stays inside the inner face at both ends of its
// table, as a real needle swings beneath the card's ring, not over it.
double bar_length(int32_t id) {
  double length = bitmap_size(id).width;
  for (const BAR_USE& use : BAR_USES) {
    NEEDLE_GEOMETRY needle = needle_geometry(use.gauge, use.needle, use.nth);
    POINT2 centre = sprite_geometry(use.gauge, use.card).texture_centre;
    for (const auto* end : {&needle.marks.front(), &needle.marks.back()}) {
      POINT2 along = dial_direction(end->angle), across = {-along.y, along.x};
      auto inside = [&](double l) {
        for (double row : {BAR_TOP, BAR_BOTTOM}) {
          POINT2 corner = needle.pivot + along * (l - needle.pivot_in_bitmap.x) +
                          across * (row - needle.pivot_in_bitmap.y);
          POINT2 d = corner - centre;
          if (std::hypot(d.x, d.y) > INNER_RADIUS - 2.0) return false;
        }
        return true;
      };
      while (length > 0 && !inside(length)) length -= 0.5;
    }
  }
  return length;
}

// Light grey with dark edges, its root rounded where it leaves the hinge
// cover; both vor1 needles and vor2's use it.
std::unique_ptr<CANVAS> needle_bar_draw(int32_t id) {
  std::unique_ptr<CANVAS> bar = canvas_for(id);
  cairo_t* cr = bar->cr();
  const double length = bar_length(id), h = BAR_BOTTOM - BAR_TOP;
  rounded_rect_path(cr, 0, BAR_TOP, length, h, 1.0);
  set_colour(cr, NEEDLE_EDGE);
  cairo_fill(cr);
  rounded_rect_path(cr, 0.8, BAR_TOP + 1.0, length - 1.6, h - 2.0, 0.6);
  set_colour(cr, NEEDLE_GREY);
  cairo_fill(cr);
  return bar;
}

std::vector<ARTWORK_FAMILY> vor_artwork(const VOR_LAYOUT& vor) {
  SPRITE_GEOMETRY card = sprite_geometry(vor.gauge, vor.card);
  std::unique_ptr<CANVAS> face = vor_face_draw(vor, TO_FROM::EMPTY, GS_FLAG::EMPTY);
  ARTWORK_FAMILY faces;

  const ELEMENT_ICON& window = gauge_icon(vor.gauge, vor.to_from);
  POINT2 window_origin = element_origin(vor.gauge, window.header);
  TO_FROM states[] = {TO_FROM::TO, TO_FROM::FROM, TO_FROM::OFF};
  for (int i = 0; i < 3; ++i)
    faces.push_back({vor.to_from + i, crop_for(*vor_face_draw(vor, states[i], GS_FLAG::EMPTY), vor.to_from + i,
                                               window_origin)});
  if (vor.gs_flag) {
    const ELEMENT_ICON& flag = gauge_icon(vor.gauge, *vor.gs_flag);
    POINT2 flag_origin = element_origin(vor.gauge, flag.header);
    faces.push_back({*vor.gs_flag, crop_for(*vor_face_draw(vor, TO_FROM::EMPTY, GS_FLAG::STRIPES), *vor.gs_flag,
                                            flag_origin)});
    faces.push_back({*vor.gs_flag + 1, crop_for(*vor_face_draw(vor, TO_FROM::EMPTY, GS_FLAG::PLATE),
                                                *vor.gs_flag + 1, flag_origin)});
  }

  const int mx = static_cast<int>(card.mask_origin.x), my = static_cast<int>(card.mask_origin.y);
  faces.push_back({vor.card + 1, mask_from_face(*face, vor.card + 1, card.mask_origin, [&](int x, int y) {
                     POINT2 d = pixel_centre(x + mx, y + my) - card.texture_centre;
                     return std::hypot(d.x, d.y) > INNER_RADIUS;
                   })});
  if (vor.lubber) {
    // Only the triangle itself: the static image is drawn over the needle.
    auto alone = std::make_unique<CANVAS>(face->width(), face->height());
    lubber_draw(alone->cr(), card.texture_centre, true);
    COVERAGE triangle(*alone);
    LUBBER_BOX box = lubber_top();
    std::unique_ptr<CANVAS> lubber = crop_for(*face, vor.lubber, {box.x, box.y});
    lubber->clear_where([&](int x, int y) {
      return !triangle.covered(x + static_cast<int>(box.x), y + static_cast<int>(box.y));
    });
    faces.push_back({vor.lubber, std::move(lubber)});
  }
  faces.insert(faces.begin(), ARTWORK_PICTURE{vor.face, std::move(face)});

  std::vector<ARTWORK_FAMILY> families;
  families.push_back(std::move(faces));
  ARTWORK_FAMILY card_family, needle_family;
  card_family.push_back({vor.card, vor_card_draw(vor)});
  needle_family.push_back({vor.needle, needle_bar_draw(vor.needle)});
  families.push_back(std::move(card_family));
  families.push_back(std::move(needle_family));
  return families;
}

}  // namespace

std::vector<ARTWORK_FAMILY> vor1_artwork() { return vor_artwork(VOR1); }
std::vector<ARTWORK_FAMILY> vor2_artwork() { return vor_artwork(VOR2); }
