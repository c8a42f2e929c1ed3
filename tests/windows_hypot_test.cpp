// The hypot the Windows builds' cairo calls (scripts/windows_libs_hypot.c):
// bit for bit glibc's, which the Linux renderer's cairo calls, on the edge
// cases of the double range and on the unit-length axes of turned bitmaps
// that cairo measures against one pixel.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "map/trigonometry.h"
#include "scripts/windows_libs_hypot.c"

namespace {

uint64_t bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

double from_bits(uint64_t b) {
  double v;
  std::memcpy(&v, &b, sizeof v);
  return v;
}

TEST(WindowsHypot, SameBitsAsGlibcAtTheEdges) {
  constexpr double INF = std::numeric_limits<double>::infinity();
  const double denormal = std::numeric_limits<double>::denorm_min(), largest = std::numeric_limits<double>::max();
  struct CASE {
    double x, y;
  } cases[] = {{0, 0},          {-0.0, 0},        {3, 4},           {-3, -4},          {1, 0},
               {0, -1},         {1, 1},           {1e-320, 1e-320}, {denormal, 0},     {denormal, denormal},
               {largest, 1},    {largest, largest / 2}, {1e300, 1e300}, {1e-300, 1e-300}, {0x1p511, 0x1p-511},
               {0x1p-511, 3},   {1, 0x1p-54},     {1, 0x1p-53},     {INF, 1},          {2, -INF},
               {INF, std::nan("")}, {std::nan(""), 0}};
  for (const CASE& c : cases) {
    double ours = windows_libs_hypot(c.x, c.y), glibc = std::hypot(c.x, c.y);
    if (std::isnan(glibc))
      EXPECT_TRUE(std::isnan(ours)) << c.x << ", " << c.y;
    else
      EXPECT_EQ(bits(ours), bits(glibc)) << c.x << ", " << c.y << ": " << ours << " against " << glibc;
  }
}

TEST(WindowsHypot, SameBitsAsGlibcOnTurnedAxesAndAnyDoubles) {
  // The axes of a rotation by every thousandth of a degree, as the renderer
  // makes them, scaled as a picture's scale does; then doubles of every
  // exponent, and doubles of any bits.
  uint64_t state = 0x9E3779B97F4A7C15ull;
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  int differ = 0;
  for (int k = -360000; k <= 360000; ++k) {
    double radians = k / 1000.0 * (3.141592653589793 / 180);
    double c = trigonometry_cos(radians), s = trigonometry_sin(radians), scale = 1 + (k % 7) * 0.37;
    for (auto [x, y] : {std::pair{c, s}, std::pair{c / scale, s / scale}, std::pair{s * scale, -c * scale}})
      differ += bits(windows_libs_hypot(x, y)) != bits(std::hypot(x, y));
  }
  for (int i = 0; i < 1000000; ++i) {
    double x = from_bits(next()), y = from_bits(next());
    if (i % 2) x = std::ldexp(static_cast<double>(next() >> 11), static_cast<int>(next() % 2100) - 1100);
    double ours = windows_libs_hypot(x, y), glibc = std::hypot(x, y);
    differ += !(std::isnan(ours) && std::isnan(glibc)) && bits(ours) != bits(glibc);
  }
  EXPECT_EQ(differ, 0);
}

}  // namespace
