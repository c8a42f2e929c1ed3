// How a needle's value becomes its angle. Each calibration point's angle is
// its direction from the pivot, clockwise from straight up (or its own
// degrees, where it gives them). A point gives a direction, not a way
// round, so the host chooses one for the whole table: every step runs
// clockwise, by (next - this) mod 360, unless that would sweep more than a
// full turn in all; then every step runs counter-clockwise, as on a dial
// whose values rise to the left. A table that fits neither way stays
// clockwise (lint calls it faulty). The angles run on past 360, or below
// 0, where a scale does; values interpolate linearly inside a segment and
// hold at the end points beyond the table. The altimeter's single step of
// 359.5 degrees stays clockwise.
//
// Except on a dial that goes round: a table whose sweep is within a degree
// of a full turn (the altimeter's hands, 0 to 999 in one turn) closes the
// circle, and a value beyond it carries on round the dial at the slope of
// the end segment it leaves through, instead of stopping there. So -250 ft
// shows the hundreds hand at 750, as a real altimeter below sea level
// does. The angle is given within the turn the table covers.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gauge_interface.h"

struct NEEDLE_SCALE {
  std::vector<double> values;
  std::vector<double> angles;  // unwrapped: each on from the one before, the table's way round
  bool counter_clockwise = false;
};

// Degrees clockwise from straight up, in [0, 360).
double direction_degrees(double from_x, double from_y, double to_x, double to_y);

NEEDLE_SCALE needle_scale_build(const NONLINEARITY* table, uint32_t points, PIXPOINT pivot);

// A needle without a table shows its value as degrees. A NaN shows the
// first point.
double needle_scale_angle(const NEEDLE_SCALE& scale, double value);

// The next shown angle, at most max_per_tick degrees on from the shown one
// (0 or less: no limit).
double needle_angle_limit(double shown, double target, int32_t max_per_tick);
