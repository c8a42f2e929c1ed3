// Draws the mouse areas of every gauge on the visible windows over a
// picture of the panel, as a gauge builder wants to see them: each child
// box outlined and tinted by its cursor and labelled with the cursor and
// the help id it shows; each parent box dashed, with its help id; a
// parent with a tooltip marked so. Later windows and gauges lie on top, as
// presses find them; where a later window covers one, its areas are not
// drawn, since no press reaches them there.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "host/core/panel_host.h"
#include "host/render/screen_damage.h"
#include "host/render/text_painter.h"

// `scale`: the picture's pixels per screen pixel (PANEL_RENDERER's draw
// scale); outlines and labels grow with it.
void hotspots_paint(cairo_t* cr, const PANEL_HOST& host, FONT_LIBRARY& fonts, double scale = 1);

// The picture with the mouse areas over it, drawn into `copy` (made, or
// made again, at the picture's size), so the picture stays as the renderer
// keeps it for its next frame. Returns `copy`; the caller destroys it.
cairo_surface_t* hotspots_over_copy(cairo_surface_t* picture, cairo_surface_t*& copy, const PANEL_HOST& host,
                                    FONT_LIBRARY& fonts, double scale = 1);

// The same, kept from one picture to the next for a flight: the areas are
// drawn once for the windows shown, and only where the picture changed is
// it copied with them over it.
class HOTSPOT_OVERLAY {
 public:
  HOTSPOT_OVERLAY() = default;
  ~HOTSPOT_OVERLAY();
  HOTSPOT_OVERLAY(const HOTSPOT_OVERLAY&) = delete;
  HOTSPOT_OVERLAY& operator=(const HOTSPOT_OVERLAY&) = delete;

  // `damage` is where `picture` changed since the one before; it comes
  // back as where the overlay did. Valid until the next call.
  cairo_surface_t* over(cairo_surface_t* picture, SCREEN_DAMAGE& damage, const PANEL_HOST& host, FONT_LIBRARY& fonts,
                        double scale = 1);
  // The next picture is drawn over whole: for a caller that skipped some.
  void reset() { layout_ = UINT64_MAX; }

 private:
  void layers_clear();

  cairo_surface_t* copy_ = nullptr;
  std::vector<cairo_surface_t*> layers_;  // each shown window's areas
  uint64_t layout_ = UINT64_MAX;
  double scale_ = 1;  // the scale the layers were drawn at
};
