/*
 * Flattens a gauge's linked element records into a list of nodes, and supplies the names, record
 * sizes and bitmap ids that go with an element's kind. The records lie in the module's memory, so
 * the walk tests that each piece is readable before it looks inside, and bounds counts before it
 * uses them. element_tree_walk starts at the root, walk recurses through the next lists, and check
 * examines each element before it becomes a node. A failure throws, so no partial tree is
 * returned.
 */
#include "host/core/element_tree.h"

#include <cstdint>
#include <set>

#include "host/core/failures.h"
#include "host/core/module_library.h"
#include "host/core/readable_memory.h"

namespace {

// State of a single walk. A node's index is its place in `tree.nodes`, and messages name elements
// by that number.
struct ELEMENT_WALK {
  const GAUGEHDR& gauge;
  ELEMENT_TREE tree;
  std::set<const ELEMENT_HEADER*> seen;

  [[noreturn]] void fail(const std::string& what) const {
    throw MODULE_ERROR("gauge " + gauge_display_name(gauge) + ": " + what);
  }

  // Needs an element whose header is already known to be readable, as walk makes sure.
  void check(const ELEMENT_HEADER& element, int index) const {
    std::string name = "element " + std::to_string(index);
    if (element.kind > ELEMENT_TYPE_SPRITE)
      fail(name + " has unknown kind " + std::to_string(element.kind));
    // The kind decides how long the record is, so it has to be known before the rest of the record
    // can be tested.
    if (!memory_readable(&element, element_record_size(element.kind)))
      fail(name + " (" + element_kind_name(element.kind) + ") reaches past readable memory");
    if (element.failures) {
      int entries = 0;
      for (;; ++entries) {
        // The list ends at key 0. At most 64 entries are looked at, so a list whose first 64 keys
        // are all nonzero is refused.
        if (entries == FAILURE_LIST_MAX_ENTRIES) fail(name + " has a failure list with no end");
        if (!record_readable(&element.failures[entries]))
          fail(name + "'s failure list runs into memory that cannot be read");
        if (element.failures[entries].key == 0) break;
      }
    }
    if (element.kind == ELEMENT_TYPE_NEEDLE) {
      const auto& needle = reinterpret_cast<const ELEMENT_NEEDLE&>(element);
      // The upper limit comes before the table is tested, so a wild count never becomes the length
      // of the range to test.
      if (needle.calibration_points > ELEMENT_MAX_CALIBRATION_POINTS)
        fail(name + " has " + std::to_string(needle.calibration_points) + " calibration points");
      if (needle.calibration_points > 0 && !needle.calibration)
        fail(name + " counts calibration points but has no table");
      if (needle.calibration_points > 0 && !record_readable(needle.calibration, needle.calibration_points))
        fail(name + " counts " + std::to_string(needle.calibration_points) +
             " calibration points, more than its table's readable memory holds");
    }
    if (element.kind == ELEMENT_TYPE_ICON) {
      const auto& icon = reinterpret_cast<const ELEMENT_ICON&>(element);
      if (icon.frames > ELEMENT_MAX_ICON_FRAMES)
        fail(name + " has " + std::to_string(icon.frames) + " frames");
    }
    if (element.kind == ELEMENT_TYPE_STRING) {
      const auto& string = reinterpret_cast<const ELEMENT_STRING&>(element);
      if (string.characters > ELEMENT_MAX_STRING_CHARACTERS)
        fail(name + " shows " + std::to_string(string.characters) + " characters");
      if (string.box_width < 0 || string.box_height < 0) fail(name + " has a negative box");
    }
  }

  void walk(ELEMENT_HEADER* element, int parent, int depth) {
    int index = static_cast<int>(tree.nodes.size());
    // The count first: a list that runs on is too long before its next
    // entry is found unreadable.
    if (index >= ELEMENT_TREE_MAX_NODES)
      fail("more than " + std::to_string(ELEMENT_TREE_MAX_NODES) + " elements");
    if (!record_readable(element))
      fail("element " + std::to_string(index) + " is at an address that cannot be read");
    if (depth > ELEMENT_TREE_MAX_DEPTH)
      fail("elements nested more than " + std::to_string(ELEMENT_TREE_MAX_DEPTH) + " deep");
    // Refuses loops as well as sharing: an element that lists itself is met again as element 1 and
    // stops here, long before the depth limit.
    if (!seen.insert(element).second)
      fail("element " + std::to_string(index) + " appears twice in the tree");
    check(*element, index);
    // Added before its members, so a parent's index is always lower than its children's.
    // element_values_update counts on that when it looks up the parent's action and visibility.
    tree.nodes.push_back({element, parent, depth});
    if (!element->next) return;
    // The list is an array of pointers closed by a null one, and each slot is tested before it is
    // read.
    for (ELEMENT_HEADER* const* next = element->next;; ++next) {
      if (!record_readable(next))
        fail("element " + std::to_string(index) + "'s list of elements has no end in readable memory");
      if (!*next) break;
      // A root holding A and B, with C below A, gives the order root, A, C, B and the parents -1,
      // 0, 1, 0.
      walk(*next, index, depth + 1);
    }
  }
};

}  // namespace

