#include "host/core/needle_calibration.h"

#include <cmath>
#include <numbers>

double direction_degrees(double from_x, double from_y, double to_x, double to_y) {
  // Screen y grows downward, so "up" is -y.
  double degrees = std::atan2(to_x - from_x, from_y - to_y) * 180.0 / std::numbers::pi;
  return degrees < 0 ? degrees + 360.0 : degrees;
}

NEEDLE_SCALE needle_scale_build(const NONLINEARITY* table, uint32_t points, PIXPOINT pivot) {
  NEEDLE_SCALE scale;
  if (!table) return scale;
  for (uint32_t i = 0; i < points; ++i) {
    const NONLINEARITY& point = table[i];
    double angle = point.degrees != 0
                       ? point.degrees
                       : direction_degrees(pivot.x, pivot.y, point.point.x, point.point.y);
    if (!scale.angles.empty()) {
      double step = std::fmod(angle - scale.angles.back(), 360.0);
      if (step < 0) step += 360.0;
      angle = scale.angles.back() + step;
    }
    scale.values.push_back(point.value);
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
    if (v[i + 1] == v[i]) return a[i];
    return a[i] + (value - v[i]) / (v[i + 1] - v[i]) * (a[i + 1] - a[i]);
  }
  // Beyond the table: held at whichever end lies on the value's side, or
  // on a dial that goes round, carried on round it.
  bool ascending = v.back() >= v.front();
  bool past_last = ascending ? value > v.back() : value < v.back();
  double held = past_last ? a.back() : a.front();
  if (std::fabs(std::fabs(a.back() - a.front()) - 360.0) > 1.0 || !std::isfinite(value)) return held;
  size_t from = past_last ? v.size() - 2 : 0;
  double span = v[from + 1] - v[from];
  if (span == 0) return held;
  double end_value = past_last ? v.back() : v.front();
  double turned = held + (value - end_value) * (a[from + 1] - a[from]) / span - a.front();
  double within = std::fmod(turned, 360.0);
  if (within < 0) within += 360.0;
  return a.front() + within;
}

double needle_angle_limit(double shown, double target, int32_t max_per_tick) {
  if (max_per_tick <= 0 || !std::isfinite(shown)) return target;
  double limit = max_per_tick;
  if (target > shown + limit) return shown + limit;
  if (target < shown - limit) return shown - limit;
  return target;
}
