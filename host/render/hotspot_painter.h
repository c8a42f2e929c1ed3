// Draws the mouse areas of every gauge on the visible windows over a
// picture of the panel, as a gauge builder wants to see them: each child
// box outlined and tinted by its cursor and labelled with the cursor and
// the help id it shows; each parent box dashed, with its help id; a
// parent with a tooltip marked so. Later windows and gauges lie on top, as
// presses find them; where a later window covers one, its areas are not
// drawn, since no press reaches them there.
#pragma once

#include <cairo.h>

#include "host/core/panel_host.h"
#include "host/render/text_painter.h"

void hotspots_paint(cairo_t* cr, const PANEL_HOST& host, FONT_LIBRARY& fonts);

// The picture with the mouse areas over it, drawn into `copy` (made, or
// made again, at the picture's size), so the picture stays as the renderer
// keeps it for its next frame. Returns `copy`; the caller destroys it.
cairo_surface_t* hotspots_over_copy(cairo_surface_t* picture, cairo_surface_t*& copy, const PANEL_HOST& host,
                                    FONT_LIBRARY& fonts);
