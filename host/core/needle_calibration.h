// How a needle's value becomes its angle. Each calibration point's angle is
// its direction from the pivot, clockwise from straight up (or its own
// degrees, where it gives them). In table order each step sweeps clockwise
// by (next - this) mod 360, so the angles below run on past 360 where a
// scale does; values interpolate linearly inside a segment and hold at the
// end points beyond the table.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gauge_interface.h"

struct NEEDLE_SCALE {
  std::vector<double> values;
  std::vector<double> angles;  // unwrapped: each at least the one before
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
