// Runs value callbacks and mouse functions the way a host does: through the
// element records and mouse areas, after filling the token variables.
#pragma once

#include <cmath>
#include <limits>

#include "tests/support/recording_host.h"

inline constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double INF = std::numeric_limits<double>::infinity();

// Token values that must never fault, whatever a callback makes of them.
inline constexpr double HOSTILE_VALUES[] = {NaN, INF, -INF, 1e300, -1e300, 2147483648.0,
                                            -2147483649.0, 9.3e18, -9.3e18, -0.0};

inline double needle_value(ELEMENT_NEEDLE* needle, double token) {
  set_number(needle->source, token);
  return needle->callback(needle);
}

inline double icon_value(ELEMENT_ICON* icon, double token) {
  set_number(icon->source, token);
  return icon->callback(icon);
}

inline double icon_value_integer(ELEMENT_ICON* icon, int32_t token) {
  set_integer(icon->source, token);
  return icon->callback(icon);
}

// The mouse function of a gauge's area `index`, called with a click at (x, y)
// inside it.
inline int32_t click_area(const char* gauge, int index, int32_t x = 0, int32_t y = 0,
                          uint32_t flags = MOUSE_LEFTSINGLE) {
  const MOUSERECT& area = tiveron_module().find_gauge(gauge)->mouse_rects[index];
  MOUSE_CLICK click = {x, y, tiveron_module().find_gauge(gauge)};
  return area.action.function(&click, flags);
}

// Same value, same bits: tells −0.0 from +0.0 and lets NaN equal NaN.
#define EXPECT_SAME_DOUBLE(actual, expected)                                        \
  do {                                                                              \
    double a_ = (actual), e_ = (expected);                                          \
    if (std::isnan(e_))                                                             \
      EXPECT_TRUE(std::isnan(a_)) << #actual << " = " << a_;                        \
    else {                                                                          \
      EXPECT_EQ(a_, e_) << #actual;                                                 \
      EXPECT_EQ(std::signbit(a_), std::signbit(e_)) << #actual << " sign";          \
    }                                                                               \
  } while (0)
