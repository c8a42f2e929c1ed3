#include "host/render/hotspot_painter.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "host/core/hex_text.h"

namespace {

struct RGB {
  double r, g, b;
};

// A cursor outside the four cases falls through to pink, and cursor_label() then shows its number.
RGB cursor_colour(int32_t cursor) {
  switch (cursor) {
    case CURSOR_HAND: return {0.1, 0.85, 0.3};
    case CURSOR_UPARROW: return {1.0, 0.6, 0.1};
    case CURSOR_DOWNARROW: return {0.2, 0.6, 1.0};
    case CURSOR_NONE: return {0.85, 0.85, 0.85};
  }
  return {1.0, 0.3, 0.8};
}

// Short enough for a knob's half at half size.
std::string cursor_label(int32_t cursor) {
  switch (cursor) {
    case CURSOR_HAND: return "hand";
    case CURSOR_UPARROW: return "up";
    case CURSOR_DOWNARROW: return "down";
    case CURSOR_NONE: return "";
  }
  return "cursor " + std::to_string(cursor);
}

// What is left of a label where its area has no room for the name.
std::string cursor_sign(int32_t cursor) {
  switch (cursor) {
    case CURSOR_UPARROW: return "\u2191";
    case CURSOR_DOWNARROW: return "\u2193";
  }
  return "";
}

// A label on a dark plate, so it reads on any face: the first of `texts`
// that fits the area's `room` across and `room_down`, or none, since a label spilling out
// of a small area (a knob's half) covers its neighbour's; the area still
// says what it is under the pointer. `right` puts its right end at x.
void label_paint(cairo_t* cr, FONT_LIBRARY& fonts, double scale, double x, double y, double room, double room_down,
                 std::initializer_list<std::string> texts, RGB colour, bool right = false) {
  cairo_font_face_t* face = fonts.face("DejaVu Sans", 400);
  cairo_save(cr);
  text_options_set(cr);
  cairo_set_font_face(cr, face);
  cairo_set_font_size(cr, 9 * scale);
  double pad = 2 * scale;
  for (const std::string& text : texts) {
    if (text.empty()) continue;
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    double width = extents.x_advance + 2 * pad;
    if (width > room || 11 * scale > room_down) continue;
    if (right) x -= width;
    cairo_set_source_rgba(cr, 0, 0, 0, 0.7);
    cairo_rectangle(cr, x, y, width, 11 * scale);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
    cairo_move_to(cr, x + pad, y + 9 * scale);
    cairo_show_text(cr, text.c_str());
    break;
  }
  cairo_restore(cr);
}

// The areas of window `w_index`, cut away where a window drawn later
// covers them: a press there reaches the window on top. `scale`: the
// picture's pixels per screen pixel; outlines and labels grow with it.
void window_areas_paint(cairo_t* cr, const PANEL_HOST& host, FONT_LIBRARY& fonts, size_t w_index, double scale) {
  // Lines a whole number of pixels wide, on whole pixels, stay sharp.
  double line = std::max(1.0, std::round(scale));
  cairo_set_line_width(cr, line);
  auto edge = [&](double at) { return std::round(at * scale); };
  const std::vector<PANEL_WINDOW>& windows = host.windows();
  const PANEL_WINDOW& window = windows[w_index];
  for (size_t index : window.gauges) {
    const GAUGE_INSTANCE& gauge = *host.gauges()[index];
    const std::vector<MOUSE_AREA>& areas = gauge.areas.areas;
    for (size_t i = 0; i < areas.size(); ++i) {
      const MOUSE_AREA& area = areas[i];
      const MOUSERECT& rect = *area.rect;
      if (rect.type == MOUSE_RECT_USER) continue;
      // Whole screen pixels, so a one-pixel outline stays sharp.
      int left = window.x + gauge.x + static_cast<int>(area.x * gauge.x_adjust);
      int top = window.y + gauge.y + static_cast<int>(area.y * gauge.y_adjust);
      int right = left + std::max(2, static_cast<int>(area.width * gauge.x_adjust));
      int bottom = top + std::max(2, static_cast<int>(area.height * gauge.y_adjust));
      double x = edge(left) + line / 2, y = edge(top) + line / 2;
      double w = std::max(line, edge(right) - edge(left) - line), h = std::max(line, edge(bottom) - edge(top) - line);
      bool child = rect.type == MOUSE_RECT_CHILD;
      RGB colour = cursor_colour(child ? rect.cursor : CURSOR_NONE);
      cairo_rectangle(cr, x, y, w, h);
      if (child) {
        cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, 0.18);
        cairo_fill_preserve(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
      } else {
        double dash[] = {3, 2};
        cairo_set_dash(cr, dash, 2, 0);
      }
      cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, 0.95);
      cairo_stroke(cr);

      std::string name = child ? cursor_label(rect.cursor) : "", id = rect.help_id ? hex_text(rect.help_id) : "";
      std::string text = name + (name.empty() || id.empty() ? "" : " ") + id;
      if (!child)
        for (size_t j = i + 1; j < areas.size(); ++j)
          if (areas[j].parent == static_cast<int>(i) && areas[j].rect->type == MOUSE_RECT_USER) {
            text += text.empty() ? "tooltip" : " tooltip";
            break;
          }
      // Children name themselves at their top left, parents at their
      // foot: the whole gauge's at the right, those inside it at the left.
      double across = w - scale, down = h - scale;
      if (child)
        label_paint(cr, fonts, scale, x + scale, y + scale, across, down, {text, name, cursor_sign(rect.cursor)}, colour);
      else if (area.depth == 0)
        label_paint(cr, fonts, scale, x + w - scale, y + h - 12 * scale, across, down, {text, id}, colour, true);
      else
        label_paint(cr, fonts, scale, x + scale, y + h - 12 * scale, across, down, {text, id}, colour);
    }
  }
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  for (size_t above = w_index + 1; above < windows.size(); ++above)
    if (const PANEL_WINDOW& cover = windows[above]; cover.visible)
      cairo_rectangle(cr, edge(cover.x), edge(cover.y), edge(cover.x + cover.width) - edge(cover.x),
                      edge(cover.y + cover.height) - edge(cover.y));
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace

void hotspots_paint(cairo_t* cr, const PANEL_HOST& host, FONT_LIBRARY& fonts, double scale) {
  cairo_save(cr);
  for (size_t w_index = 0; w_index < host.windows().size(); ++w_index) {
    if (!host.windows()[w_index].visible) continue;
    // Each window's areas on a layer of their own.
    cairo_push_group(cr);
    window_areas_paint(cr, host, fonts, w_index, scale);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
  }
  cairo_restore(cr);
}

cairo_surface_t* hotspots_over_copy(cairo_surface_t* picture, cairo_surface_t*& copy, const PANEL_HOST& host,
                                    FONT_LIBRARY& fonts, double scale) {
  int w = cairo_image_surface_get_width(picture), h = cairo_image_surface_get_height(picture);
  if (!copy || cairo_image_surface_get_width(copy) != w || cairo_image_surface_get_height(copy) != h) {
    if (copy) cairo_surface_destroy(copy);
    copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  }
  cairo_t* cr = cairo_create(copy);
  cairo_set_source_surface(cr, picture, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  hotspots_paint(cr, host, fonts, scale);
  cairo_destroy(cr);
  return copy;
}

HOTSPOT_OVERLAY::~HOTSPOT_OVERLAY() {
  layers_clear();
  if (copy_) cairo_surface_destroy(copy_);
}

void HOTSPOT_OVERLAY::layers_clear() {
  for (cairo_surface_t* layer : layers_) cairo_surface_destroy(layer);
  layers_.clear();
}

cairo_surface_t* HOTSPOT_OVERLAY::over(cairo_surface_t* picture, SCREEN_DAMAGE& damage, const PANEL_HOST& host,
                                       FONT_LIBRARY& fonts, double scale) {
  int w = cairo_image_surface_get_width(picture), h = cairo_image_surface_get_height(picture);
  bool whole = !copy_ || cairo_image_surface_get_width(copy_) != w || cairo_image_surface_get_height(copy_) != h ||
               host.layout_revision() != layout_ || scale != scale_;
  if (whole) {
    if (!copy_ || cairo_image_surface_get_width(copy_) != w || cairo_image_surface_get_height(copy_) != h) {
      if (copy_) cairo_surface_destroy(copy_);
      copy_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    }
    // Each window's areas drawn as hotspots_paint draws them, on a layer
    // the size of the picture, as its group is: the areas' strokes come
    // out alike only when drawn whole.
    layers_clear();
    for (size_t w_index = 0; w_index < host.windows().size(); ++w_index) {
      if (!host.windows()[w_index].visible) continue;
      cairo_surface_t* layer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
      cairo_t* cr = cairo_create(layer);
      window_areas_paint(cr, host, fonts, w_index, scale);
      cairo_destroy(cr);
      layers_.push_back(layer);
    }
    damage = screen_damage_whole(w, h);
    layout_ = host.layout_revision();
    scale_ = scale;
  }
  if (damage.empty()) return copy_;
  cairo_t* cr = cairo_create(copy_);
  for (const SCREEN_RECT& r : damage.rects) cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  cairo_clip(cr);
  cairo_set_source_surface(cr, picture, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  for (cairo_surface_t* layer : layers_) {
    cairo_set_source_surface(cr, layer, 0, 0);
    cairo_paint(cr);
  }
  cairo_destroy(cr);
  return copy_;
}
