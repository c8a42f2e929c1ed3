// Mouse-area lists built by hand: nesting, whole-area boxes, which area a
// point hits, and lists the host refuses.
#include <gtest/gtest.h>

#include <vector>

#include "host/core/module_library.h"
#include "host/core/mouse_areas.h"

namespace {

// Members left out of the braces are zero, so this entry has no event and no mouse flags. A help
// id of 0 stands for none.
MOUSERECT parent(int x, int y, int w, int h, uint32_t help = 0) {
  return {.type = MOUSE_RECT_PARENT, .x = x, .y = y, .width = w, .height = h, .cursor = -1, .help_id = help};
}
// The box is given relative to the enclosing parent. Each child made here answers to a single left
// click.
MOUSERECT child(int x, int y, int w, int h, int32_t cursor, uint32_t event = 0, uint32_t help = 0) {
  return {.type = MOUSE_RECT_CHILD, .x = x, .y = y, .width = w, .height = h, .cursor = cursor,
          .help_id = help, .mouse_flags = MOUSE_LEFTSINGLE, .event_id = event};
}
MOUSERECT tooltip() { return {.type = MOUSE_RECT_USER, .cursor = -1}; }
const MOUSERECT END_PARENT = {.type = MOUSE_RECT_END_PARENT, .cursor = -1};
const MOUSERECT END = {.type = MOUSE_RECT_EOL, .cursor = -1};

// A gauge 200 x 100: the whole, a knob parent at (100, 50) with two halves,
// a dial child, and a tooltip on the whole.
const std::vector<MOUSERECT> list = {
    parent(0, 0, 0, 0, 0xA1),
    tooltip(),
    child(0, 0, 100, 40, CURSOR_HAND, 0x1),
    parent(100, 50, 40, 40, 0xA2),
    child(0, 0, 20, 40, CURSOR_DOWNARROW, 0x2),
    child(20, 0, 20, 40, CURSOR_UPARROW, 0x3, 0xC3),
    END_PARENT,
    END_PARENT,
    END,
};

TEST(MOUSE_AREAS, ChildrenAreRelativeToTheirParents) {
  // Only a pointer is passed, so the end entry is what tells the builder where the list stops.
  MOUSE_AREA_TREE tree = mouse_area_tree_build(list.data(), "test", 200, 100);
  // Nine entries give six areas: the two parent ends and the list's end add none. Up to the first
  // parent end, an area's index equals its entry's index, which the checks below rely on.
  ASSERT_EQ(tree.areas.size(), 6u);
  EXPECT_DOUBLE_EQ(tree.areas[0].width, 200) << "a zero box covers what encloses it";
  // The knob parent is at (100, 50) and the child at (20, 0) within it, giving (120, 50) on the
  // gauge.
  EXPECT_DOUBLE_EQ(tree.areas[5].x, 120);
  EXPECT_DOUBLE_EQ(tree.areas[5].y, 50);
  EXPECT_EQ(tree.areas[5].parent, 3);
}

// A box holds its left and top edges but not its right and bottom ones: the knob spans x from 100
// up to 140, so 139.9 hits its right half and 140 falls through to the whole gauge. Where the area
// hit has no help id, the nearest enclosing one supplies it.
TEST(MOUSE_AREAS, HitTest) {
  MOUSE_AREA_TREE tree = mouse_area_tree_build(list.data(), "test", 200, 100);
  struct CASE {
    double x, y;
    int innermost;
    bool child;
    int32_t cursor;
    uint32_t help;
  } cases[] = {
      {10, 10, 2, true, CURSOR_HAND, 0xA1},       // the dial: help from the whole
      {105, 60, 4, true, CURSOR_DOWNARROW, 0xA2},  // left half: help from the knob
      {139.9, 89.9, 5, true, CURSOR_UPARROW, 0xC3},  // right half has its own
      {140, 60, 0, false, CURSOR_NONE, 0xA1},      // just right of the knob
      {150, 20, 0, false, CURSOR_NONE, 0xA1},
      {200, 20, -1, false, CURSOR_NONE, 0},        // off the gauge
  };
  for (const CASE& c : cases) {
    MOUSE_HIT hit = mouse_hit_test(tree, c.x, c.y);
    EXPECT_EQ(hit.innermost, c.innermost) << c.x << ", " << c.y;
    // Checks only whether a child was hit; which one it was follows from the innermost index.
    EXPECT_EQ(hit.child >= 0, c.child) << c.x << ", " << c.y;
    EXPECT_EQ(hit.cursor, c.cursor) << c.x << ", " << c.y;
    EXPECT_EQ(hit.help_id, c.help) << c.x << ", " << c.y;
    // The tooltip entry belongs to the whole gauge, so each point on the gauge finds area 1, even
    // inside the knob.
    EXPECT_EQ(hit.tooltip, c.innermost >= 0 ? 1 : -1) << c.x << ", " << c.y;
  }
}

TEST(MOUSE_AREAS, DeeperChildWinsOverlapsAndTheFirstOfEquals) {
  std::vector<MOUSERECT> overlapping = {
      parent(0, 0, 0, 0),  child(0, 0, 50, 50, 1, 0x10), child(0, 0, 50, 50, 2, 0x11),
      parent(10, 10, 20, 20), child(0, 0, 5, 5, 5, 0x12), END_PARENT, END_PARENT, END};
  MOUSE_AREA_TREE tree = mouse_area_tree_build(overlapping.data(), "test", 100, 100);
  // At (12, 12) three children overlap. The one inside the nested parent covers 10 to 15 and wins
  // by depth, although it is listed last.
  EXPECT_EQ(tree.areas[mouse_hit_test(tree, 12, 12).child].rect->event_id, 0x12u);
  // The nested parent ends at 30, so only the two equal boxes are left at (40, 40), and the one
  // listed first wins.
  EXPECT_EQ(tree.areas[mouse_hit_test(tree, 40, 40).child].rect->event_id, 0x10u);
}

TEST(MOUSE_AREAS, BrokenListsAreRefused) {
  std::vector<MOUSERECT> unclosed = {parent(0, 0, 0, 0), END};
  std::vector<MOUSERECT> stray = {parent(0, 0, 0, 0), END_PARENT, END_PARENT, END};
  std::vector<MOUSERECT> unknown = {parent(0, 0, 0, 0), {.type = 9}, END_PARENT, END};
  // One entry more than the limit and no end entry. The builder has to give up at the limit, or it
  // would read past the vector.
  std::vector<MOUSERECT> endless(MOUSE_LIST_MAX_ENTRIES + 1, child(0, 0, 1, 1, 1));
  struct CASE {
    // A reference, so the vectors above must outlive the table.
    const std::vector<MOUSERECT>& list;
    const char* message;
  } cases[] = {{unclosed, "entry 0 opens a parent that is never closed"},
               {stray, "entry 2 closes a parent that was never opened"},
               {unknown, "entry 1 has unknown type 9"},
               {endless, "has no end entry"}};
  for (const CASE& c : cases) {
    try {
      // The name is passed with its quotes already on, and the message is expected to carry it
      // unchanged after the word "gauge".
      mouse_area_tree_build(c.list.data(), "\"G\"", 10, 10);
      ADD_FAILURE() << c.message;
    } catch (const MODULE_ERROR& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("gauge \"G\""), std::string::npos) << e.what();
    }
  }
}

}  // namespace
