/*
 * Turns a module's flat mouse-area list into boxes in gauge pixels, then finds what lies under a
 * point. The build checks each entry before using it and keeps a stack of open parents, from which
 * every new area takes its origin, depth and parent index. The hit test relies on the resulting
 * order, in which a parent always stands before the areas inside it. Areas point back into the
 * module's list, so a tree must not outlive the module.
 */
#include "host/core/mouse_areas.h"

#include "host/core/module_library.h"
#include "host/core/readable_memory.h"

namespace {

// Being noreturn, it ends the path at each call, so the code after a failed check may rely on that
// check.
[[noreturn]] void mouse_list_fail(const std::string& gauge, int entry, const std::string& what) {
  throw MODULE_ERROR("gauge " + gauge + ": mouse-area entry " + std::to_string(entry) + " " + what);
}

}  // namespace

MOUSE_AREA_TREE mouse_area_tree_build(const MOUSERECT* list, const std::string& gauge,
                                      double gauge_width, double gauge_height) {
  MOUSE_AREA_TREE tree;
  if (!list) return tree;
  // Stands in for a parent around the top-level areas. Its depth of -1 gives them depth 0.
  MOUSE_AREA whole{.parent = -1, .depth = -1, .width = gauge_width, .height = gauge_height};
  std::vector<int> open;  // parents not yet closed
  auto enclosing = [&]() -> const MOUSE_AREA& {
    return open.empty() ? whole : tree.areas[open.back()];
  };
  for (int entry = 0;; ++entry) {
    if (entry >= MOUSE_LIST_MAX_ENTRIES)
      throw MODULE_ERROR("gauge " + gauge + ": the mouse-area list has no end entry");
    if (!record_readable(&list[entry]))
      throw MODULE_ERROR("gauge " + gauge + ": the mouse-area list runs into memory that cannot be read at entry " +
                         std::to_string(entry) + ", with no end entry before it");
    const MOUSERECT& rect = list[entry];
    switch (rect.type) {
      case MOUSE_RECT_EOL:
        // Reports the entry that opened the innermost unclosed parent, not the end entry where the
        // lack shows up.
        if (!open.empty())
          mouse_list_fail(gauge, tree.areas[open.back()].entry, "opens a parent that is never closed");
        return tree;
      case MOUSE_RECT_END_PARENT:
        if (open.empty()) mouse_list_fail(gauge, entry, "closes a parent that was never opened");
        // An end entry only closes its parent and adds no area, so indexes in the tree fall behind
        // entry numbers in the list.
        open.pop_back();
        continue;
      case MOUSE_RECT_PARENT:
      case MOUSE_RECT_CHILD:
      case MOUSE_RECT_USER:
        break;
      default:
        mouse_list_fail(gauge, entry, "has unknown type " + std::to_string(rect.type));
    }
    // For a tooltip, event_id holds the number of arguments. It is bounded before it is used as
    // the record count in the readability check below.
    if (rect.type == MOUSE_RECT_USER && rect.event_id > TOOLTIP_MAX_ARGUMENTS)
      mouse_list_fail(gauge, entry, "is a tooltip with " + std::to_string(rect.event_id) + " arguments");
    if (rect.type == MOUSE_RECT_USER) {
      if (rect.action.tooltip_text && !memory_text(rect.action.tooltip_text, MOUSE_TOOLTIP_TEXT_MAX))
        mouse_list_fail(gauge, entry, "is a tooltip whose text cannot be read");
      if (rect.event_id > 0 && rect.api_data &&
          !record_readable(static_cast<const TOOLTIP_ARG*>(rect.api_data), rect.event_id))
        mouse_list_fail(gauge, entry, "is a tooltip whose arguments reach past readable memory");
    }
    if (rect.width < 0 || rect.height < 0) mouse_list_fail(gauge, entry, "has a negative box");
    // This may refer to an element of tree.areas, and push_back can move those, so it must not be
    // used after the new area is added.
    const MOUSE_AREA& outer = enclosing();
    MOUSE_AREA area{.rect = &rect,
                    .entry = entry,
                    .parent = open.empty() ? -1 : open.back(),
                    .depth = outer.depth + 1};
    // Both sides must be zero to take over the enclosing box. With only one zero the area keeps
    // its own empty box, which contains no point.
    if (rect.width == 0 && rect.height == 0) {
      area.x = outer.x, area.y = outer.y, area.width = outer.width, area.height = outer.height;
    } else {
      // Offsets add up through the parents: a child at 5,5 in a parent at 10,20 lies at 15,25 in
      // the gauge.
      area.x = outer.x + rect.x, area.y = outer.y + rect.y;
      area.width = rect.width, area.height = rect.height;
    }
    tree.areas.push_back(area);
    // Pushed after the area is stored, so the parent is placed in its own enclosing box and only
    // later entries count as inside it.
    if (rect.type == MOUSE_RECT_PARENT) open.push_back(static_cast<int>(tree.areas.size()) - 1);
  }
}

