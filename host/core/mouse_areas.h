// A gauge's mouse-area list as boxes in the gauge's background pixels, and
// the hit test of a press. A parent's box is relative to its enclosing
// parent (the outermost encloses the whole gauge), a child's to its parent;
// a box of zero width and height covers all of what encloses it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gauge_interface.h"

struct MOUSE_AREA {
  const MOUSERECT* rect = nullptr;
  int entry = 0;    // index in the module's list
  int parent = -1;  // enclosing parent area, -1 for the gauge itself
  int depth = 0;
  double x = 0, y = 0, width = 0, height = 0;  // background pixels from the gauge's corner
};

struct MOUSE_AREA_TREE {
  std::vector<MOUSE_AREA> areas;  // parents, children and tooltips, in list order
};

// Past this many entries a list is taken to have no end.
constexpr int MOUSE_LIST_MAX_ENTRIES = 4096;
// A tooltip's text is read up to its NUL or this many bytes.
constexpr size_t MOUSE_TOOLTIP_TEXT_MAX = 4096;
// The Windows message formatter numbers its inserts up to 99.
constexpr uint32_t TOOLTIP_MAX_ARGUMENTS = 99;

// Throws MODULE_ERROR naming the gauge and the entry.
MOUSE_AREA_TREE mouse_area_tree_build(const MOUSERECT* list, const std::string& gauge,
                                      double gauge_width, double gauge_height);

struct MOUSE_HIT {
  int child = -1;      // the innermost child under the point
  int innermost = -1;  // the innermost area under the point, child or parent
  int32_t cursor = CURSOR_NONE;
  uint32_t help_id = 0;  // of the innermost enclosing area that has one
  int tooltip = -1;      // the tooltip entry of the innermost enclosing parent that has one
};

MOUSE_HIT mouse_hit_test(const MOUSE_AREA_TREE& tree, double x, double y);

bool mouse_area_contains(const MOUSE_AREA& area, double x, double y);

const char* mouse_cursor_name(int32_t cursor);
const char* mouse_area_type_name(int32_t type);
