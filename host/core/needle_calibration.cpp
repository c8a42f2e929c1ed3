/*
 * Turns a gauge's table of values and dial points into a continuous scale of angles, reads a
 * needle angle off it, and limits how far the needle moves per tick. Angles are in degrees
 * clockwise from up. They may leave 0 to 360, so that interpolating between neighbours never jumps
 * at the top of the dial.
 */
#include "host/core/needle_calibration.h"

#include <cmath>
#include <numbers>

double direction_degrees(double from_x, double from_y, double to_x, double to_y) {
  // Screen y grows downward, so "up" is -y.
  double degrees = std::atan2(to_x - from_x, from_y - to_y) * 180.0 / std::numbers::pi;
  return degrees < 0 ? degrees + 360.0 : degrees;
}

namespace {

// The step from one direction to the next, one way round: in [0, 360).
double step_degrees(double from, double to, bool counter_clockwise) {
  // fmod keeps the sign of its first operand: from 350 to 10 clockwise gives -340, which becomes
  // 20.
  double step = std::fmod(counter_clockwise ? from - to : to - from, 360.0);
  return step < 0 ? step + 360.0 : step;
}

}  // namespace

NEEDLE_SCALE needle_scale_build(const NONLINEARITY* table, uint32_t points, PIXPOINT pivot) {
  NEEDLE_SCALE scale;
  if (!table) return scale;
  std::vector<double> directions;
  for (uint32_t i = 0; i < points; ++i) {
    const NONLINEARITY& point = table[i];
    // A nonzero angle in the table takes precedence; zero means the direction is worked out from
    // the pivot to the point.
    directions.push_back(point.degrees != 0 ? point.degrees
                                            : direction_degrees(pivot.x, pivot.y, point.point.x, point.point.y));
  }
  auto sweep = [&](bool counter_clockwise) {
    double total = 0;
    for (size_t i = 1; i < directions.size(); ++i)
      total += step_degrees(directions[i - 1], directions[i], counter_clockwise);
    return total;
  };
  // Directions 90, 0, 270 sweep 540 clockwise but 180 the other way, so they run
  // counter-clockwise, as angles 90, 0, -90. When both ways fit or neither does, clockwise is
  // used.
  scale.counter_clockwise = sweep(false) > 360.0 && sweep(true) <= 360.0;
  for (size_t i = 0; i < directions.size(); ++i) {
    double angle = directions[i];
    if (i > 0) {
      double step = step_degrees(directions[i - 1], directions[i], scale.counter_clockwise);
      angle = scale.angles.back() + (scale.counter_clockwise ? -step : step);
    }
    scale.values.push_back(table[i].value);
    scale.angles.push_back(angle);
  }
  return scale;
}

double needle_scale_angle(const NEEDLE_SCALE& scale, double value) {
  if (scale.values.empty()) return std::isfinite(value) ? value : 0.0;
  const std::vector<double>& v = scale.values;
  const std::vector<double>& a = scale.angles;
  if (std::isnan(value)) return a.front();
  for (size_t i = 0; i + 1 < v.size(); ++i) {
    double low = std::fmin(v[i], v[i + 1]), high = std::fmax(v[i], v[i + 1]);
    if (value < low || value > high) continue;
    // Two points with equal values would divide by zero below; the first one's angle is taken.
    if (v[i + 1] == v[i]) return a[i];
    return a[i] + (value - v[i]) / (v[i + 1] - v[i]) * (a[i + 1] - a[i]);
  }
  // Beyond the table: held at whichever end lies on the value's side, or
  // on a dial that goes round, carried on round it.
  bool ascending = v.back() >= v.front();
  bool past_last = ascending ? value > v.back() : value < v.back();
  double held = past_last ? a.back() : a.front();
  // Only a table spanning a full turn, within one degree, carries on. A one-point table spans 0
  // and returns here, so the segment index below has two points to work with.
  if (std::fabs(std::fabs(a.back() - a.front()) - 360.0) > 1.0 || !std::isfinite(value)) return held;
  size_t from = past_last ? v.size() - 2 : 0;
  double span = v[from + 1] - v[from];
  if (span == 0) return held;
  double end_value = past_last ? v.back() : v.front();
  // Within the turn the table covers, whichever way round it runs.
  double base = std::fmin(a.front(), a.back());
  // Extends the slope of the end segment. For values 0 to 1000 over 0 to 360 degrees, 1250 gives
  // 450, which wraps to 90.
  double turned = held + (value - end_value) * (a[from + 1] - a[from]) / span - base;
  double within = std::fmod(turned, 360.0);
  if (within < 0) within += 360.0;
  return base + within;
}

double needle_angle_limit(double shown, double target, int32_t max_per_tick) {
  // A limit of zero or less means no limit, and a needle without a finite position goes straight
  // to its target.
  if (max_per_tick <= 0 || !std::isfinite(shown)) return target;
  double limit = max_per_tick;
  if (target > shown + limit) return shown + limit;
  if (target < shown - limit) return shown - limit;
  return target;
}
