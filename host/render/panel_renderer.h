// Draws a host's panel as its last frame left it: each visible window's
// background, then its gauges. Every gauge keeps its own layer, drawn anew
// only when one of its element states, its drawing surfaces or the
// lighting changed; a frame in which nothing changed costs a comparison.
// The screen is composed anew only where something changed: the layers
// drawn anew and the windows shown or hidden. Its pixels are those a
// composition of the whole screen gives.
//
// The picture may be drawn at a scale of its own over the host's layout:
// the windows and gauges keep the places and sizes the host gave them
// (and the module the surfaces it draws on), and only the renderer's
// pixels grow or shrink, so the live view redraws a resized page without
// starting the module again.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "host/core/panel_host.h"
#include "host/render/bitmap_library.h"
#include "host/render/panel_lighting.h"
#include "host/render/screen_damage.h"
#include "host/render/text_painter.h"

struct PANEL_DRAW_STATS {
  int layers_drawn = 0;
  bool composited = false;
  // Where this draw composed the screen anew, in the picture's pixels, on
  // the screen the draw before left: all of it after a full draw, on a new
  // screen size or draw scale and under new lighting; nothing when nothing
  // changed.
  SCREEN_DAMAGE damage;
};

class PANEL_RENDERER {
 public:
  // `caching` off draws every gauge straight onto the picture every time.
  PANEL_RENDERER(BITMAP_LIBRARY& bitmaps, FONT_LIBRARY& fonts, bool caching = true);
  ~PANEL_RENDERER();
  PANEL_RENDERER(const PANEL_RENDERER&) = delete;
  PANEL_RENDERER& operator=(const PANEL_RENDERER&) = delete;

  // For a panel of several modules: the library each gauge (an index into
  // the host's gauges()) draws from. Unset, every gauge draws from the one
  // given.
  using BITMAPS_OF = std::function<BITMAP_LIBRARY&(size_t gauge)>;
  void bitmaps_per_gauge(BITMAPS_OF bitmaps_of) { bitmaps_of_ = std::move(bitmaps_of); }

  // Loads every bitmap the host's gauges can show, so a missing or
  // malformed one fails before anything is drawn (MODULE_ERROR).
  void bitmaps_check(const PANEL_HOST& host);

  // The picture, ARGB premultiplied, the size of the host's screen; valid
  // until the next draw. `night` runs from 0 (day) to 1 (dark, the panel
  // lit by its lamps alone: panel_light_at); `full` redraws every layer.
  cairo_surface_t* draw(const PANEL_HOST& host, double night = 0, bool full = false);

  const PANEL_DRAW_STATS& stats() const { return stats_; }

  // Composes the whole screen at every draw, as a measure of what
  // composing only where it changed saves.
  void compose_whole(bool whole) { compose_whole_ = whole; }

  // Picture pixels per screen pixel of the host's layout, from the next
  // draw on; 1 until set. Checked as the scale of a layout is. The
  // bitmaps' forms made for the scale before are let go.
  void draw_scale_set(double scale);
  double draw_scale() const { return scale_; }

  // One gauge's own layer as the last draw left it, the size of the gauge
  // on screen; NULL for a gauge not drawn (on a hidden window, or with
  // caching off). Valid until the next draw.
  cairo_surface_t* gauge_layer(size_t gauge) const;

 private:
  struct LAYER {
    const GAUGE_INSTANCE* gauge = nullptr;
    cairo_surface_t* surface = nullptr;
    std::vector<ELEMENT_STATE> drawn;
    std::vector<std::vector<uint32_t>> surfaces;  // copies of what the drawing surfaces held
    std::optional<PANEL_LIGHT> light;
    int32_t x = 0, y = 0;  // the gauge's place on the screen when drawn
    SCREEN_RECT shown;  // where the screen shows it, within its window
  };
  // A window as the screen was last composed with it.
  struct WINDOW_SHOWN {
    SCREEN_RECT rect;
    bool visible = false;
    std::optional<uint32_t> background;
    std::vector<size_t> gauges;
    bool operator==(const WINDOW_SHOWN&) const = default;
  };
  // A gauge's layer covers the picture's pixels from the edges of its
  // place on the screen, (x, y) and its size.
  int32_t layer_width(const GAUGE_INSTANCE& gauge, int32_t x) const;
  int32_t layer_height(const GAUGE_INSTANCE& gauge, int32_t y) const;
  bool layer_current(const LAYER& layer, const GAUGE_INSTANCE& gauge, PANEL_LIGHT light, int32_t x, int32_t y) const;
  void layer_draw(LAYER& layer, size_t index, const GAUGE_INSTANCE& gauge, PANEL_LIGHT light, int32_t x, int32_t y);
  BITMAP_LIBRARY& bitmaps(size_t gauge) { return bitmaps_of_ ? bitmaps_of_(gauge) : bitmaps_; }
  // The windows' part of the damage: the whole screen when the set of
  // windows or their places changed, else those shown or hidden.
  void windows_damage(const PANEL_HOST& host, const SCREEN_RECT& screen, bool& whole);
  void screen_compose(const PANEL_HOST& host, PANEL_LIGHT light, const SCREEN_DAMAGE& damage);

  BITMAP_LIBRARY& bitmaps_;
  BITMAPS_OF bitmaps_of_;
  FONT_LIBRARY& fonts_;
  bool caching_;
  bool compose_whole_ = false;
  std::vector<LAYER> layers_;
  cairo_surface_t* screen_ = nullptr;
  std::vector<WINDOW_SHOWN> windows_;
  std::optional<PANEL_LIGHT> light_;
  PANEL_DRAW_STATS stats_;
  double scale_ = 1, scale_drawn_ = 1;
};

// Where an edge at screen pixel `at` of a layout lands in a picture drawn
// `scale` times its size: on the nearest whole pixel, so rectangles that
// meet on the screen meet in the picture, without a seam or an overlap.
int32_t picture_edge(int32_t at, double scale);

// The picture's pixel as 0x00RRGGBB, taken from premultiplied ARGB.
uint32_t picture_pixel(cairo_surface_t* picture, int x, int y);
uint32_t picture_alpha(cairo_surface_t* picture, int x, int y);
