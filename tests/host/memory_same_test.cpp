// The comparison pictures are held to each other by: every length, a
// difference anywhere, in the blocks it folds or in the bytes after them.
#include "host/core/memory_same.h"

#include <gtest/gtest.h>

#include <vector>

TEST(MemorySame, FindsADifferenceAtAnyByteOfAnyLength) {
  for (size_t size : {size_t{0}, size_t{1}, size_t{7}, size_t{63}, size_t{64}, size_t{65}, size_t{200}, size_t{4096}}) {
    std::vector<unsigned char> a(size), b;
    for (size_t i = 0; i < size; ++i) a[i] = static_cast<unsigned char>(i * 37 + 11);
    b = a;
    EXPECT_TRUE(memory_same(a.data(), b.data(), size)) << size;
    for (size_t at = 0; at < size; ++at) {
      b[at] ^= 0x80;
      EXPECT_FALSE(memory_same(a.data(), b.data(), size)) << size << " bytes, differing at " << at;
      b[at] = a[at];
    }
  }
}

TEST(MemorySame, ReadsNoFurtherThanItIsTold) {
  // Blocks that differ past the length asked about are the same.
  std::vector<unsigned char> a(130, 1), b(130, 1);
  b[129] = 2;
  EXPECT_TRUE(memory_same(a.data(), b.data(), 129));
  EXPECT_FALSE(memory_same(a.data(), b.data(), 130));
  // Any alignment.
  EXPECT_TRUE(memory_same(a.data() + 3, b.data() + 1, 100));
}
