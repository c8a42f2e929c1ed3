/*
 * Holds the process-wide record of the call in progress and turns a routine kind into the words
 * messages use. The record starts idle, with -1 for no gauge and no element. Because it is
 * volatile, the compiler performs every store to it, even when no later code in sight reads it.
 */
#include "host/core/module_activity.h"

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
  // Reached only by a value outside the enumeration, which gets the same word as UNNAMED.
  return "routine";
}
