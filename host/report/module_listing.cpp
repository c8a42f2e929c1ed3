/*
 * Prints a readable listing of a loaded module: a header line, then for each gauge its element
 * tree and its mouse areas. Small helpers build the text of one value, token or axis, and the
 * element text combines them according to the element's kind. An element fault ends the listing
 * with an exception, while a mouse fault is printed and the listing goes on. Everything goes to
 * the stream as it is made, so gauges before a fault have already been printed when the exception
 * comes.
 */
#include "host/report/module_listing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/core/cp1252_text.h"
#include "host/core/element_tree.h"
#include "host/core/failures.h"
#include "host/core/hex_text.h"
#include "host/core/mouse_areas.h"

namespace {

// Six significant digits without trailing zeros: 0.5 stays 0.5 and 0.017453292 becomes 0.0174533.
// The longest such text fits the buffer with room to spare.
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

std::string token_text(const MODULE_VAR& var) {
  return var.token ? "token " + std::to_string(var.token) : "no token";
}

// Token 74 with a callback and scale 0.5 on axis x gives "x: token 74, callback, scale 0.5".
std::string axis_text(const char* axis, const MODULE_VAR& var, bool callback, double scale) {
  std::string text = std::string(axis) + ": " + token_text(var);
  if (callback) text += ", callback";
  return text + ", scale " + number(scale);
}

// The common header comes first, and its `kind` decides which larger record the reference is cast
// to, so a wrong kind would read foreign memory. A kind without a case gets only the common parts:
// name, bitmap, position, flags and failures.
std::string element_text(const ELEMENT_HEADER& element) {
  std::string text = element_kind_name(element.kind);
  if (element.kind != ELEMENT_TYPE_STRING) text += " " + std::to_string(element.bitmap_id);
  text += " at (" + std::to_string(element.position.x) + ", " + std::to_string(element.position.y) + ")";
  switch (element.kind) {
    case ELEMENT_TYPE_NEEDLE: {
      const auto& e = reinterpret_cast<const ELEMENT_NEEDLE&>(element);
      text += ", pivot in bitmap (" + std::to_string(element.offset.x) + ", " +
              std::to_string(element.offset.y) + "); " + token_text(e.source);
      if (e.callback) text += ", callback";
      text += ", " + std::to_string(e.calibration_points) + " calibration points";
      if (e.max_degrees_per_tick) text += ", at most " + std::to_string(e.max_degrees_per_tick) + " degrees per tick";
      break;
    }
    case ELEMENT_TYPE_STRING: {
      const auto& e = reinterpret_cast<const ELEMENT_STRING&>(element);
      // The name may fill its field with no terminating zero, so the length is bounded by the
      // field's size.
      std::string face(e.font_face, strnlen(e.font_face, sizeof e.font_face));
      text += ", box " + std::to_string(e.box_width) + " x " + std::to_string(e.box_height) + "; " +
              token_text(e.source[0]) + ", " + token_text(e.source[1]) + ", " + token_text(e.source[2]) +
              "; \"" + face + "\" " + std::to_string(e.font_weight) + ", " +
              std::to_string(e.characters) + " characters, draw-text flags " + hex_text(e.draw_text_flags);
      if (e.callback) text += ", callback";
      break;
    }
    case ELEMENT_TYPE_SLIDER: {
      const auto& e = reinterpret_cast<const ELEMENT_SLIDER&>(element);
      text += "; " + axis_text("x", e.source_x, e.callback_x, e.scale_x) + "; " +
              axis_text("y", e.source_y, e.callback_y, e.scale_y);
      break;
    }
    case ELEMENT_TYPE_ICON: {
      const auto& e = reinterpret_cast<const ELEMENT_ICON&>(element);
      text += "; " + token_text(e.source) + (e.callback ? ", callback" : "") + ", " +
              std::to_string(e.frames) + " frames, switch type " + std::to_string(e.switch_type);
      break;
    }
    case ELEMENT_TYPE_MOVING_IMAGE: {
      const auto& e = reinterpret_cast<const ELEMENT_MOVING_IMAGE&>(element);
      // The mask has no field of its own in this text: it is taken as the bitmap id after the
      // image's, so image 20 is listed with mask 21.
      text += ", mask " + std::to_string(element.bitmap_id + 1) + "; x: " + token_text(e.source_x) +
              (e.callback_x ? ", callback" : "") + ", " + number(e.min_x) + " to " + number(e.max_x) +
              "; y: " + token_text(e.source_y) + (e.callback_y ? ", callback" : "") + ", " +
              number(e.min_y) + " to " + number(e.max_y);
      break;
    }
    case ELEMENT_TYPE_SPRITE: {
      const auto& e = reinterpret_cast<const ELEMENT_SPRITE&>(element);
      text += ", mask " + std::to_string(element.bitmap_id + 1) + ", texture centre at (" +
              std::to_string(element.offset.x) + ", " + std::to_string(element.offset.y) +
              "), texture scale " + number(e.texture_scale_x) + " x " + number(e.texture_scale_y) + "; " +
              axis_text("x", e.source_x, e.callback_x, e.scale_x) + "; " +
              axis_text("y", e.source_y, e.callback_y, e.scale_y) + "; " +
              axis_text("rotation", e.source_rotation, e.callback_rotation, e.scale_rotation);
      break;
    }
  }
  text += "; flags " + hex_text(element.image_flags);
  if (element.failures) {
    text += "; failures";
    // A key of 0 ends the list, and the maximum bounds one that has no such end.
    for (int i = 0; i < FAILURE_LIST_MAX_ENTRIES && element.failures[i].key; ++i)
      text += std::string(i ? "," : "") + " key " + std::to_string(element.failures[i].key) + " " +
              failure_action_name(element.failures[i].action);
  }
  return text;
}

// Walks a flat list in which parent and end-parent entries nest the others. The end entry is
// printed too and stops the walk; a null list prints nothing, and a list without an end stops at
// the maximum.
void report_mouse_areas(std::ostream& out, const MOUSERECT* list) {
  int depth = 0;
  for (int entry = 0; list && entry < MOUSE_LIST_MAX_ENTRIES; ++entry) {
    const MOUSERECT& r = list[entry];
    // Lowered before printing, and raised after a parent is printed, so both ends of a group line
    // up: parent at 4 spaces, its child at 6, its end at 4 again.
    if (r.type == MOUSE_RECT_END_PARENT) --depth;
    // An end without a parent takes the depth below 0. A negative count would turn into a huge
    // string length, hence the lower bound.
    out << "    " << std::string(2 * std::max(depth, 0), ' ') << mouse_area_type_name(r.type);
    if (r.type == MOUSE_RECT_PARENT || r.type == MOUSE_RECT_CHILD)
      out << " (" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
    if (r.type == MOUSE_RECT_CHILD) out << " cursor " << mouse_cursor_name(r.cursor) << ", flags " << hex_text(r.mouse_flags);
    if (r.help_id) out << ", help id " << hex_text(r.help_id);
    // Limited to child entries because a user entry uses the same field for its number of
    // arguments, printed below.
    if (r.type == MOUSE_RECT_CHILD && r.event_id) out << ", event " << hex_text(r.event_id);
    if (r.type == MOUSE_RECT_CHILD && r.action.function) out << ", mouse function";
    if (r.type == MOUSE_RECT_USER) {
      // Here the action holds text instead of a function. At most 4096 bytes are read in case no
      // zero ends it, and null is shown as an empty string.
      const char* text = r.action.tooltip_text;
      out << " with " << r.event_id << " arguments: \""
          << text_cp1252_to_utf8(text ? std::string(text, strnlen(text, 4096)) : "") << "\"";
    }
    out << "\n";
    if (r.type == MOUSE_RECT_PARENT) ++depth;
    if (r.type == MOUSE_RECT_EOL) return;
  }
}

}  // namespace

