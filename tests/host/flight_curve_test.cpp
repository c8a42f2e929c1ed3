// A quantity's path through its keyframes: through each keyframe exactly,
// never beyond the two it runs between, flat outside them, and with a
// slope that is its rate of change.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/sim/flight_curve.h"

namespace {

const std::vector<CURVE_POINT> PROFILES[] = {
    {{0, 0}, {8, 0}, {11, 16.8}, {26, 16.8}, {29, 0}},           // a turn in and out
    {{0, 3000}, {30, 3000}, {60, 3500}, {82, 3500}, {118, 2900}},  // climb and descent
    {{0, 0}, {2, 10}, {3, -10}, {10, 40}, {11, 39}},               // jerky, both ways
};

TEST(FLIGHT_CURVE, PassesThroughEveryKeyframeAndHoldsBeyondThem) {
  for (const auto& points : PROFILES) {
    FLIGHT_CURVE curve(points);
    for (const CURVE_POINT& p : points) EXPECT_DOUBLE_EQ(curve.value(p.t), p.value) << p.t;
    EXPECT_EQ(curve.value(points.front().t - 5), points.front().value);
    EXPECT_EQ(curve.value(points.back().t + 5), points.back().value);
    EXPECT_EQ(curve.slope(points.back().t + 5), 0);
  }
}

// No overshoot: a bank held at 16.8 never reads 17, a level-off never
// climbs past its altitude.
TEST(FLIGHT_CURVE, StaysBetweenTheKeyframesItJoins) {
  for (const auto& points : PROFILES) {
    FLIGHT_CURVE curve(points);
    for (size_t k = 0; k + 1 < points.size(); ++k) {
      double low = std::min(points[k].value, points[k + 1].value);
      double high = std::max(points[k].value, points[k + 1].value);
      for (int i = 1; i < 100; ++i) {
        double t = points[k].t + (points[k + 1].t - points[k].t) * i / 100;
        EXPECT_GE(curve.value(t), low - 1e-9) << t;
        EXPECT_LE(curve.value(t), high + 1e-9) << t;
      }
    }
  }
}

TEST(FLIGHT_CURVE, SlopeIsTheRateOfChange) {
  for (const auto& points : PROFILES) {
    FLIGHT_CURVE curve(points);
    for (double t = points.front().t + 0.013; t < points.back().t; t += 0.37) {
      double h = 1e-5;
      double numeric = (curve.value(t + h) - curve.value(t - h)) / (2 * h);
      EXPECT_NEAR(curve.slope(t), numeric, 1e-4 * std::max(1.0, std::abs(numeric))) << t;
    }
  }
}

// The aircraft starts and ends each manoeuvre from rest: a roll-in does
// not begin with a jolt.
TEST(FLIGHT_CURVE, FlatAtPlateausAndEnds) {
  FLIGHT_CURVE curve(PROFILES[0]);
  EXPECT_EQ(curve.slope(8), 0);
  EXPECT_EQ(curve.slope(11), 0);
  EXPECT_GT(curve.slope(9.5), 5);
  EXPECT_EQ(FLIGHT_CURVE{}.value(3), 0);
  EXPECT_EQ(FLIGHT_CURVE({{4, 7}}).value(0), 7);
}

}  // namespace
