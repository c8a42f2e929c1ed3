/*
 * Paints a host's windows and gauges into one cairo picture, reusing what the draw before left.
 * draw runs the stages in order: drop what a new scale or size made stale, compare the windows
 * with their last snapshot, refresh the gauge layers that no longer match, then let screen_compose
 * repaint the damaged rectangles of screen_. stats_.damage carries those rectangles between the
 * stages. With caching off there are no layers, and gauges are painted straight onto the screen.
 * Layers, damage and clips place their edges with picture_edge, so they agree on whole pixels.
 */
#include "host/render/panel_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/core/memory_same.h"
#include "host/render/gauge_painter.h"

PANEL_RENDERER::PANEL_RENDERER(BITMAP_LIBRARY& bitmaps, FONT_LIBRARY& fonts, bool caching)
    : bitmaps_(bitmaps), fonts_(fonts), caching_(caching) {}

// LAYER holds a bare surface pointer and has no destructor, so wherever a layer is dropped or its
// surface replaced, the old surface has to be destroyed by hand, as here.
PANEL_RENDERER::~PANEL_RENDERER() {
  for (LAYER& layer : layers_)
    if (layer.surface) cairo_surface_destroy(layer.surface);
  if (screen_) cairo_surface_destroy(screen_);
}

// Asks the library each gauge draws from for the bitmap ids its elements name. A failure is thrown
// again with the gauge, the element's index and its kind in front, so the message leads back to
// the place in the panel.
void PANEL_RENDERER::bitmaps_check(const PANEL_HOST& host) {
  for (size_t g = 0; g < host.gauges().size(); ++g) {
    const GAUGE_INSTANCE* gauge = host.gauges()[g].get();
    for (size_t i = 0; i < gauge->tree.nodes.size(); ++i) {
      const ELEMENT_HEADER& element = *gauge->tree.nodes[i].element;
      for (int32_t id : element_bitmap_ids(element)) {
        try {
          bitmaps(g).bitmap(id);
        } catch (const MODULE_ERROR& e) {
          throw MODULE_ERROR("gauge " + gauge_display_name(*gauge->header) + ", element " +
                             std::to_string(i) + " (" + element_kind_name(element.kind) +
                             "): " + e.what());
        }
      }
    }
  }
}

int32_t picture_edge(int32_t at, double scale) {
  if (scale == 1) return at;
  double edge = std::round(at * scale);
  // The layout keeps its places within the largest picture side, and the
  // scale is checked, so this only guards the conversion.
  return static_cast<int32_t>(std::clamp(edge, -1e9, 1e9));
}

namespace {

// A rectangle of the layout as the picture covers it, edge for edge.
SCREEN_RECT picture_rect(const SCREEN_RECT& r, double scale) {
  // The size is the difference of two rounded edges, not a rounded size. At scale 1.5, x 1 with
  // width 1 covers 2 to 3, and its neighbour at x 2 covers 3 to 5; rounding the widths themselves
  // would give 2 for both and make them overlap.
  int32_t left = picture_edge(r.x, scale), top = picture_edge(r.y, scale);
  return {left, top, picture_edge(r.x + r.width, scale) - left, picture_edge(r.y + r.height, scale) - top};
}

}  // namespace

void PANEL_RENDERER::draw_scale_set(double scale) {
  // Checked before it is stored, so a scale the check throws on leaves the old one in place. The
  // next draw notices the change against scale_drawn_.
  panel_scale_check(scale);
  scale_ = scale;
}

// The width depends on x as well, since both edges are rounded. A thin gauge can round to nothing,
// as x 4 with width 1 at scale 0.25 gives 1 - 1, and then gets one pixel.
int32_t PANEL_RENDERER::layer_width(const GAUGE_INSTANCE& gauge, int32_t x) const {
  return std::max(1, picture_edge(x + gauge.width, scale_) - picture_edge(x, scale_));
}