std::string gauge_display_name(const GAUGEHDR& gauge) {
  if (!gauge.name) return "(unnamed)";
  std::optional<std::string> name = memory_text(gauge.name, GAUGE_NAME_MAX);
  return name ? "\"" + *name + "\"" : "(unreadable name)";
}

// Cuts only the exact prefix that ELEMENT_WALK::fail writes; a message with something else in
// front comes back whole.
std::string gauge_fault_text(const GAUGEHDR& gauge, const std::exception& e) {
  std::string text = e.what(), prefix = "gauge " + gauge_display_name(gauge) + ": ";
  return text.starts_with(prefix) ? text.substr(prefix.size()) : text;
}

size_t element_record_size(uint32_t kind) {
  switch (kind) {
    case ELEMENT_TYPE_STATIC_IMAGE: return sizeof(ELEMENT_STATIC_IMAGE);
    case ELEMENT_TYPE_NEEDLE: return sizeof(ELEMENT_NEEDLE);
    case ELEMENT_TYPE_STRING: return sizeof(ELEMENT_STRING);
    case ELEMENT_TYPE_SLIDER: return sizeof(ELEMENT_SLIDER);
    case ELEMENT_TYPE_ICON: return sizeof(ELEMENT_ICON);
    case ELEMENT_TYPE_MOVING_IMAGE: return sizeof(ELEMENT_MOVING_IMAGE);
    case ELEMENT_TYPE_SPRITE: return sizeof(ELEMENT_SPRITE);
  }
  // For an unknown kind only the common header can be counted on.
  return sizeof(ELEMENT_HEADER);
}

ELEMENT_TREE element_tree_walk(const GAUGEHDR& gauge) {
  ELEMENT_WALK walk{gauge, {}, {}};
  // `elements` points to a pointer to the root, so both levels are tested before the root is
  // handed to walk.
  if (!gauge.elements || !record_readable(gauge.elements) || !*gauge.elements)
    walk.fail("it has no element tree");
  walk.walk(*gauge.elements, -1, 0);
  // The tree is a member of a local, which a plain return would copy.
  return std::move(walk.tree);
}

const char* element_kind_name(uint32_t kind) {
  switch (kind) {
    case ELEMENT_TYPE_STATIC_IMAGE: return "static image";
    case ELEMENT_TYPE_NEEDLE: return "needle";
    case ELEMENT_TYPE_STRING: return "string";
    case ELEMENT_TYPE_SLIDER: return "slider";
    case ELEMENT_TYPE_ICON: return "icon";
    case ELEMENT_TYPE_MOVING_IMAGE: return "moving image";
    case ELEMENT_TYPE_SPRITE: return "sprite";
  }
  return "unknown";
}

// Ids run on from the element's own: an icon with bitmap_id 100 and 3 frames gives 100, 101, 102.
// A string gives none. The frame count is taken as it stands; check is what holds it to
// ELEMENT_MAX_ICON_FRAMES.
std::vector<int32_t> element_bitmap_ids(const ELEMENT_HEADER& element) {
  uint32_t count = 0;
  switch (element.kind) {
    case ELEMENT_TYPE_STATIC_IMAGE:
    case ELEMENT_TYPE_NEEDLE:
    case ELEMENT_TYPE_SLIDER:
      count = 1;
      break;
    case ELEMENT_TYPE_MOVING_IMAGE:
    case ELEMENT_TYPE_SPRITE:
      count = 2;  // the picture and its mask
      break;
    case ELEMENT_TYPE_ICON:
      count = reinterpret_cast<const ELEMENT_ICON&>(element).frames;
      break;
  }
  std::vector<int32_t> ids;
  // Ids past the end of the range name no bitmap.
  for (int64_t id = element.bitmap_id; id < int64_t{element.bitmap_id} + count && id <= INT32_MAX; ++id)
    ids.push_back(static_cast<int32_t>(id));
  return ids;
}
