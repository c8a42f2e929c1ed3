// Whether two blocks hold the same bytes, for the pictures and drawing
// surfaces a flight compares frame by frame (megabytes a second), in
// gaugehost and in its runners. memcmp would do, but the
// Windows C runtime that Wine provides compares a byte at a time, which
// made the comparisons a tenth of gaugehost.exe's flight under Wine; this
// compares eight bytes at a time, and the compiler widens it further.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

inline bool memory_same(const void* a, const void* b, size_t size) {
  const auto* p = static_cast<const unsigned char*>(a);
  const auto* q = static_cast<const unsigned char*>(b);
  // Blocks of 64 bytes, each folded into one word before it is tested.
  constexpr size_t WORDS = 8;
  for (; size >= WORDS * 8; p += WORDS * 8, q += WORDS * 8, size -= WORDS * 8) {
    uint64_t differ = 0;
    for (size_t i = 0; i < WORDS; ++i) {
      uint64_t x, y;
      std::memcpy(&x, p + i * 8, 8);
      std::memcpy(&y, q + i * 8, 8);
      differ |= x ^ y;
    }
    if (differ) return false;
  }
  for (; size; ++p, ++q, --size)
    if (*p != *q) return false;
  return true;
}
