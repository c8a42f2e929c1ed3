// The vocabulary every gauge is declared in: small constexpr helpers for what
// is the same in every gauge, so each instrument's source reads like its
// tables.
#pragma once

#include <cstdint>

#include "model/bitmap_catalogue.h"
#include "model/numeric.h"
#include "platform/gauge_interface.h"

constexpr MODULE_VAR token(uint32_t id) { return MODULE_VAR{.token = id}; }
constexpr MODULE_VAR NO_TOKEN = {};

constexpr FAILURE_RECORD FAILURE_END = {};

// The element pointers of a next list, ended by NULL.
template <auto&... elements>
constexpr ELEMENT_HEADER* const next_list[] = {&elements.header..., nullptr};

struct MOUSE_BOX {
  int32_t x, y, width, height;
};

constexpr MOUSE_BOX WHOLE_GAUGE = {0, 0, 0, 0};

constexpr MOUSERECT mouse_parent(MOUSE_BOX box, uint32_t help_id) {
  return {.type = MOUSE_RECT_PARENT,
          .x = box.x,
          .y = box.y,
          .width = box.width,
          .height = box.height,
          .cursor = CURSOR_NONE,
          .help_id = help_id};
}

// A child whose event the host sends itself.
constexpr MOUSERECT mouse_child_event(MOUSE_BOX box, int32_t cursor, uint32_t mouse_flags,
                                      uint32_t event_id) {
  return {.type = MOUSE_RECT_CHILD,
          .x = box.x,
          .y = box.y,
          .width = box.width,
          .height = box.height,
          .cursor = cursor,
          .mouse_flags = mouse_flags,
          .event_id = event_id};
}

// A child whose clicks the host hands to a mouse function of the module.
constexpr MOUSERECT mouse_child_function(MOUSE_BOX box, int32_t cursor, uint32_t mouse_flags,
                                         MOUSE_FUNCTION function) {
  return {.type = MOUSE_RECT_CHILD,
          .x = box.x,
          .y = box.y,
          .width = box.width,
          .height = box.height,
          .cursor = cursor,
          .mouse_flags = mouse_flags,
          .action = {.function = function}};
}

constexpr MOUSERECT MOUSE_END_PARENT = {.type = MOUSE_RECT_END_PARENT, .cursor = CURSOR_NONE};
constexpr MOUSERECT MOUSE_END = {.type = MOUSE_RECT_EOL, .cursor = CURSOR_NONE};
