#include "host/render/gauge_painter.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "host/core/cp1252_text.h"
#include "map/trigonometry.h"

namespace {

constexpr double DEGREES = std::numbers::pi / 180.0;

struct ELEMENT_PAINT {
  cairo_t* cr;
  const GAUGE_INSTANCE& gauge;
  const GAUGE_PAINT& paint;
  PANEL_LIGHT light;  // for this element
};

// cairo_matrix_rotate with the module's own sine and cosine, which give the
// same bits in every build: glibc's and the Windows runtime's part in the
// last bit for some angles, and a needle would then land a level apart.
void matrix_rotate(cairo_matrix_t* matrix, double radians) {
  double s = trigonometry_sin(radians), c = trigonometry_cos(radians);
  cairo_matrix_t rotation;
  cairo_matrix_init(&rotation, c, s, -s, c, 0, 0);
  cairo_matrix_multiply(matrix, &rotation, matrix);
}

// The source pattern for a bitmap placed by `design_from_bitmap`, which
// takes the bitmap's own pixels to background pixels.
cairo_pattern_t* bitmap_pattern(const SCALED_BITMAP& bitmap, cairo_matrix_t design_from_bitmap) {
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(bitmap.surface);
  cairo_matrix_t to_bitmap = design_from_bitmap;
  if (cairo_matrix_invert(&to_bitmap) != CAIRO_STATUS_SUCCESS) cairo_matrix_init_scale(&to_bitmap, 0, 0);
  cairo_matrix_t to_surface;
  cairo_matrix_init_scale(&to_surface, bitmap.x_scale, bitmap.y_scale);
  cairo_matrix_t matrix;
  cairo_matrix_multiply(&matrix, &to_bitmap, &to_surface);
  cairo_pattern_set_matrix(pattern, &matrix);
  // A surface made at the picture's scale only turns, for which bilinear
  // sampling is the filter that fits; one drawn at its own size shrinks too.
  cairo_pattern_set_filter(pattern, bitmap.at_scale ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_GOOD);
  return pattern;
}

// Device pixels per background pixel, from the context's matrix.
void device_scale(cairo_t* cr, double& x, double& y) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  x = std::hypot(m.xx, m.yx);
  y = std::hypot(m.xy, m.yy);
}

// A placement that only moves its bitmap lands on whole device pixels, so
// the picture is copied rather than resampled: half a pixel at most, and
// the fast way through pixman.
cairo_matrix_t snapped_translation(cairo_t* cr, double x, double y) {
  cairo_user_to_device(cr, &x, &y);
  x = std::round(x);
  y = std::round(y);
  cairo_device_to_user(cr, &x, &y);
  cairo_matrix_t placement;
  cairo_matrix_init_translate(&placement, x, y);
  return placement;
}

void paint_bitmap(const ELEMENT_PAINT& e, int32_t id, BITMAP_FORM form, cairo_matrix_t placement,
                  double x_scale, double y_scale) {
  SCALED_BITMAP bitmap = e.paint.bitmaps.scaled(id, form, x_scale, y_scale, e.light);
  cairo_pattern_t* pattern = bitmap_pattern(bitmap, placement);
  cairo_set_source(e.cr, pattern);
  cairo_paint(e.cr);
  cairo_pattern_destroy(pattern);
}

BITMAP_FORM form_of(const ELEMENT_HEADER& element) {
  return element.image_flags & IMAGE_TRANSPARENT ? BITMAP_FORM::KEYED : BITMAP_FORM::SOLID;
}

