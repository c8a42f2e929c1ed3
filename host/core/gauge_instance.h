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

struct GAUGE_PLACEMENT {
  int32_t x = 0, y = 0;  // screen pixels from the window's corner
  int32_t width = 0;     // screen pixels
  int32_t height = 0;    // 0: as the width scales
};

struct GAUGE_INSTANCE {
  GAUGEHDR* header = nullptr;
  std::string name;
  ELEMENT_TREE tree;
  MOUSE_AREA_TREE areas;
  // The background: from the gauge's corner to the far edges of its face.
  double design_width = 0, design_height = 0;
  double x_adjust = 1, y_adjust = 1;  // screen pixels per background pixel
  int32_t x = 0, y = 0;               // on its window
  int32_t width = 0, height = 0;      // screen pixels the background covers
  std::vector<NEEDLE_SCALE> scales;                       // per element
  std::vector<std::vector<char>> texts;                   // string buffers, per element
  std::vector<std::unique_ptr<GAUGE_SURFACE>> surfaces;   // image flag 0x20, per element
  std::vector<ELEMENT_STATE> states;                      // per element
  bool updated = false;   // states hold a frame
  uint64_t revision = 0;  // bumped by every frame that changed a state
};

// Walks the gauge, places it and makes its surfaces. Throws MODULE_ERROR
// for a broken gauge or a bitmap whose size is unknown.
std::unique_ptr<GAUGE_INSTANCE> gauge_instance_create(GAUGEHDR* header, const GAUGE_PLACEMENT& place,
                                                      const BITMAP_SIZE_LOOKUP& sizes);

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
