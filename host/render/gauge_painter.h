// Draws one gauge from the value stage's results: each visible element in
// draw order, in the gauge's background pixels. The context's matrix takes
// background pixels to the picture's; the painter never calls the module.
#pragma once

#include <cairo.h>

#include "host/core/gauge_instance.h"
#include "host/render/bitmap_library.h"
#include "host/render/panel_lighting.h"
#include "host/render/text_painter.h"

struct GAUGE_PAINT {
  BITMAP_LIBRARY& bitmaps;
  FONT_LIBRARY& fonts;
  PANEL_LIGHT light = {};  // elements with image flag 0x4 show as by day
};

void gauge_paint(cairo_t* cr, const GAUGE_INSTANCE& gauge, const GAUGE_PAINT& paint);
