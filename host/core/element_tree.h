// A gauge's element tree flattened into draw order: each element, then the
// members of its next list in order, each followed by its own. The walk
// checks what the host relies on, so a broken module fails here with a
// clear message rather than later with a crash.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "platform/gauge_interface.h"

struct ELEMENT_NODE {
  ELEMENT_HEADER* element = nullptr;
  int parent = -1;  // index of the element whose next list holds it
  int depth = 0;
};

struct ELEMENT_TREE {
  std::vector<ELEMENT_NODE> nodes;
};

// Limits no real gauge comes near; past them the data is taken as broken.
constexpr int ELEMENT_TREE_MAX_NODES = 1024;
constexpr int ELEMENT_TREE_MAX_DEPTH = 64;
constexpr uint32_t ELEMENT_MAX_CALIBRATION_POINTS = 64;
constexpr uint32_t ELEMENT_MAX_ICON_FRAMES = 256;
constexpr uint32_t ELEMENT_MAX_STRING_CHARACTERS = 4096;

// Throws MODULE_ERROR naming the gauge and the element.
ELEMENT_TREE element_tree_walk(const GAUGEHDR& gauge);

const char* element_kind_name(uint32_t kind);

// Every bitmap id an element shows: its own, its mask, its frames.
std::vector<int32_t> element_bitmap_ids(const ELEMENT_HEADER& element);

// Calls f(axis, var) for each token variable the element reads: "value"
// for a needle or icon, "first" to "third" for a string, "x" and "y" (and
// "rotation" for a sprite) for the images that move.
template <typename F>
void element_vars_each(const ELEMENT_HEADER& element, F&& f) {
  switch (element.kind) {
    case ELEMENT_TYPE_NEEDLE: f("value", reinterpret_cast<const ELEMENT_NEEDLE&>(element).source); break;
    case ELEMENT_TYPE_ICON: f("value", reinterpret_cast<const ELEMENT_ICON&>(element).source); break;
    case ELEMENT_TYPE_STRING: {
      const auto& e = reinterpret_cast<const ELEMENT_STRING&>(element);
      f("first", e.source[0]), f("second", e.source[1]), f("third", e.source[2]);
      break;
    }
    case ELEMENT_TYPE_SLIDER: {
      const auto& e = reinterpret_cast<const ELEMENT_SLIDER&>(element);
      f("x", e.source_x), f("y", e.source_y);
      break;
    }
    case ELEMENT_TYPE_MOVING_IMAGE: {
      const auto& e = reinterpret_cast<const ELEMENT_MOVING_IMAGE&>(element);
      f("x", e.source_x), f("y", e.source_y);
      break;
    }
    case ELEMENT_TYPE_SPRITE: {
      const auto& e = reinterpret_cast<const ELEMENT_SPRITE&>(element);
      f("x", e.source_x), f("y", e.source_y), f("rotation", e.source_rotation);
      break;
    }
    default: break;
  }
}

constexpr size_t GAUGE_NAME_MAX = 256;

// The gauge's name for messages, even when the module left it NULL.
std::string gauge_display_name(const GAUGEHDR& gauge);

// What a walk of the gauge's records found wrong, without the gauge's
// name in front, for a report that names the gauge beside it.
std::string gauge_fault_text(const GAUGEHDR& gauge, const std::exception& e);

// The size of an element's record of that kind.
size_t element_record_size(uint32_t kind);
