// Conversions of host values to integers, and the instruments' clamp. Tokens can hold anything, so a
// value the target type cannot hold never reaches a bare cast: not-a-number
// gives 0 and values beyond the range stop at its ends. Inside the range the
// conversion truncates toward zero, as the instruments expect.
#pragma once

#include <cstdint>
#include <limits>

constexpr int32_t truncate_to_i32(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483648.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483649.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

constexpr int64_t truncate_to_i64(double v) {
  if (!(v == v)) return 0;
  if (v >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
  if (v < -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(v);
}

// Screen coordinates add with the wrap-around of 32-bit hardware.
constexpr int32_t wrapping_add_i32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Holds a needle's value inside its dial the way every instrument does:
// strict comparisons, the upper bound first, so a value equal to a bound
// passes unchanged and not-a-number fails both tests and passes through to
// the host as it came.
constexpr double clamp_to_range(double v, double low, double high) {
  if (v > high) return high;
  if (v < low) return low;
  return v;
}
