/*
 * Turns the record of what the module was last asked to do into words for a message. The record is
 * one global that module_activity_set fills before a call. module_activity_now takes a plain copy
 * of it, and module_activity_text joins that copy with the panel's gauge and element names.
 * Indices are checked before use, so a record that matches no loaded gauge still gives a sentence.
 */
#include "host/core/module_activity.h"

#include "host/core/element_tree.h"
#include "host/core/panel_host.h"

volatile MODULE_ACTIVITY module_activity = {MODULE_STEP::IDLE, MODULE_ROUTINE_KIND::UNNAMED, -1, -1};

const char* module_routine_name(MODULE_ROUTINE_KIND routine) {
  switch (routine) {
    case MODULE_ROUTINE_KIND::UNNAMED: return "routine";
    case MODULE_ROUTINE_KIND::GAUGE_INSTALL: return "install routine";
    case MODULE_ROUTINE_KIND::GAUGE_INITIALIZE: return "initialize routine";
    case MODULE_ROUTINE_KIND::GAUGE_UPDATE: return "update routine";
    case MODULE_ROUTINE_KIND::GAUGE_PRE_DRAW: return "gauge callback (pre-draw)";
    case MODULE_ROUTINE_KIND::GAUGE_DRAW: return "draw routine";
    case MODULE_ROUTINE_KIND::GAUGE_KILL: return "kill routine";
    case MODULE_ROUTINE_KIND::ELEMENT_VALUE: return "callback";
    case MODULE_ROUTINE_KIND::ELEMENT_X: return "x callback";
    case MODULE_ROUTINE_KIND::ELEMENT_Y: return "y callback";
    case MODULE_ROUTINE_KIND::ELEMENT_ROTATION: return "rotation callback";
    case MODULE_ROUTINE_KIND::TOOLTIP_NUMBER: return "tooltip number callback";
    case MODULE_ROUTINE_KIND::TOOLTIP_TEXT: return "tooltip text callback";
  }
  // Reached only by a value outside the enum; the switch has no default.
  return "routine";
}

// Copied field by field, because the implicit copy constructor does not accept a volatile object.
MODULE_ACTIVITY module_activity_now() {
  return {module_activity.step, module_activity.routine, module_activity.gauge, module_activity.element};
}

std::string module_activity_text(const MODULE_ACTIVITY& a, const PANEL_HOST& panel, const std::string& what) {
  const auto& gauges = panel.gauges();
  // An index of -1 or past the end falls back to the bare number, as "gauge instance -1".
  bool known = a.gauge >= 0 && static_cast<size_t>(a.gauge) < gauges.size();
  std::string gauge = known ? "gauge \"" + gauges[a.gauge]->name + "\"" : "gauge instance " + std::to_string(a.gauge);
  std::string routine = module_routine_name(a.routine);
  switch (a.step) {
    case MODULE_STEP::LOADING: return "while the library was loaded (its own start-up code)";
    case MODULE_STEP::MODULE_INIT: return "in its module_init routine";
    case MODULE_STEP::MODULE_DEINIT: return "in its module_deinit routine";
    // Here the number is an index into the module's table, not into panel.gauges(), so no name is
    // looked up.
    case MODULE_STEP::WALKING: return "while its runner walked gauge " + std::to_string(a.gauge) + "'s records";
    case MODULE_STEP::GAUGE_ROUTINE: return "in the " + routine + " of " + gauge;
    case MODULE_STEP::ELEMENT_CALLBACK: {
      std::string kind;
      // The element's kind is added only when both indices hold; otherwise its number stands
      // alone.
      if (known && a.element >= 0 && static_cast<size_t>(a.element) < gauges[a.gauge]->tree.nodes.size())
        kind = std::string(" (") + element_kind_name(gauges[a.gauge]->tree.nodes[a.element].element->kind) + ")";
      return "in the " + routine + " of element " + std::to_string(a.element) + kind + " of " + gauge;
    }
    case MODULE_STEP::MOUSE_FUNCTION:
      return "in the mouse function of mouse-area entry " + std::to_string(a.element) + " of " + gauge;
    case MODULE_STEP::TOOLTIP_CALLBACK:
      return "in the " + routine + " of mouse-area entry " + std::to_string(a.element) + " of " + gauge;
    case MODULE_STEP::IDLE: break;
  }
  // module_activity_idle resets only the step, so an idle record may still hold an old gauge and
  // routine; they are left out here.
  return "during " + what;
}
