// "Control_Surfaces": four position scales with sliding pointers, the trim
// scale on the left and three framed scales on the right.
#include <cmath>

#include "tools/artwork/artwork_pictures.h"

namespace {

const std::string GAUGE = "Control_Surfaces";

constexpr COLOUR FRAME = colour_rgb(0x9A9AA0);
constexpr COLOUR SLOT = colour_rgb(0x0E0E10);
constexpr COLOUR POINTER = colour_rgb(0xF6F6F6);

// A pointer's rest position and which way it moves, from its slider: the
// point its tip touches at value 0, and the pixels per unit along its axis.
struct SCALE {
  POINT2 tip;
  bool vertical;
  double per_unit;
};

SCALE scale_of(int32_t id) {
  const ELEMENT_SLIDER& s = gauge_slider(GAUGE, id);
  BITMAP_SIZE size = bitmap_size(id);
  double x = s.header.position.x, y = s.header.position.y;
  switch (id) {
    case BMP_CONTROLS_TRIM:  // points right
      return {{x + size.width, y + size.height / 2.0}, true, s.scale_y};
    case BMP_CONTROLS_TOP:  // points down
      return {{x + size.width / 2.0, y + size.height}, false, s.scale_x};
    case BMP_CONTROLS_MIDDLE:  // points left
      return {{x, y + size.height / 2.0}, true, s.scale_y};
    default:  // the bottom pointer points up
      return {{x + size.width / 2.0, y}, false, s.scale_x};
  }
}

constexpr COLOUR RECESS = colour_rgb(0x18181B);
constexpr COLOUR SHADOW = colour_rgb(0x0A0A0C);
constexpr COLOUR HIGHLIGHT = colour_rgb(0x4A4A50);

// A scale sunk into the panel: a darker well, shadowed along its top and
// left where the light from the upper left cannot reach, framed in metal.
void frame_draw(cairo_t* cr, double x, double y, double w, double h) {
  fill_rect(cr, x + 1, y + 1, w - 2, h - 2, RECESS);
  fill_rect(cr, x + 1, y + 1, w - 2, 1, SHADOW);
  fill_rect(cr, x + 1, y + 1, 1, h - 2, SHADOW);
  cairo_new_path(cr);
  cairo_rectangle(cr, x + 0.5, y + 0.5, w - 1, h - 1);
  cairo_set_line_width(cr, 1.0);
  set_colour(cr, FRAME);
  cairo_stroke(cr);
}

// Marks every tenth of a unit across the pointer's travel, the middle one
// longer; `toward` is the side of the tip the marks stand on.
void marks_draw(cairo_t* cr, const SCALE& s, int count, double length, double toward) {
  for (int k = -count; k <= count; ++k) {
    double along = std::round(k * 0.1 * std::fabs(s.per_unit));
    double l = k == 0 ? length + 2 : length;
    if (s.vertical)
      fill_rect(cr, toward > 0 ? s.tip.x + 1 : s.tip.x - 1 - l, s.tip.y + along - 1, l, 2, POINTER);
    else
      fill_rect(cr, s.tip.x + along - 1, toward > 0 ? s.tip.y + 1 : s.tip.y - 1 - l, 2, l, POINTER);
  }
}

std::unique_ptr<CANVAS> panel_draw() {
  std::unique_ptr<CANVAS> panel = canvas_for(BMP_CONTROLS_PANEL);
  cairo_t* cr = panel->cr();
  // The plate: lit from the upper left, a bright edge there and a dark one
  // at the lower right, so it stands out of the instrument panel.
  const double w = panel->width(), h = panel->height();
  rounded_rect_path(cr, 0.5, 0.5, w - 1, h - 1, 4.0);
  set_colour(cr, SHADOW);
  cairo_fill(cr);
  rounded_rect_path(cr, 0.5, 0.5, w - 2, h - 2, 4.0);
  set_colour(cr, HIGHLIGHT);
  cairo_fill(cr);
  fill_lit_plate(cr, 1.5, 1.5, w - 3, h - 3, 3.5, colour_rgb(0x36363B), colour_rgb(0x212125));

  // Trim: a framed box lettered downward, a slot the pointer runs beside.
  SCALE trim = scale_of(BMP_CONTROLS_TRIM);
  frame_draw(cr, 2, 2, 40, panel->height() - 4);
  const char* letters[] = {"T", "R", "I", "M"};
  for (int i = 0; i < 4; ++i)
    draw_text_centred(cr, letters[i], {10.0, 24.0 + 15.0 * i}, 10.0, POINTER, FACE_SANS_BOLD);
  fill_rect(cr, trim.tip.x + 1, 6, 3, panel->height() - 12, SLOT);
  marks_draw(cr, {{trim.tip.x + 4, trim.tip.y}, true, trim.per_unit}, 4, 5, 1);

  // The three scales on the right, each framed where its help area lies.
  for (int i = 0; i < 3; ++i) {
    MOUSE_BOX_GEOMETRY box = gauge_mouse_parent(GAUGE, i + 1);
    frame_draw(cr, box.x + 1, box.y + 1, box.width - 2, box.height - 2);
  }
  SCALE top = scale_of(BMP_CONTROLS_TOP), middle = scale_of(BMP_CONTROLS_MIDDLE), bottom = scale_of(BMP_CONTROLS_BOTTOM);
  marks_draw(cr, top, 3, 2, 1);
  marks_draw(cr, middle, 3, 5, -1);
  marks_draw(cr, bottom, 4, 2, -1);
  // Each scale named beside it, as on the real indicator: aileron above,
  // elevator in the middle, rudder below.
  draw_text_centred(cr, "AIL", {52.0, 8.5}, 6.5, FRAME, FACE_CONDENSED_BOLD);
  draw_text_centred(cr, "ELEV", {64.0, 47.0}, 6.5, FRAME, FACE_CONDENSED_BOLD);
  draw_text_centred(cr, "RUD", {52.0, 86.0}, 6.5, FRAME, FACE_CONDENSED_BOLD);
  return panel;
}

std::unique_ptr<CANVAS> pointer_draw(int32_t id) {
  std::unique_ptr<CANVAS> pointer = canvas_for(id);
  double w = pointer->width(), h = pointer->height();
  std::vector<POINT2> shape;
  switch (id) {
    case BMP_CONTROLS_TRIM: shape = {{0, 0}, {w, h / 2}, {0, h}}; break;
    case BMP_CONTROLS_TOP: shape = {{0, 0}, {w, 0}, {w / 2, h}}; break;
    case BMP_CONTROLS_MIDDLE: shape = {{w, 0}, {w, h}, {0, h / 2}}; break;
    default: shape = {{0, h}, {w / 2, 0}, {w, h}}; break;
  }
  fill_polygon(pointer->cr(), shape, POINTER);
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