// What the gauge callback painted, for an element with a surface.
void paint_surface(const ELEMENT_PAINT& e, const ELEMENT_HEADER& element, const GAUGE_SURFACE& surface) {
  BITMAP_SIZE size = {surface.width(), surface.height()};
  if (auto own = e.paint.bitmaps.size(element.bitmap_id)) size = *own;
  bool keyed = element.image_flags & IMAGE_TRANSPARENT;
  cairo_surface_t* pixels;
  if (!keyed && e.light.full()) {
    // Shown as it is; the DIB's unused top byte is ignored.
    pixels = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(surface.pixels())), CAIRO_FORMAT_RGB24,
        surface.width(), surface.height(), surface.width() * 4);
  } else {
    pixels = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, surface.width(), surface.height());
    cairo_surface_flush(pixels);
    auto* out = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(pixels));
    int stride = cairo_image_surface_get_stride(pixels) / 4;
    for (int y = 0; y < surface.height(); ++y)
      for (int x = 0; x < surface.width(); ++x) {
        uint32_t rgb = surface.pixels()[y * surface.width() + x] & 0xFFFFFF;
        out[y * stride + x] = keyed && rgb == 0 ? 0 : 0xFF000000 | panel_light_apply(e.light, rgb);
      }
    cairo_surface_mark_dirty(pixels);
  }
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(pixels);
  cairo_matrix_t matrix;
  cairo_matrix_init_scale(&matrix, static_cast<double>(surface.width()) / size.width,
                          static_cast<double>(surface.height()) / size.height);
  cairo_matrix_translate(&matrix, -element.position.x, -element.position.y);
  cairo_pattern_set_matrix(pattern, &matrix);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
  cairo_set_source(e.cr, pattern);
  cairo_paint(e.cr);
  cairo_pattern_destroy(pattern);
  cairo_surface_destroy(pixels);
}

// A texture or strip seen through its mask (the next bitmap id), whose
// top-left corner sits at the element's position: the texture shows where
// the mask is pure black (and is itself see-through where pure black);
// every other mask pixel covers it.
void paint_through_mask(const ELEMENT_PAINT& e, const ELEMENT_HEADER& element,
                        cairo_matrix_t texture_placement, double texture_x_scale,
                        double texture_y_scale, double x_scale, double y_scale) {
  int32_t mask_id = element.bitmap_id + 1;
  cairo_matrix_t at_position = snapped_translation(e.cr, element.position.x, element.position.y);
  SCALED_BITMAP texture = e.paint.bitmaps.scaled(element.bitmap_id, BITMAP_FORM::KEYED,
                                                 texture_x_scale, texture_y_scale, e.light);
  SCALED_BITMAP window = e.paint.bitmaps.scaled(mask_id, BITMAP_FORM::WINDOW, x_scale, y_scale);
  cairo_pattern_t* texture_pattern = bitmap_pattern(texture, texture_placement);
  cairo_pattern_t* window_pattern = bitmap_pattern(window, at_position);
  cairo_set_source(e.cr, texture_pattern);
  cairo_mask(e.cr, window_pattern);
  cairo_pattern_destroy(window_pattern);
  cairo_pattern_destroy(texture_pattern);
  paint_bitmap(e, mask_id, BITMAP_FORM::KEYED, at_position, x_scale, y_scale);
}

