// One gauge as a panel shows it: the module's header, where it sits and at
// what scale, and the host's own per-element state. A module's records are
// shared by every instance of a gauge, so everything an instance owns lives
// here and is written into the records (adjusts, surfaces, text buffers)
// just before the instance's calls: the bind stage.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/core/bitmap_sizes.h"
#include "host/core/element_state.h"
#include "host/core/element_tree.h"
#include "host/core/gauge_surface.h"
#include "host/core/mouse_areas.h"
#include "host/core/needle_calibration.h"
#include "platform/gauge_interface.h"

// A string's text buffer ends in guard bytes the module must leave alone.
constexpr size_t STRING_TEXT_GUARD = 64;
constexpr char STRING_TEXT_GUARD_BYTE = '\x5A';

// The widest and tallest picture the host makes, in screen pixels: a
// panel, a window, a gauge's layer or one of its drawing surfaces. A
// 32-bit picture of 8192 x 8192 is 256 MB; anything larger is a typing
// slip or hostile, and past 32767 the renderer cannot draw it at all.
constexpr int32_t HOST_PICTURE_SIDE_MAX = 8192;

struct GAUGE_PLACEMENT {
  int32_t x = 0, y = 0;  // screen pixels from the window's corner
  int32_t width = 0;     // screen pixels
  int32_t height = 0;    // 0: as the width scales
  bool operator==(const GAUGE_PLACEMENT&) const = default;
};

struct GAUGE_INSTANCE {
  GAUGEHDR* header = nullptr;
  std::string name;
  GAUGE_PLACEMENT place;  // as it was asked for
  ELEMENT_TREE tree;
  MOUSE_AREA_TREE areas;
  // The background: from the gauge's corner to the far edges of its face.
  double design_width = 0, design_height = 0;
  double x_adjust = 1, y_adjust = 1;  // screen pixels per background pixel
  int32_t x = 0, y = 0;               // on its window
  int32_t width = 0, height = 0;      // screen pixels the background covers
  std::vector<NEEDLE_SCALE> scales;                       // per element
  std::vector<std::vector<char>> texts;                   // string buffers and their guards, per element
  std::vector<std::unique_ptr<GAUGE_SURFACE>> surfaces;   // image flag 0x20, per element
  std::vector<ELEMENT_STATE> states;                      // per element
  bool updated = false;   // states hold a frame
  uint64_t revision = 0;  // bumped by every frame that changed a state
};

// Walks the gauge, places it and makes its surfaces. Throws MODULE_ERROR
// for a broken gauge or a bitmap whose size is unknown, and
// HOST_INPUT_ERROR when its layer or a surface would be larger than
// HOST_PICTURE_SIDE_MAX, before anything is allocated.
std::unique_ptr<GAUGE_INSTANCE> gauge_instance_create(GAUGEHDR* header, const GAUGE_PLACEMENT& place,
                                                      const BITMAP_SIZE_LOOKUP& sizes);

// The face: the root element's bitmap (or a string root's box). Throws
// MODULE_ERROR when the gauge has no tree or the bitmap is missing.
BITMAP_SIZE gauge_face_size(const GAUGEHDR& header, const BITMAP_SIZE_LOOKUP& sizes);

// Scale for a gauge shown at its background's own size times `scale`.
GAUGE_PLACEMENT gauge_placement_natural(GAUGEHDR* header, const BITMAP_SIZE_LOOKUP& sizes,
                                        double scale);

// The face's own size taken as design units, at these screen pixels per
// unit across and down.
GAUGE_PLACEMENT gauge_placement_units(GAUGEHDR* header, const BITMAP_SIZE_LOOKUP& sizes, double unit_x,
                                      double unit_y);

// Writes the instance's adjusts, surfaces and buffers into the module's
// records.
void gauge_instance_bind(GAUGE_INSTANCE& gauge);

// Takes them out again, where they are still the instance's.
void gauge_instance_unbind(GAUGE_INSTANCE& gauge);

template <typename ELEMENT>
ELEMENT* gauge_element_as(const GAUGE_INSTANCE& gauge, int index) {
  return reinterpret_cast<ELEMENT*>(gauge.tree.nodes[index].element);
}
