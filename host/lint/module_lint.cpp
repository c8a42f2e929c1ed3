/*
 * Builds a report on one module, gauge by gauge, and prints it separately from the finished
 * LINT_REPORT. Each gauge gets a GAUGE_LINT that walks its elements first, because that walk finds
 * the face's box, against which needle points and mouse areas are then measured. The gauges share
 * the report and the set of bitmap ids looked up; after the last gauge the set is compared with
 * the resources to find bitmaps nothing shows. A MODULE_ERROR from the element walk or a bitmap's
 * decoding becomes a finding and does not end the run.
 */
#include "host/lint/module_lint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>

#include "host/core/element_tree.h"
#include "host/core/mouse_areas.h"
#include "host/core/needle_calibration.h"

namespace {

std::string number(double v, int decimals = 1) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

// Six significant digits without trailing zeros, so a calibration value reads as it was likely
// typed: 29.92 stays "29.92" and 0.5 stays "0.5", while 1000000 becomes "1e+06".
std::string value_text(double v) {
  char text[48];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

std::string point_text(int32_t x, int32_t y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

std::string box_text(const MOUSERECT& r) {
  return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + ", " +
         std::to_string(r.height) + ")";
}

// Edges are half-open: a box at x 10 with width 20 covers pixels 10 to 29, and right() is 30. The
// comparisons below rely on this.
struct BOX {
  double x = 0, y = 0, width = 0, height = 0;
  double right() const { return x + width; }
  double bottom() const { return y + height; }
};

// The checks of one gauge. The references belong to module_lint and must outlive this; elements()
// has to run before mouse_areas(), which reads the face it finds.
struct GAUGE_LINT {
  const MODULE_RESOURCES& resources;
  LINT_REPORT& report;
  // Ids asked for by the gauges so far, including ids that turned out to be missing or unreadable.
  std::set<int32_t>& shown;
  const GAUGEHDR& gauge;
  std::string name;
  // Empty until elements() measures the root element, and still empty afterwards if the tree is
  // malformed or the root's bitmap cannot be had. Checks that need a size must test it.
  std::optional<BOX> face;
  std::string element_fault, mouse_fault;  // found where the records were copied

  void add(LINT_SEVERITY severity, const std::string& where, const std::string& text) {
    report.findings.push_back({severity, name + (where.empty() ? "" : ", " + where), text});
  }
  void fault(const std::string& where, const std::string& text) { add(LINT_SEVERITY::FAULT, where, text); }
  void note(const std::string& where, const std::string& text) { add(LINT_SEVERITY::NOTE, where, text); }

  // Looks up and decodes one bitmap. An empty result needs no message from the caller: either the
  // module has no resources at all, or the fault has been added here.
  std::optional<MODULE_BITMAP> bitmap(int32_t id, const std::string& where, const std::string& role) {
    // Recorded before any return, so a bitmap that fails to decode is not also reported as one no
    // element shows.
    shown.insert(id);
    // A module without resources is told once, not for every bitmap.
    if (resources.empty()) return std::nullopt;
    std::optional<std::vector<uint8_t>> dib = resources.bitmap_dib(id);
    if (!dib) {
      fault(where, role + " bitmap " + std::to_string(id) + " is not among the module's resources");
      return std::nullopt;
    }
    try {
      return module_bitmap_decode(*dib, "bitmap " + std::to_string(id));
    } catch (const MODULE_ERROR& e) {
      fault(where, role + " " + e.what());
      return std::nullopt;
    }
  }

  void elements() {
    if (!element_fault.empty()) {
      fault("element tree", element_fault);
      return;
    }
    ELEMENT_TREE tree;
    try {
      tree = element_tree_walk(gauge);
    } catch (const MODULE_ERROR& e) {
      // Without a tree there are no nodes to trust, so the needles go unchecked and the face stays
      // empty.
      fault("element tree", gauge_fault_text(gauge, e));
      return;
    }
    const ELEMENT_HEADER& root = *tree.nodes.front().element;
    std::string root_where = "element 0 (" + std::string(element_kind_name(root.kind)) + ")";
    // A text element carries its box in its own record; other kinds are as large as their bitmap,
    // so the root's bitmap has to be decoded to know the face's size.
    if (root.kind == ELEMENT_TYPE_STRING) {
      const auto& s = reinterpret_cast<const ELEMENT_STRING&>(root);
      face = BOX{double(root.position.x), double(root.position.y), double(s.box_width), double(s.box_height)};
    } else if (auto b = bitmap(root.bitmap_id, root_where, "the face's")) {
      face = BOX{double(root.position.x), double(root.position.y), double(b->width), double(b->height)};
    }
    for (size_t i = 0; i < tree.nodes.size(); ++i) {
      const ELEMENT_HEADER& e = *tree.nodes[i].element;
      std::string where = "element " + std::to_string(i) + " (" + element_kind_name(e.kind) +
                          (e.kind == ELEMENT_TYPE_STRING ? "" : " " + std::to_string(e.bitmap_id)) + ")";
      if (i > 0 && e.kind != ELEMENT_TYPE_STRING) {
        // Every bitmap of an element below the root is looked up. For an icon the position in the
        // list is the frame number, counted from 0; for other kinds position 1 is the mask.
        std::vector<int32_t> ids = element_bitmap_ids(e);
        for (size_t k = 0; k < ids.size(); ++k) {
          std::string role = e.kind == ELEMENT_TYPE_ICON ? "frame " + std::to_string(k) + "'s"
                             : k == 1               ? "its mask's"
                                                    : "its";
          bitmap(ids[k], where, role);
        }
      } else if (i == 0 && (e.kind == ELEMENT_TYPE_SPRITE || e.kind == ELEMENT_TYPE_MOVING_IMAGE ||
                            e.kind == ELEMENT_TYPE_ICON)) {
        // Starts at 1 because the root's own bitmap was looked up above for the face, and a second
        // lookup would report the same fault twice.
        std::vector<int32_t> ids = element_bitmap_ids(e);
        for (size_t k = 1; k < ids.size(); ++k) bitmap(ids[k], where, k == 1 ? "its mask's" : "a frame's");
      }
      if (e.kind == ELEMENT_TYPE_ICON && reinterpret_cast<const ELEMENT_ICON&>(e).frames == 0)
        fault(where, "an icon with no frames never shows");
      if (e.kind == ELEMENT_TYPE_NEEDLE) needle(reinterpret_cast<const ELEMENT_NEEDLE&>(e), where);
    }
  }

  // Fills the table the report keeps and checks it on the way. A fault found here does not return
  // early, so a needle with a bad table is still listed and its numbers can be read next to the
  // fault.
  void needle(const ELEMENT_NEEDLE& needle, const std::string& where) {
    const ELEMENT_HEADER& e = needle.header;
    uint32_t count = needle.calibration_points;
    // This return also guards the code below, which reads the first and last angle and so needs at
    // least one point.
    if (!needle.calibration || count == 0) {
      note(where, "has no calibration table: the host turns it by its value in degrees");
      return;
    }
    if (count < 2) fault(where, "its calibration table has one point; a scale needs two");
    // The angles come back unwound, past 360 or below 0 where the needle keeps turning. That makes
    // plain differences true turns: 350 then 370 is a step of 20, where 350 and 10 would look like
    // 340.
    NEEDLE_SCALE scale = needle_scale_build(needle.calibration, count, e.position);
    NEEDLE_TABLE table{.where = name + ", " + where, .pivot = e.position, .token = needle.source.token,
                       .counter_clockwise = scale.counter_clockwise};
    for (uint32_t k = 0; k < count; ++k) {
      const NONLINEARITY& p = needle.calibration[k];
      double step = k ? std::fabs(scale.angles[k] - scale.angles[k - 1]) : 0;
      table.rows.push_back({p.value, p.point, scale.angles[k], step});
    }
    table.sweep = std::fabs(scale.angles.back() - scale.angles.front());

    // Strictly monotonic, in the direction its first step takes.
    if (count >= 2) {
      // The first two points set the direction. Values 0, 10, 5 are ascending and break at point
      // 3; 10, 10, 20 has no direction, so nothing passes and the loop stops at point 2.
      double direction = needle.calibration[1].value - needle.calibration[0].value;
      for (uint32_t k = 1; k < count; ++k) {
        double before = needle.calibration[k - 1].value, here = needle.calibration[k].value;
        bool fine = direction > 0 ? here > before : direction < 0 ? here < before : false;
        // The finite test is needed for infinity, which an ascending order would accept as larger;
        // NaN already fails every comparison.
        if (!fine || !std::isfinite(here)) {
          std::string order = direction > 0 ? "ascending" : direction < 0 ? "descending" : "any";
          fault(where, "calibration value " + value_text(here) + " at point " + std::to_string(k + 1) +
                           (here == before ? " repeats point " + std::to_string(k) + "'s"
                                           : " breaks the " + order + " order after " + value_text(before)) +
                           ": values run strictly one way");
          // Only the first break is told, as later values would be judged against one already
          // known to be wrong.
          break;
        }
      }
    }
    // Exactly 360 counts too: the first and last values would then share one direction. The words
    // about the other way are added only above 360, because the scale runs clockwise with more
    // than a turn only when counter-clockwise is no better.
    if (table.sweep >= 360.0)
      fault(where, "its calibration table sweeps " + number(table.sweep) + " degrees " +
                       (table.counter_clockwise ? "counter-clockwise" : "clockwise") +
                       " from its first point to its last" +
                       (!table.counter_clockwise && table.sweep > 360.0 ? ", and more than a turn the other way too" : "") +
                       "; a dial turns less than once");
    // A step of 0 means two neighbouring points aim the same way. Points with an angle of their
    // own in degrees are left out. With k at 1 the message names points 1 and 2.
    for (uint32_t k = 1; k < count; ++k)
      if (table.rows[k].step == 0 && needle.calibration[k].degrees == 0)
        fault(where, "calibration points " + std::to_string(k) + " and " + std::to_string(k + 1) +
                         " lie in one direction from the pivot: between their values the needle stands still");
    if (face)
      for (uint32_t k = 0; k < count; ++k) {
        const NONLINEARITY& p = needle.calibration[k];
        if (p.degrees != 0) continue;  // its own angle; the point is not aimed at
        // The far edges are outside: on a face of 100 x 80 at (0, 0), x 100 is a fault, and the
        // message gives the last pixel inside, "(0, 0) to (99, 79)".
        if (p.point.x < face->x || p.point.y < face->y || p.point.x >= face->right() || p.point.y >= face->bottom())
          fault(where, "calibration point " + std::to_string(k + 1) + " " + point_text(p.point.x, p.point.y) +
                           " lies outside the face, " + point_text(int32_t(face->x), int32_t(face->y)) + " to " +
                           point_text(int32_t(face->right()) - 1, int32_t(face->bottom()) - 1));
      }
    // Moved last, since the checks above still read its rows and sweep.
    report.needles.push_back(std::move(table));
  }

  // Walks the flat list with a stack of open parents. Each box is placed in the gauge's
  // coordinates from the innermost open parent and compared with that parent, or with the whole
  // gauge when none is open.
  void mouse_areas() {
    if (!mouse_fault.empty()) {
      fault("mouse areas", mouse_fault);
      return;
    }
    const MOUSERECT* list = gauge.mouse_rects;
    // A null list is a gauge without mouse areas, which is no fault.
    if (!list) return;
    // The gauge is measured from (0, 0) to the face's far edges: a face 100 wide at x 5 gives a
    // width of 105. A negative offset counts as 0.
    BOX whole = face ? BOX{0, 0, std::max(0.0, face->x) + face->width, std::max(0.0, face->y) + face->height}
                     : BOX{0, 0, 0, 0};
    struct OPEN {
      int entry;
      BOX box;
      bool whole;  // a box of nothing in the gauge itself: the whole gauge
    };
    // Innermost parent last. Each box is already in gauge coordinates, so placing a child takes
    // one addition however deep it lies.
    std::vector<OPEN> open;
    for (int entry = 0;; ++entry) {
      // The list carries no length, only an end entry; this bound keeps a list without one from
      // being read on and on.
      if (entry >= MOUSE_LIST_MAX_ENTRIES) {
        fault("mouse areas", "the list has no end entry within " + std::to_string(MOUSE_LIST_MAX_ENTRIES) + " entries");
        return;
      }
      const MOUSERECT& r = list[entry];
      std::string where = "mouse-area entry " + std::to_string(entry) + " (" + mouse_area_type_name(r.type) +
                          (r.type == MOUSE_RECT_PARENT || r.type == MOUSE_RECT_CHILD ? " " + box_text(r) : "") + ")";
      switch (r.type) {
        case MOUSE_RECT_EOL:
          // Whatever is still on the stack was never closed; each such parent gets its own fault.
          for (const OPEN& o : open)
            fault("mouse-area entry " + std::to_string(o.entry) + " (parent)",
                  "opens a parent that no parent end closes before the list ends");
          return;
        case MOUSE_RECT_END_PARENT:
          if (open.empty()) fault(where, "closes a parent that was never opened");
          else open.pop_back();
          continue;
        // In a tooltip entry event_id holds the number of arguments. The entry has no box, so it
        // skips the checks below.
        case MOUSE_RECT_USER: {
          if (r.event_id > TOOLTIP_MAX_ARGUMENTS)
            fault(where, "a tooltip with " + std::to_string(r.event_id) + " arguments; the formatter takes 99");
          if (!r.action.tooltip_text) fault(where, "a tooltip without its text");
          if (r.event_id > 0 && !r.api_data)
            fault(where, "a tooltip of " + std::to_string(r.event_id) + " arguments without its argument records");
          continue;
        }
        case MOUSE_RECT_PARENT:
        case MOUSE_RECT_CHILD:
          break;
        default:
          fault(where, "has unknown type " + std::to_string(r.type));
          continue;
      }
      if (r.width < 0 || r.height < 0) {
        fault(where, "has a box of negative size");
        // A parent with a bad box is still pushed, or its end entry would be reported as closing
        // something never opened.
        if (r.type == MOUSE_RECT_PARENT) open.push_back({entry, {}, false});
        continue;
      }
      const BOX& outer = open.empty() ? whole : open.back().box;
      bool outer_whole = open.empty() || open.back().whole;
      // A box of 0 x 0 stands for all of its parent. Otherwise the position is relative: under a
      // parent at (10, 20), an entry at (5, 5) lands at (15, 25).
      BOX box = r.width == 0 && r.height == 0
                    ? outer
                    : BOX{outer.x + r.x, outer.y + r.y, double(r.width), double(r.height)};
      // Touching edges count as inside, so a child may fill its parent exactly.
      bool inside = box.x >= outer.x && box.y >= outer.y && box.right() <= outer.right() && box.bottom() <= outer.bottom();
      if (!inside) {
        // Leaving a real parent is a fault. Leaving the gauge itself is a fault only when no part
        // of the box is on it; a partial overhang may be meant and is noted.
        if (!outer_whole) {
          fault(where, "reaches outside its parent, entry " + std::to_string(open.back().entry) + " " +
                           box_text(list[open.back().entry]));
        } else if (resources.empty()) {
          // Without its bitmaps the gauge's size is unknown.
        } else if (box.right() <= 0 || box.bottom() <= 0 || box.x >= whole.right() || box.y >= whole.bottom()) {
          fault(where, "lies wholly outside the gauge (" + number(whole.width, 0) + " x " + number(whole.height, 0) +
                           "): no press reaches it on the picture");
        } else {
          // One phrase for each side crossed: in a gauge 100 wide, a box at x 90 with width 20
          // ends at 110 and gives "10 px right of".
          std::vector<std::string> past;
          if (box.x < 0) past.push_back(number(-box.x, 0) + " px left of");
          if (box.y < 0) past.push_back(number(-box.y, 0) + " px above");
          if (box.right() > whole.right()) past.push_back(number(box.right() - whole.right(), 0) + " px right of");
          if (box.bottom() > whole.bottom()) past.push_back(number(box.bottom() - whole.bottom(), 0) + " px below");
          std::string text = "reaches ";
          for (size_t k = 0; k < past.size(); ++k) text += (k ? " and " : "") + past[k];
          note(where, text + " the face (" + number(whole.width, 0) + " x " + number(whole.height, 0) +
                          "): presses there land outside the picture");
        }
      }
      if (r.type == MOUSE_RECT_PARENT) {
        // The flag passes down only through 0 x 0 parents that themselves stand for the gauge, so
        // their children are judged by the gauge's milder rule.
        open.push_back({entry, box, outer_whole && r.width == 0 && r.height == 0});
      } else if (!r.event_id && !r.action.function) {
        note(where, "a child with neither an event nor a mouse function does nothing when pressed");
      }
    }
  }
};

}  // namespace

int LINT_REPORT::faults() const {
  return static_cast<int>(std::count_if(findings.begin(), findings.end(),
                                        [](const LINT_FINDING& f) { return f.severity == LINT_SEVERITY::FAULT; }));
}

// There are only two severities, so whatever is not a fault is a note.
int LINT_REPORT::notes() const { return static_cast<int>(findings.size()) - faults(); }

LINT_REPORT module_lint(const MODULE_RECORDS& module, const MODULE_RESOURCES& resources) {
  LINT_REPORT report;
  std::set<int32_t> shown;
  int count = static_cast<int>(module.gauges.size());
  report.gauges = count;
  std::set<std::string> names;
  for (int g = 0; g < count; ++g) {
    const GAUGEHDR& gauge = *module.gauges[g];
    // The fault lists may be shorter than the list of gauges; a gauge past their end counts as
    // having no fault from copying.
    GAUGE_LINT lint{resources, report, shown, gauge, "gauge " + std::to_string(g) + " " + gauge_display_name(gauge), {},
                    g < static_cast<int>(module.element_faults.size()) ? module.element_faults[g] : "",
                    g < static_cast<int>(module.mouse_faults.size()) ? module.mouse_faults[g] : ""};
    // Null is tested first because a string cannot be built from it. Nameless gauges never enter
    // the set, so two of them are not reported as sharing a name.
    if (!gauge.name) lint.fault("", "has no name: no panel configuration can choose it");
    else if (!names.insert(gauge.name).second) lint.fault("", "shares its name with an earlier gauge: panels find the first");
    lint.elements();
    lint.mouse_areas();
  }
  if (resources.empty())
    report.findings.push_back({LINT_SEVERITY::NOTE, "resources",
                               "the module carries none, so its bitmaps, the needles' points against their faces "
                               "and the mouse areas against their gauges are not checked; a native module carries "
                               "them in its " + std::string(MODULE_RESOURCE_SECTION) + " section"});
  // This waits until all gauges are done, since a bitmap one gauge leaves alone may be shown by a
  // later one.
  for (int32_t id : resources.bitmap_ids())
    if (!shown.count(id))
      report.findings.push_back({LINT_SEVERITY::NOTE, "bitmap " + std::to_string(id),
                                 "is among the resources, but no element shows it"});
  return report;
}

void lint_report_print(std::ostream& out, const LINT_REPORT& report, const std::string& module) {
  out << module << ": " << report.gauges << " gauges, " << report.needles.size() << " needles\n";
  for (const NEEDLE_TABLE& table : report.needles) {
    out << "\n" << table.where << ", pivot " << point_text(table.pivot.x, table.pivot.y)
        << (table.token ? ", token " + std::to_string(table.token) : "") << ": sweeps " << number(table.sweep)
        << (table.counter_clockwise ? " degrees counter-clockwise (clockwise would be more than a turn)\n"
                                    : " degrees clockwise\n");
    char line[128];
    std::snprintf(line, sizeof line, "  %12s  %9s  %8s  %s\n", "value", "angle", "step", "point");
    out << line;
    for (const NEEDLE_TABLE_ROW& row : table.rows) {
      // Unwound angles are folded into 0 to 360 for reading: 390 prints as 30, and -30, whose sign
      // fmod keeps, prints as 330. The step column keeps the true turn.
      double shown = std::fmod(row.angle, 360.0);
      if (shown < 0) shown += 360.0;
      // The degree sign is two bytes in UTF-8 and is kept out of the padded fields, so the width
      // counts digits only. A step of 0, as in the first row, prints blank.
      std::snprintf(line, sizeof line, "  %12s  %8.1f\xC2\xB0  %7s%s  (%d, %d)\n", value_text(row.value).c_str(), shown,
                    row.step ? number(row.step).c_str() : "", row.step ? "\xC2\xB0" : " ", row.point.x, row.point.y);
      out << line;
    }
  }
  // One pass for each severity puts faults before notes, with the order of discovery kept inside
  // each; a heading appears only if something follows it.
  for (LINT_SEVERITY severity : {LINT_SEVERITY::FAULT, LINT_SEVERITY::NOTE}) {
    bool any = false;
    for (const LINT_FINDING& f : report.findings) {
      if (f.severity != severity) continue;
      if (!any) out << "\n" << (severity == LINT_SEVERITY::FAULT ? "faults" : "notes") << ":\n";
      any = true;
      out << "  " << (severity == LINT_SEVERITY::FAULT ? "fault: " : "note: ") << f.where << ": " << f.text << "\n";
    }
  }
  int faults = report.faults(), notes = report.notes();
  out << "\n" << (faults ? "" : "clean: ") << faults << (faults == 1 ? " fault, " : " faults, ") << notes
      << (notes == 1 ? " note\n" : " notes\n");
}