int32_t PANEL_RENDERER::layer_height(const GAUGE_INSTANCE& gauge, int32_t y) const {
  return std::max(1, picture_edge(y + gauge.height, scale_) - picture_edge(y, scale_));
}

// Compares the layer's record of its last drawing with the gauge as it is now, cheap checks first
// and pixels last. The place counts too: at a scale other than 1 it decides how far the gauge sits
// from the layer's first whole pixel.
bool PANEL_RENDERER::layer_current(const LAYER& layer, const GAUGE_INSTANCE& gauge, PANEL_LIGHT light, int32_t x,
                                   int32_t y) const {
  if (layer.gauge != &gauge || !layer.surface || layer.light != light) return false;
  if (layer.x != x || layer.y != y || cairo_image_surface_get_width(layer.surface) != layer_width(gauge, x) ||
      cairo_image_surface_get_height(layer.surface) != layer_height(gauge, y))
    return false;
  if (layer.drawn.size() != gauge.states.size()) return false;
  for (size_t i = 0; i < gauge.states.size(); ++i)
    if (!element_state_same(layer.drawn[i], gauge.states[i])) return false;
  for (size_t i = 0; i < gauge.surfaces.size(); ++i) {
    const GAUGE_SURFACE* surface = gauge.surfaces[i].get();
    if (!surface) continue;
    size_t count = static_cast<size_t>(surface->width()) * surface->height();
    const std::vector<uint32_t>& copy = layer.surfaces[i];
    if (copy.size() != count || !memory_same(copy.data(), surface->pixels(), count * 4))
      return false;
  }
  return true;
}

void PANEL_RENDERER::layer_draw(LAYER& layer, size_t index, const GAUGE_INSTANCE& gauge, PANEL_LIGHT light,
                                int32_t x, int32_t y) {
  int32_t width = layer_width(gauge, x), height = layer_height(gauge, y);
  if (layer.gauge != &gauge || !layer.surface || cairo_image_surface_get_width(layer.surface) != width ||
      cairo_image_surface_get_height(layer.surface) != height) {
    if (layer.surface) cairo_surface_destroy(layer.surface);
    layer.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  }
  layer.gauge = &gauge;
  layer.light = light;
  layer.x = x;
  layer.y = y;
  cairo_t* cr = cairo_create(layer.surface);
  // A reused surface still holds the last drawing, which would show through the gauge's
  // transparent parts.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  if (scale_ != 1) {
    // The layer starts on a whole pixel; the gauge, where its place falls.
    cairo_translate(cr, x * scale_ - picture_edge(x, scale_), y * scale_ - picture_edge(y, scale_));
    cairo_scale(cr, scale_, scale_);
  }
  // cairo applies the last transform set to the coordinates first: the gauge's own adjustment,
  // then the draw scale, then the shift by a fraction of a pixel. With x 3 at scale 1.5 that shift
  // is 4.5 - 5 = -0.5.
  cairo_scale(cr, gauge.x_adjust, gauge.y_adjust);
  gauge_paint(cr, gauge, {bitmaps(index), fonts_, light});
  cairo_destroy(cr);
  layer.drawn = gauge.states;
  layer.surfaces.resize(gauge.surfaces.size());
  for (size_t i = 0; i < gauge.surfaces.size(); ++i) {
    const GAUGE_SURFACE* surface = gauge.surfaces[i].get();
    if (surface)
      layer.surfaces[i].assign(surface->pixels(),
                               surface->pixels() + static_cast<size_t>(surface->width()) * surface->height());
  }
  ++stats_.layers_drawn;
}

