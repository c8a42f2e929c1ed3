// One quantity of a scripted flight through its keyframes: a monotone
// cubic (Fritsch-Carlson) through the points, so a value eases from one
// keyframe to the next without overshooting either, and held flat before
// the first and after the last. Its slope is what the quantity's rate of
// change is: the vertical speed of the altitude, the roll rate of the bank.
#pragma once

#include <cstddef>
#include <vector>

struct CURVE_POINT {
  double t = 0;  // seconds, strictly increasing
  double value = 0;
};

class FLIGHT_CURVE {
 public:
  FLIGHT_CURVE() = default;
  explicit FLIGHT_CURVE(std::vector<CURVE_POINT> points);

  bool empty() const { return points_.empty(); }
  const std::vector<CURVE_POINT>& points() const { return points_; }
  // 0 for an empty curve.
  double value(double t) const;
  double slope(double t) const;  // per second

 private:
  size_t segment(double t) const;
  std::vector<CURVE_POINT> points_;
  std::vector<double> slopes_;  // at each point
};