void paint_element(const ELEMENT_PAINT& e, int index) {
  const ELEMENT_HEADER& element = *e.gauge.tree.nodes[index].element;
  const ELEMENT_STATE& state = e.gauge.states[index];
  double sx, sy;
  device_scale(e.cr, sx, sy);
  cairo_matrix_t placement;
  switch (element.kind) {
    case ELEMENT_TYPE_STATIC_IMAGE:
      if (const GAUGE_SURFACE* surface = e.gauge.surfaces[index].get()) {
        paint_surface(e, element, *surface);
        return;
      }
      placement = snapped_translation(e.cr, element.position.x, element.position.y);
      paint_bitmap(e, element.bitmap_id, form_of(element), placement, sx, sy);
      return;
    case ELEMENT_TYPE_NEEDLE:
      // The bitmap points right, 90 degrees on from straight up, and turns
      // about its pivot-in-bitmap offset, placed at the element's position.
      cairo_matrix_init_translate(&placement, element.position.x, element.position.y);
      matrix_rotate(&placement, (state.angle - 90) * DEGREES);
      cairo_matrix_translate(&placement, -element.offset.x, -element.offset.y);
      paint_bitmap(e, element.bitmap_id, form_of(element), placement, sx, sy);
      return;
    case ELEMENT_TYPE_SLIDER:
      placement = snapped_translation(e.cr, element.position.x + state.x, element.position.y + state.y);
      paint_bitmap(e, element.bitmap_id, form_of(element), placement, sx, sy);
      return;
    case ELEMENT_TYPE_ICON:
      if (state.frame < 0) return;
      placement = snapped_translation(e.cr, element.position.x, element.position.y);
      paint_bitmap(e, element.bitmap_id + state.frame, form_of(element), placement, sx, sy);
      return;
    case ELEMENT_TYPE_MOVING_IMAGE: {
      const MODULE_BITMAP& strip = e.paint.bitmaps.bitmap(element.bitmap_id);
      const MODULE_BITMAP& mask = e.paint.bitmaps.bitmap(element.bitmap_id + 1);
      double travel_x = std::max(0, strip.width - mask.width);
      double travel_y = std::max(0, strip.height - mask.height);
      placement = snapped_translation(e.cr, element.position.x - state.x * travel_x,
                                      element.position.y - state.y * travel_y);
      paint_through_mask(e, element, placement, sx, sy, sx, sy);
      return;
    }
    case ELEMENT_TYPE_SPRITE: {
      const auto& sprite = reinterpret_cast<const ELEMENT_SPRITE&>(element);
      const MODULE_BITMAP& texture = e.paint.bitmaps.bitmap(element.bitmap_id);
      // Texture pixels per background pixel.
      double tx = std::isfinite(sprite.texture_scale_x) && sprite.texture_scale_x > 0 ? sprite.texture_scale_x : 1;
      double ty = std::isfinite(sprite.texture_scale_y) && sprite.texture_scale_y > 0 ? sprite.texture_scale_y : 1;
      // The texture point (its centre shifted by the x and y values) is
      // shown at the texture-centre point of the background and turns
      // about it, counterclockwise for positive rotations.
      cairo_matrix_init_translate(&placement, element.offset.x, element.offset.y);
      matrix_rotate(&placement, -state.rotation * DEGREES);
      cairo_matrix_scale(&placement, 1 / tx, 1 / ty);
      cairo_matrix_translate(&placement, -(texture.width / 2.0 + state.x),
                             -(texture.height / 2.0 + state.y));
      paint_through_mask(e, element, placement, sx / tx, sy / ty, sx, sy);
      return;
    }
    case ELEMENT_TYPE_STRING: {
      const auto& string = reinterpret_cast<const ELEMENT_STRING&>(element);
      std::string family(string.font_face, strnlen(string.font_face, sizeof string.font_face));
      auto colour = [&](uint32_t colorref) {
        // COLORREF is 0x00BBGGRR.
        uint32_t r = colorref & 0xFF, g = (colorref >> 8) & 0xFF, b = (colorref >> 16) & 0xFF;
        return panel_light_apply(e.light, r << 16 | g << 8 | b);
      };
      TEXT_BOX box{.x = static_cast<double>(element.position.x),
                   .y = static_cast<double>(element.position.y),
                   .width = static_cast<double>(string.box_width),
                   .height = static_cast<double>(string.box_height),
                   .foreground = colour(string.foreground),
                   .background = colour(string.background),
                   // Flag 0x1 makes pure black see-through in a string's
                   // box as in a bitmap: a black background shows the face.
                   .background_clear = (element.image_flags & 0x1) && (string.background & 0xFFFFFF) == 0,
                   .draw_text_flags = string.draw_text_flags};
      text_paint(e.cr, e.paint.fonts.face(family, string.font_weight), box,
                 text_cp1252_to_utf8(state.text));
      return;
    }
  }
}

}  // namespace

void gauge_paint(cairo_t* cr, const GAUGE_INSTANCE& gauge, const GAUGE_PAINT& paint) {
  if (!gauge.updated) return;
  for (int i = 0; i < static_cast<int>(gauge.tree.nodes.size()); ++i) {
    if (!gauge.states[i].visible) continue;
    bool bright = gauge.tree.nodes[i].element->image_flags & IMAGE_BRIGHT;
    ELEMENT_PAINT e{cr, gauge, paint, bright ? PANEL_LIGHT{} : paint.light};
    paint_element(e, i);
  }
}