namespace {

// The panel itself is lit as its faces are.
void window_background(cairo_t* cr, const PANEL_WINDOW& window, PANEL_LIGHT light) {
  if (!window.background) return;
  uint32_t c = panel_light_apply(light, *window.background);
  cairo_set_source_rgb(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
  cairo_paint(cr);
}

}  // namespace

void PANEL_RENDERER::screen_compose(const PANEL_HOST& host, PANEL_LIGHT light, const SCREEN_DAMAGE& damage) {
  cairo_t* cr = cairo_create(screen_);
  // Whole pixels only, so each pixel inside comes out as a composition of
  // the whole screen gives it.
  for (const SCREEN_RECT& r : damage.rects) cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  // Overlapping rectangles clip to their union, as they all run the same way round under cairo's
  // default winding rule. Pixels outside keep what the draw before composed.
  cairo_clip(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  for (const PANEL_WINDOW& window : host.windows()) {
    SCREEN_RECT placed = picture_rect({window.x, window.y, window.width, window.height}, scale_);
    if (!window.visible || !damage.touches(placed)) continue;
    cairo_save(cr);
    cairo_rectangle(cr, placed.x, placed.y, placed.width, placed.height);
    cairo_clip(cr);
    // A window covers what lies below it, see-through ones included.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    window_background(cr, window, light);
    for (size_t index : window.gauges) {
      const GAUGE_INSTANCE& gauge = *host.gauges()[index];
      if (caching_) {
        if (!damage.touches(picture_rect(layers_[index].shown, scale_))) continue;
        // The same rounded corner the layer was drawn for, so its pixels are copied one to one
        // without resampling.
        cairo_set_source_surface(cr, layers_[index].surface, picture_edge(window.x + gauge.x, scale_),
                                 picture_edge(window.y + gauge.y, scale_));
        cairo_paint(cr);
      } else {
        cairo_save(cr);
        cairo_scale(cr, scale_, scale_);
        cairo_translate(cr, window.x + gauge.x, window.y + gauge.y);
        cairo_scale(cr, gauge.x_adjust, gauge.y_adjust);
        gauge_paint(cr, gauge, {bitmaps(index), fonts_, light});
        cairo_restore(cr);
      }
    }
    cairo_restore(cr);
  }
  cairo_destroy(cr);
  stats_.composited = true;
}

// Takes a snapshot of the windows and compares it with the one from the draw before. A window that
// differs in visibility alone damages its own rectangle; a change in count, place, background or
// gauge list sets whole. The snapshot is stored even when whole was already true, or the next draw
// would compare against an outdated one.
void PANEL_RENDERER::windows_damage(const PANEL_HOST& host, const SCREEN_RECT& screen, bool& whole) {
  std::vector<WINDOW_SHOWN> now;
  now.reserve(host.windows().size());
  for (const PANEL_WINDOW& w : host.windows())
    now.push_back({{w.x, w.y, w.width, w.height}, w.visible, w.background, w.gauges});
  if (now.size() != windows_.size()) whole = true;
  for (size_t i = 0; i < now.size() && !whole; ++i) {
    if (now[i] == windows_[i]) continue;
    // The old entry with the new visibility: if it now equals the new entry, nothing else changed.
    WINDOW_SHOWN toggled = windows_[i];
    toggled.visible = now[i].visible;
    if (toggled == now[i])
      stats_.damage.add(picture_rect(screen_rect_meet(now[i].rect, screen), scale_));
    else
      whole = true;
  }
  windows_ = std::move(now);
}

cairo_surface_t* PANEL_RENDERER::draw(const PANEL_HOST& host, double night, bool full) {
  host.surfaces_fetch();
  // The damage of this draw is gathered from here on, so the list must start empty.
  stats_ = {};
  PANEL_LIGHT light = panel_light_at(night);
  // Every layer anew at another scale, even one that leaves the sizes as
  // they were.
  if (scale_drawn_ != scale_) {
    bitmaps_.scaled_forget();
    for (size_t g = 0; g < host.gauges().size(); ++g) bitmaps(g).scaled_forget();
    scale_drawn_ = scale_;
    full = true;
  }
  SCREEN_RECT screen = {0, 0, host.screen_width(), host.screen_height()};
  int32_t width = picture_edge(screen.width, scale_), height = picture_edge(screen.height, scale_);
  if (!screen_ || cairo_image_surface_get_width(screen_) != width || cairo_image_surface_get_height(screen_) != height) {
    if (screen_) cairo_surface_destroy(screen_);
    screen_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    full = true;
  }
  if (!caching_) {
    stats_.damage = screen_damage_whole(width, height);
    screen_compose(host, light, stats_.damage);
    bitmaps_.frame_end();
    if (bitmaps_of_)
      for (size_t g = 0; g < host.gauges().size(); ++g) bitmaps(g).frame_end();
    return screen_;
  }
  // Layers are matched to gauges by index, so another gauge count discards them all.
  if (layers_.size() != host.gauges().size()) {
    for (LAYER& layer : layers_)
      if (layer.surface) cairo_surface_destroy(layer.surface);
    layers_.assign(host.gauges().size(), {});
    full = true;
  }
  // whole widens the composing, while full also forces each visible layer to be redrawn. light_ is
  // empty before the first cached draw, so that one composes everything.
  bool whole = full || compose_whole_ || light_ != light;
  windows_damage(host, screen, whole);
  for (const PANEL_WINDOW& window : host.windows()) {
    // Layers of hidden windows are left as they are; layer_current checks them once the window
    // shows again.
    if (!window.visible) continue;
    SCREEN_RECT window_rect = {window.x, window.y, window.width, window.height};
    for (size_t index : window.gauges) {
      const GAUGE_INSTANCE& gauge = *host.gauges()[index];
      LAYER& layer = layers_[index];
      int32_t x = window.x + gauge.x, y = window.y + gauge.y;
      SCREEN_RECT shown = screen_rect_meet({x, y, gauge.width, gauge.height}, window_rect);
      bool drawn = full || !layer_current(layer, gauge, light, x, y);
      if (drawn) layer_draw(layer, index, gauge, light, x, y);
      // Where it was and where it is, should it have moved.
      if (drawn || shown != layer.shown) {
        if (shown != layer.shown) stats_.damage.add(picture_rect(screen_rect_meet(layer.shown, screen), scale_));
        stats_.damage.add(picture_rect(screen_rect_meet(shown, screen), scale_));
      }
      layer.shown = shown;
    }
  }
  if (whole) stats_.damage = screen_damage_whole(width, height);
  // With no damage screen_ is returned as the last draw left it, and stats_.composited stays
  // false.
  if (!stats_.damage.empty()) screen_compose(host, light, stats_.damage);
  light_ = light;
  return screen_;
}

cairo_surface_t* PANEL_RENDERER::gauge_layer(size_t gauge) const {
  if (!caching_ || gauge >= layers_.size()) return nullptr;
  return layers_[gauge].surface;
}

uint32_t picture_alpha(cairo_surface_t* picture, int x, int y) {
  // Pending drawing must reach the pixels before they are read directly. x and y have to lie
  // inside the picture.
  cairo_surface_flush(picture);
  const unsigned char* data = cairo_image_surface_get_data(picture);
  int stride = cairo_image_surface_get_stride(picture);
  uint32_t argb = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride)[x];
  return argb >> 24;
}

uint32_t picture_pixel(cairo_surface_t* picture, int x, int y) {
  cairo_surface_flush(picture);
  const unsigned char* data = cairo_image_surface_get_data(picture);
  int stride = cairo_image_surface_get_stride(picture);
  uint32_t argb = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride)[x];
  uint32_t a = argb >> 24;
  if (a == 0) return 0;
  // Undoes the premultiplying, rounded to nearest: alpha 128 with channel 64 gives (16320 + 64) /
  // 128 = 128. A channel above its alpha is held at 255.
  auto channel = [&](int shift) { return std::min<uint32_t>(255, (((argb >> shift) & 0xFF) * 255 + a / 2) / a); };
  return channel(16) << 16 | channel(8) << 8 | channel(0);
}
