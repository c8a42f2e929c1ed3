// What the host is asking of a module at this moment: the routine and
// whose it is. It is kept in plain fields, set before every call into the
// module, so that whoever notices the call never came back (a fault, a
// hang) can say which one it was without running anything that could
// fail itself.
#pragma once

#include <cstdint>
#include <string>

enum class MODULE_STEP : int32_t {
  IDLE = 0,
  LOADING = 1,       // the library opened, its static initializers run
  MODULE_INIT = 2,
  WALKING = 3,       // reading gauge `gauge`'s records
  GAUGE_ROUTINE = 4, // `routine` of gauge instance `gauge`
  ELEMENT_CALLBACK = 5,  // `routine` of element `element` of gauge instance `gauge`
  MOUSE_FUNCTION = 6,    // the mouse function of entry `element` of gauge instance `gauge`
  TOOLTIP_CALLBACK = 7,  // a tooltip argument's callback, entry `element`
  MODULE_DEINIT = 8,
};

// Routine names: short, fixed, in the order the host's messages give them.
enum class MODULE_ROUTINE_KIND : int32_t {
  UNNAMED = 0,
  GAUGE_INSTALL, GAUGE_INITIALIZE, GAUGE_UPDATE, GAUGE_PRE_DRAW, GAUGE_DRAW, GAUGE_KILL,
  ELEMENT_VALUE, ELEMENT_X, ELEMENT_Y, ELEMENT_ROTATION,
  TOOLTIP_NUMBER, TOOLTIP_TEXT,
};

struct MODULE_ACTIVITY {
  MODULE_STEP step;
  MODULE_ROUTINE_KIND routine;
  int32_t gauge;    // table index while walking, else the instance
  int32_t element;  // element index, or mouse-area entry
  bool operator==(const MODULE_ACTIVITY&) const = default;
};

// The one record of the process: a host runs one module at a time.
extern volatile MODULE_ACTIVITY module_activity;

inline void module_activity_set(MODULE_STEP step, int32_t gauge = -1, int32_t element = -1,
                                MODULE_ROUTINE_KIND routine = MODULE_ROUTINE_KIND::UNNAMED) {
  module_activity.step = step;
  module_activity.routine = routine;
  module_activity.gauge = gauge;
  module_activity.element = element;
}

inline void module_activity_idle() { module_activity.step = MODULE_STEP::IDLE; }

const char* module_routine_name(MODULE_ROUTINE_KIND routine);

// Where the module was, in words ("in the update routine of gauge
// "Clock""), with the gauges' names from `panel`; `what` is the request,
// for a module that was not running.
class PANEL_HOST;
std::string module_activity_text(const MODULE_ACTIVITY& activity, const PANEL_HOST& panel, const std::string& what);

// The activity as it stands, copied out of its volatile record.
MODULE_ACTIVITY module_activity_now();
