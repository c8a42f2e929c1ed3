// Needle interpolation on its own: directions, clockwise sweeps that run
// past 360, tables listed counter-clockwise, both table orders, holding at the ends or going round a dial
// that closes the circle, the per-tick limit.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "host/core/needle_calibration.h"

namespace {

TEST(NEEDLE_DIRECTION, ClockwiseFromStraightUp) {
  struct CASE {
    double x, y, degrees;
  } cases[] = {{0, -10, 0}, {10, 0, 90}, {0, 10, 180}, {-10, 0, 270}, {10, -10, 45}};
  for (const CASE& c : cases)
    EXPECT_NEAR(direction_degrees(0, 0, c.x, c.y), c.degrees, 1e-12) << c.x << ", " << c.y;
}

// Two points a pixel apart on one row: the second lies just counterclockwise
// of the first, so the table spans one turn less half a degree.
TEST(NEEDLE_SCALE, StepsSweepClockwiseModulo360) {
  NONLINEARITY table[] = {{{156, 41}, 0, 0}, {{155, 41}, 999, 0}};
  NEEDLE_SCALE scale = needle_scale_build(table, 2, {149, 150});
  ASSERT_EQ(scale.angles.size(), 2u);
  EXPECT_NEAR(scale.angles[0], 3.67, 0.01);
  EXPECT_NEAR(scale.angles[1] - scale.angles[0], 359.48, 0.01);
  EXPECT_NEAR(needle_scale_angle(scale, 499.5), scale.angles[0] + 359.48 / 2, 0.01);
}

TEST(NEEDLE_SCALE, InterpolatesInsideSegmentsOfEitherOrder) {
  // Pivot at the origin: points straight up, right, down.
  NONLINEARITY ascending[] = {{{0, -10}, 0, 0}, {{10, 0}, 10, 0}, {{0, 10}, 30, 0}};
  NONLINEARITY descending[] = {{{0, -10}, 30, 0}, {{10, 0}, 20, 0}, {{0, 10}, 0, 0}};
  NEEDLE_SCALE up = needle_scale_build(ascending, 3, {0, 0});
  NEEDLE_SCALE down = needle_scale_build(descending, 3, {0, 0});
  struct CASE {
    const NEEDLE_SCALE& scale;
    double value, degrees;
  } cases[] = {
      {up, 0, 0},    {up, 5, 45},    {up, 10, 90},    {up, 20, 135},   {up, 30, 180},
      {down, 30, 0}, {down, 25, 45}, {down, 20, 90},  {down, 10, 135}, {down, 0, 180},
  };
  for (const CASE& c : cases) EXPECT_NEAR(needle_scale_angle(c.scale, c.value), c.degrees, 1e-9);
}

TEST(NEEDLE_SCALE, HoldsAtTheEndPointsAndShowsTheFirstForNaN) {
  NONLINEARITY descending[] = {{{0, -10}, 1, 0}, {{10, 0}, 0, 0}, {{0, 10}, -1, 0}};
  NEEDLE_SCALE scale = needle_scale_build(descending, 3, {0, 0});
  EXPECT_DOUBLE_EQ(needle_scale_angle(scale, 1.7), 0);
  EXPECT_DOUBLE_EQ(needle_scale_angle(scale, -5), 180);
  EXPECT_DOUBLE_EQ(needle_scale_angle(scale, std::numeric_limits<double>::infinity()), 0);
  EXPECT_DOUBLE_EQ(needle_scale_angle(scale, std::nan("")), 0);
}

// The altimeter's table spans a turn less half a degree: values beyond it
// carry on round the dial, a table one degree further from a full turn
// holds, and so does an infinite value.
TEST(NEEDLE_SCALE, ATableThatClosesTheCircleGoesRoundBeyondItsEnds) {
  NONLINEARITY altimeter[] = {{{156, 41}, 0, 0}, {{155, 41}, 999, 0}};
  NEEDLE_SCALE dial = needle_scale_build(altimeter, 2, {155, 150});
  const double per_unit = (dial.angles[1] - dial.angles[0]) / 999;
  struct CASE {
    double value, reads;  // the value the hand shows on the dial
  } cases[] = {{-250, 750}, {-1, 999}, {-999, 1}, {-1250, 750}, {1000, 1000}, {1500, 500}, {2999.5, 999.5}};
  for (const CASE& c : cases) {
    double angle = needle_scale_angle(dial, c.value);
    EXPECT_GE(angle, dial.angles[0]) << c.value;
    EXPECT_LT(angle, dial.angles[0] + 360) << c.value;
    // Up to the ends' slope's share of the half-degree gap per turn.
    EXPECT_NEAR(angle, dial.angles[0] + std::fmod(c.reads * per_unit, 360.0), 1.1) << c.value;
  }
  EXPECT_DOUBLE_EQ(needle_scale_angle(dial, -std::numeric_limits<double>::infinity()), dial.angles[0]);
  EXPECT_DOUBLE_EQ(needle_scale_angle(dial, std::nan("")), dial.angles[0]);

  // 358.5 degrees: more than a degree short of a turn, so it holds.
  NONLINEARITY short_of_a_turn[] = {{{0, -10}, 0, 0.75}, {{0, -10}, 999, 359.25}};
  NEEDLE_SCALE held = needle_scale_build(short_of_a_turn, 2, {0, 0});
  EXPECT_DOUBLE_EQ(needle_scale_angle(held, -250), 0.75);
  EXPECT_DOUBLE_EQ(needle_scale_angle(held, 1500), 359.25);
}

// A scale through 12 o'clock keeps climbing instead of wrapping to 0, so the
// values between its points lie on the arc between them.
TEST(NEEDLE_SCALE, RunsOnPastAFullTurn) {
  NONLINEARITY table[] = {{{-10, 0}, 0, 0}, {{0, -10}, 1, 0}, {{10, 0}, 2, 0}};
  NEEDLE_SCALE scale = needle_scale_build(table, 3, {0, 0});
  EXPECT_DOUBLE_EQ(needle_scale_angle(scale, 0), 270);
  EXPECT_DOUBLE_EQ(needle_scale_angle(scale, 1.5), 405);
}

// Pivot at the origin. A table runs clockwise unless that is more than a
// turn in all; then counter-clockwise, unless that is more than a turn too.
TEST(NEEDLE_SCALE, ATableListedCounterClockwiseRunsCounterClockwise) {
  const PIXPOINT up = {0, -10}, right = {10, 0}, down = {0, 10}, left = {-10, 0};
  struct CASE {
    const char* what;
    std::vector<PIXPOINT> points;
    bool counter_clockwise;
    double sweep;  // signed: below 0 counter-clockwise
  } cases[] = {
      {"values rising to the left, half a turn", {up, left, down}, true, -180},
      {"three quarters to the left", {up, left, down, right}, true, -270},
      {"the same points clockwise", {up, right, down, left}, false, 270},
      {"a two-point table is never more than a turn", {up, left}, false, 270},
      {"a turn exactly stays clockwise", {up, right, down, left, up}, false, 360},
      {"more than a turn either way stays clockwise", {up, down, up, down}, false, 540},
  };
  for (const CASE& c : cases) {
    std::vector<NONLINEARITY> table;
    for (size_t i = 0; i < c.points.size(); ++i) table.push_back({c.points[i], double(i), 0});
    NEEDLE_SCALE scale = needle_scale_build(table.data(), uint32_t(table.size()), {0, 0});
    EXPECT_EQ(scale.counter_clockwise, c.counter_clockwise) << c.what;
    EXPECT_NEAR(scale.angles.back() - scale.angles.front(), c.sweep, 1e-9) << c.what;
  }
}

// Between its points a counter-clockwise dial's needle stays on the arc
// between them, and beyond them it holds at the ends.
TEST(NEEDLE_SCALE, ACounterClockwiseDialInterpolatesOnItsOwnSide) {
  NONLINEARITY tacho[] = {{{0, -10}, 0, 0}, {{-10, 0}, 50, 0}, {{0, 10}, 100, 0}};
  NEEDLE_SCALE scale = needle_scale_build(tacho, 3, {0, 0});
  struct CASE {
    double value, direction;
  } cases[] = {{0, 0}, {25, 315}, {50, 270}, {75, 225}, {100, 180}, {-10, 0}, {130, 180}};
  for (const CASE& c : cases) {
    double direction = std::fmod(needle_scale_angle(scale, c.value) + 720, 360.0);
    EXPECT_NEAR(direction, c.direction, 1e-9) << c.value;
  }
}

// A counter-clockwise table that closes the circle goes round it too,
// within the turn it covers (up to the end segment's slope against the
// table's own: a few tenths of a degree here).
TEST(NEEDLE_SCALE, ACounterClockwiseTableThatClosesTheCircleGoesRound) {
  NONLINEARITY dial[] = {{{0, -10}, 0, 0}, {{-10, 0}, 25, 0}, {{0, 10}, 50, 0}, {{10, 0}, 75, 0}, {{1, -1000}, 100, 0}};
  NEEDLE_SCALE scale = needle_scale_build(dial, 5, {0, 0});
  ASSERT_TRUE(scale.counter_clockwise);
  double last = scale.angles.back();
  for (auto [value, reads] : {std::pair{110.0, 10.0}, {-25.0, 75.0}, {150.0, 50.0}}) {
    double angle = needle_scale_angle(scale, value);
    EXPECT_GE(angle, last) << value;
    EXPECT_LE(angle, scale.angles.front()) << value;
    EXPECT_NEAR(angle, needle_scale_angle(scale, reads), 0.5) << value;
  }
}

TEST(NEEDLE_SCALE, OwnDegreesTakePrecedenceOverThePoint) {
  NONLINEARITY table[] = {{{0, -10}, 0, 30}, {{10, 0}, 1, 0}};
  NEEDLE_SCALE scale = needle_scale_build(table, 2, {0, 0});
  EXPECT_DOUBLE_EQ(needle_scale_angle(scale, 0), 30);
  EXPECT_DOUBLE_EQ(needle_scale_angle(scale, 1), 90);
}

TEST(NEEDLE_LIMIT, MovesAtMostTheLimitPerTick) {
  struct CASE {
    double shown, target;
    int32_t limit;
    double next;
  } cases[] = {{0, 100, 6, 6}, {100, 0, 6, 94}, {10, 13, 6, 13}, {0, 100, 0, 100}, {0, -50, -1, -50}};
  for (const CASE& c : cases)
    EXPECT_DOUBLE_EQ(needle_angle_limit(c.shown, c.target, c.limit), c.next)
        << c.shown << " -> " << c.target << " by " << c.limit;
}

}  // namespace