bool mouse_area_contains(const MOUSE_AREA& area, double x, double y) {
  // The left and top edges belong to the box, the right and bottom ones do not, so two boxes side
  // by side never both claim their shared edge.
  return x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
}

// One pass finds the deepest child and the deepest parent under the point; a walk up the parent
// links then gathers what the areas inherit. With nothing hit, the result keeps its defaults.
MOUSE_HIT mouse_hit_test(const MOUSE_AREA_TREE& tree, double x, double y) {
  MOUSE_HIT hit;
  int deepest_parent = -1;
  for (int i = 0; i < static_cast<int>(tree.areas.size()); ++i) {
    const MOUSE_AREA& area = tree.areas[i];
    if (!mouse_area_contains(area, x, y)) continue;
    // The first of equally deep areas wins: earlier entries lie on top.
    if (area.rect->type == MOUSE_RECT_CHILD &&
        (hit.child < 0 || area.depth > tree.areas[hit.child].depth))
      hit.child = i;
    if (area.rect->type == MOUSE_RECT_PARENT &&
        (deepest_parent < 0 || area.depth > tree.areas[deepest_parent].depth))
      deepest_parent = i;
  }
  hit.innermost = hit.child >= 0 ? hit.child : deepest_parent;
  if (hit.innermost < 0) return hit;
  // Only a child sets the cursor; over a bare parent it stays CURSOR_NONE.
  if (hit.child >= 0) hit.cursor = tree.areas[hit.child].rect->cursor;
  // Outward from the innermost area: the first help id, the first tooltip.
  for (int i = hit.innermost; i >= 0; i = tree.areas[i].parent) {
    const MOUSERECT& rect = *tree.areas[i].rect;
    // Zero means no help id, so the search goes on outward until an area supplies one.
    if (hit.help_id == 0) hit.help_id = rect.help_id;
    if (hit.tooltip < 0 && rect.type == MOUSE_RECT_PARENT) {
      // Searching from i + 1 is enough, since areas inside a parent are stored after it. Only a
      // tooltip directly in this parent counts, not one in a nested parent.
      for (int j = i + 1; j < static_cast<int>(tree.areas.size()); ++j)
        if (tree.areas[j].parent == i && tree.areas[j].rect->type == MOUSE_RECT_USER) {
          hit.tooltip = j;
          break;
        }
    }
  }
  return hit;
}

const char* mouse_cursor_name(int32_t cursor) {
  switch (cursor) {
    case CURSOR_NONE: return "none";
    case CURSOR_UPARROW: return "up arrow";
    case CURSOR_DOWNARROW: return "down arrow";
    case CURSOR_HAND: return "hand";
  }
  return "other";
}

const char* mouse_area_type_name(int32_t type) {
  switch (type) {
    case MOUSE_RECT_EOL: return "end of list";
    case MOUSE_RECT_PARENT: return "parent";
    case MOUSE_RECT_CHILD: return "child";
    case MOUSE_RECT_END_PARENT: return "parent end";
    case MOUSE_RECT_USER: return "tooltip";
  }
  return "unknown";
}