void report_module(std::ostream& out, const MODULE_RECORDS& module, const std::string& build) {
  size_t count = module.gauges.size();
  out << module.path << ": " << build << " build, module id " << hex_text(module.module_id) << ", link version "
      << hex_text(module.version) << ", " << count << " gauges\n";
  for (size_t g = 0; g < count; ++g) {
    const GAUGEHDR& gauge = *module.gauges[g];
    // The fault lists may be shorter than the gauge list, so the index is checked first; an empty
    // string means no fault. This comes before the gauge's own heading and before its elements are
    // walked.
    if (g < module.element_faults.size() && !module.element_faults[g].empty())
      throw MODULE_ERROR(module.path + ": " + module.element_faults[g]);
    out << "\ngauge " << g << " " << gauge_display_name(gauge) << ": header version " << gauge.version
        << ", default width " << gauge.default_width << (gauge.callback ? ", gauge callback" : "") << "\n";
    out << "  elements:\n";
    // The number in brackets is the element's place in the order of the walk, and the indent of
    // two spaces per level shows its depth in the tree.
    ELEMENT_TREE tree = element_tree_walk(gauge);
    for (size_t i = 0; i < tree.nodes.size(); ++i)
      out << "    " << std::string(2 * tree.nodes[i].depth, ' ') << "[" << i << "] "
          << element_text(*tree.nodes[i].element) << "\n";
    out << "  mouse areas:\n";
    // The fault is printed above the areas, and the list is still walked after it.
    if (g < module.mouse_faults.size() && !module.mouse_faults[g].empty())
      out << "    " << module.mouse_faults[g] << "\n";
    report_mouse_areas(out, gauge.mouse_rects);
  }
}
