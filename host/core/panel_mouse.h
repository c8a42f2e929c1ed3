// The hit-test stage: a press at a screen point finds the topmost visible
// window and gauge under it, then the gauge's innermost mouse area. A child
// either names an event, which the host sends, or a mouse function, which
// the host calls with the click's offset from the child's corner in screen
// pixels; with the repeat flag, a held button repeats every 100 ms.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/core/gauge_host.h"

// A press that unfolds along with the host's own frames, as a scenario
// holds the button: the start finds the area and acts on it; each repeat,
// for a child with the repeat flag, acts again `at_ms` after the start.
// Only the press's own calls and events go into the report.
PRESS_REPORT panel_press_start(GAUGE_HOST& host, int32_t x, int32_t y);
void panel_press_repeat(GAUGE_HOST& host, PRESS_REPORT& press, int32_t at_ms);

// What is under a point, without pressing.
PRESS_REPORT panel_hover(GAUGE_HOST& host, int32_t x, int32_t y);

// Fills a tooltip entry's text from its argument records' callbacks.
std::string mouse_tooltip_text(GAUGE_HOST& host, const GAUGE_INSTANCE& gauge,
                               const MOUSERECT& entry);
