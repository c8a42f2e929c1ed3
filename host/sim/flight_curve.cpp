/*
 * Builds a smooth curve by fixing a slope at each point once, then evaluating the cubic between
 * the two points around a time. The value and its rate use the same slopes, so the rate is the
 * exact derivative inside the curve and 0 outside it.
 */
#include "host/sim/flight_curve.h"

#include <algorithm>
#include <utility>

FLIGHT_CURVE::FLIGHT_CURVE(std::vector<CURVE_POINT> points) : points_(std::move(points)) {
  size_t n = points_.size();
  slopes_.assign(n, 0.0);
  // The ends stay flat: the curve is held beyond them.
  for (size_t k = 1; k + 1 < n; ++k) {
    double h0 = points_[k].t - points_[k - 1].t, h1 = points_[k + 1].t - points_[k].t;
    double d0 = (points_[k].value - points_[k - 1].value) / h0;
    double d1 = (points_[k + 1].value - points_[k].value) / h1;
    // A turning point, or a flat side, is flat: nothing overshoots.
    if (d0 * d1 <= 0) continue;
    double w0 = 2 * h1 + h0, w1 = h1 + 2 * h0;
    // A weighted harmonic mean, which leans to the gentler side: with equal spacing and sides of 1
    // and 3 it gives 6 / (3 + 1) = 1.5, not 2.
    slopes_[k] = (w0 + w1) / (w0 / d0 + w1 / d1);
  }
}

size_t FLIGHT_CURVE::segment(double t) const {
  auto after = std::upper_bound(points_.begin(), points_.end(), t,
                                [](double time, const CURVE_POINT& p) { return time < p.t; });
  // Callers have already ruled out times at or beyond either end, so this index and the next both
  // exist.
  return static_cast<size_t>(after - points_.begin()) - 1;
}

double FLIGHT_CURVE::value(double t) const {
  if (points_.empty()) return 0;
  if (!(t > points_.front().t)) return points_.front().value;
  if (!(t < points_.back().t)) return points_.back().value;
  size_t k = segment(t);
  const CURVE_POINT &a = points_[k], &b = points_[k + 1];
  double h = b.t - a.t, s = (t - a.t) / h;
  double s2 = s * s, s3 = s2 * s;
  return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * h * slopes_[k] +
         (-2 * s3 + 3 * s2) * b.value + (s3 - s2) * h * slopes_[k + 1];
}

double FLIGHT_CURVE::slope(double t) const {
  if (points_.size() < 2 || !(t > points_.front().t) || !(t < points_.back().t)) return 0;
  size_t k = segment(t);
  const CURVE_POINT &a = points_[k], &b = points_[k + 1];
  double h = b.t - a.t, s = (t - a.t) / h;
  double s2 = s * s;
  return ((6 * s2 - 6 * s) * a.value + (6 * s - 6 * s2) * b.value) / h +
         (3 * s2 - 4 * s + 1) * slopes_[k] + (3 * s2 - 2 * s) * slopes_[k + 1];
}
