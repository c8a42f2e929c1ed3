// The map's own sine and cosine: within one unit in the last place of the
// C library's (which is nearly always correctly rounded), exact where the
// answer is, and sane at the ends of the double range.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "map/trigonometry.h"

namespace {

double ulps_apart(double a, double b) {
  if (a == b) return 0;
  double ulp = std::nextafter(std::fabs(b), INFINITY) - std::fabs(b);
  return std::fabs(a - b) / ulp;
}

uint64_t bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

TEST(Trigonometry, WithinOneUlpOfTheCLibraryEverywhere) {
  // Small angles, headings, multiples of π/2 (where the reduction cancels
  // most bits), and magnitudes up to the largest double.
  uint64_t state = 88172645463325252ull;
  auto next = [&] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  double worst = 0;
  int agree = 0, total = 0;
  for (int i = 0; i < 400000; ++i) {
    double u = static_cast<double>(next() >> 11) / 9007199254740992.0;
    double x;
    switch (i % 4) {
      case 0: x = u * 20 - 10; break;
      case 1: x = u * 2e-3 - 1e-3; break;
      case 2: x = std::ldexp(u, static_cast<int>(next() % 1020)); break;
      default: x = static_cast<double>(next() % 100000) * 1.5707963267948966 + (u - 0.5) * 1e-6; break;
    }
    for (bool cosine : {false, true}) {
      double ours = cosine ? trigonometry_cos(x) : trigonometry_sin(x);
      double theirs = cosine ? std::cos(x) : std::sin(x);
      worst = std::max(worst, ulps_apart(ours, theirs));
      agree += ours == theirs;
      ++total;
    }
  }
  EXPECT_LE(worst, 1.0);
  EXPECT_GT(agree, total * 95 / 100) << "the polynomials are not the minimax ones";
}

TEST(Trigonometry, ExactValuesAndSigns) {
  EXPECT_EQ(bits(trigonometry_sin(-0.0)), bits(-0.0));
  EXPECT_EQ(bits(trigonometry_sin(0.0)), bits(0.0));
  EXPECT_EQ(trigonometry_cos(0.0), 1.0);
  EXPECT_EQ(trigonometry_cos(-0.0), 1.0);
  EXPECT_EQ(trigonometry_sin(5e-324), 5e-324);
  EXPECT_EQ(trigonometry_sin(1.5707963267948966), 1.0);
  EXPECT_EQ(trigonometry_sin(-1.5707963267948966), -1.0);
  EXPECT_EQ(trigonometry_cos(3.141592653589793), -1.0);
  // The doubles nearest π and π/2 are not them: what is left is the gap.
  EXPECT_EQ(trigonometry_sin(3.141592653589793), 1.2246467991473532e-16);
  EXPECT_EQ(trigonometry_cos(1.5707963267948966), 6.123233995736766e-17);
  // Far out, where x87 reductions give up.
  EXPECT_EQ(trigonometry_sin(1e22), std::sin(1e22));
  EXPECT_EQ(trigonometry_cos(1e22), std::cos(1e22));
  EXPECT_LE(ulps_apart(trigonometry_sin(1.7976931348623157e308), std::sin(1.7976931348623157e308)), 1.0);
  for (double x : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity()}) {
    EXPECT_TRUE(std::isnan(trigonometry_sin(x)));
    EXPECT_TRUE(std::isnan(trigonometry_cos(x)));
  }
}

// sin² + cos² stays 1 across quadrant boundaries: a quadrant picked wrong
// shows as a sign or a swap, which this and the ulp test together catch.
TEST(Trigonometry, QuadrantsAroundTheCircle) {
  for (int k = -40; k <= 40; ++k)
    for (double d : {-1e-9, 0.0, 1e-9, 0.3, -0.3}) {
      double x = k * 0.7853981633974483 + d;
      double s = trigonometry_sin(x), c = trigonometry_cos(x);
      EXPECT_NEAR(s * s + c * c, 1.0, 4e-16) << x;
      EXPECT_EQ(std::signbit(s), std::signbit(std::sin(x))) << x;
      EXPECT_EQ(std::signbit(c), std::signbit(std::cos(x))) << x;
    }
}

}  // namespace
