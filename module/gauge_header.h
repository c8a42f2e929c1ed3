// The gauge header every gauge of this module fills: what differs between
// gauges is named, the rest (the header version and the seven shared
// routines) is the same in all of them.
#pragma once

#include <cstdint>

#include "module/gauge_routines.h"
#include "platform/gauge_interface.h"

// What differs between gauge headers; the rest is the same in all of them.
struct GAUGE_FIELDS {
  const char* name;
  uint32_t default_width;
  ELEMENT_HEADER** elements;
  const MOUSERECT* mouse_rects;
  GAUGE_CALLBACK callback;
};

constexpr GAUGEHDR gauge_header(GAUGE_FIELDS fields) {
  return {.version = GAUGE_HEADER_VERSION,
          .name = fields.name,
          .elements = fields.elements,
          .query = gauge_query,
          .install = gauge_install,
          .initialize = gauge_initialize,
          .update = gauge_update,
          .generate = gauge_generate,
          .draw = gauge_draw,
          .kill = gauge_kill,
          .default_width = fields.default_width,
          .default_height = 0,
          .mouse_rects = fields.mouse_rects,
          .callback = fields.callback};
}
