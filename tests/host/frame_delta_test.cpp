// A flight's recording as changes: a player that applies them in order
// holds each frame exactly, and a change carries only the tiles that
// differ.
#include "host/report/frame_delta.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct SIZE {
  int32_t width, height;
};

std::vector<uint8_t> blank(SIZE size, uint8_t value = 40) {
  return std::vector<uint8_t>(static_cast<size_t>(size.width) * size.height * 3, value);
}

void pixel_set(std::vector<uint8_t>& frame, SIZE size, int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b) {
  size_t at = (static_cast<size_t>(y) * size.width + x) * 3;
  frame[at] = r;
  frame[at + 1] = g;
  frame[at + 2] = b;
}

// Frame n: a grey field, a 5-pixel square moving one pixel right and two
// down per frame, wrapping, and a pixel in the last corner that flips
// every third frame.
std::vector<uint8_t> scene(SIZE size, int n) {
  std::vector<uint8_t> frame = blank(size);
  for (int32_t dy = 0; dy < 5; ++dy)
    for (int32_t dx = 0; dx < 5; ++dx)
      pixel_set(frame, size, (n + dx) % size.width, (2 * n + dy) % size.height, static_cast<uint8_t>(n * 7), 200,
                static_cast<uint8_t>(dx * 50));
  if (n % 3 == 0) pixel_set(frame, size, size.width - 1, size.height - 1, 255, 0, 0);
  return frame;
}

TEST(FRAME_DELTA, AppliedInOrderTheyGiveEveryFrame) {
  for (SIZE size : {SIZE{37, 21}, SIZE{16, 16}, SIZE{5, 5}, SIZE{100, 3}, SIZE{3, 70}}) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    FRAME_DELTA_ENCODER encoder;
    std::vector<uint8_t> played;
    for (int n = 0; n < 40; ++n) {
      std::vector<uint8_t> frame = scene(size, n);
      FRAME_DELTA delta = encoder.encode(frame.data(), size.width, size.height, n % 13 == 0);
      EXPECT_EQ(delta.key, n % 13 == 0) << n;
      ASSERT_EQ(delta.rgb.size(), static_cast<size_t>(delta.width) * delta.height * 3);
      EXPECT_LE(delta.width, size.width);
      frame_delta_apply(delta, played, size.width, size.height);
      ASSERT_EQ(played, frame) << "frame " << n;
    }
  }
}

TEST(FRAME_DELTA, AnUnchangedFrameCarriesNothing) {
  SIZE size{40, 20};
  FRAME_DELTA_ENCODER encoder;
  std::vector<uint8_t> frame = scene(size, 4);
  encoder.encode(frame.data(), size.width, size.height, true);
  FRAME_DELTA delta = encoder.encode(frame.data(), size.width, size.height, false);
  EXPECT_FALSE(delta.key);
  EXPECT_TRUE(delta.regions.empty());
  EXPECT_TRUE(delta.rgb.empty());
  EXPECT_EQ(delta.width, 0);
}

// One changed pixel: its tile alone, cut at the frame's edge.
TEST(FRAME_DELTA, OnePixelIsItsTile) {
  SIZE size{40, 20};  // tiles 16, 16, 8 wide and 16, 4 high
  struct CASE {
    int32_t x, y;
    FRAME_DELTA_REGION region;
  } cases[] = {
      {0, 0, {0, 0, 16, 16, 0, 0}},
      {17, 3, {16, 0, 16, 16, 0, 0}},
      {39, 0, {32, 0, 8, 16, 0, 0}},
      {20, 19, {16, 16, 16, 4, 0, 0}},
      {39, 19, {32, 16, 8, 4, 0, 0}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    FRAME_DELTA_ENCODER encoder;
    std::vector<uint8_t> frame = blank(size);
    encoder.encode(frame.data(), size.width, size.height, true);
    pixel_set(frame, size, c.x, c.y, 1, 2, 3);
    FRAME_DELTA delta = encoder.encode(frame.data(), size.width, size.height, false);
    ASSERT_EQ(delta.regions.size(), 1u);
    const FRAME_DELTA_REGION& r = delta.regions[0];
    EXPECT_EQ(std::vector<int32_t>({r.x, r.y, r.width, r.height, r.from_x, r.from_y}),
              std::vector<int32_t>({c.region.x, c.region.y, c.region.width, c.region.height, 0, 0}));
    EXPECT_EQ(delta.width, c.region.width);
    EXPECT_EQ(delta.height, FRAME_DELTA_TILE);
  }
}

// Changed tiles side by side are one region; apart, two, laid next to each
// other in the picture; a row that does not fit starts a shelf below.
TEST(FRAME_DELTA, RegionsArePackedInShelves) {
  SIZE size{64, 48};  // four tiles by three
  FRAME_DELTA_ENCODER encoder;
  std::vector<uint8_t> frame = blank(size);
  encoder.encode(frame.data(), size.width, size.height, true);
  for (int32_t x : {1, 17, 50}) pixel_set(frame, size, x, 0, 9, 9, 9);  // tiles 0, 1 and 3 of row 0
  for (int32_t x : {0, 16, 32, 48}) pixel_set(frame, size, x, 40, 9, 9, 9);  // all of row 2
  FRAME_DELTA delta = encoder.encode(frame.data(), size.width, size.height, false);
  ASSERT_EQ(delta.regions.size(), 3u);
  auto same = [](const FRAME_DELTA_REGION& r, std::vector<int32_t> want) {
    return std::vector<int32_t>({r.x, r.y, r.width, r.height, r.from_x, r.from_y}) == want;
  };
  EXPECT_TRUE(same(delta.regions[0], {0, 0, 32, 16, 0, 0}));
  EXPECT_TRUE(same(delta.regions[1], {48, 0, 16, 16, 32, 0}));
  EXPECT_TRUE(same(delta.regions[2], {0, 32, 64, 16, 0, 16})) << "too wide for the first shelf's rest";
  EXPECT_EQ(delta.width, 64);
  EXPECT_EQ(delta.height, 32);
}

TEST(FRAME_DELTA, ANewSizeIsAKeyFrame) {
  FRAME_DELTA_ENCODER encoder;
  std::vector<uint8_t> small = scene({20, 10}, 1), large = scene({30, 10}, 1);
  encoder.encode(small.data(), 20, 10, true);
  FRAME_DELTA delta = encoder.encode(large.data(), 30, 10, false);
  EXPECT_TRUE(delta.key);
  ASSERT_EQ(delta.regions.size(), 1u);
  EXPECT_EQ(delta.width, 30);
  EXPECT_EQ(delta.rgb, large);
  EXPECT_TRUE(encoder.encode(nullptr, 0, 0, false).regions.empty()) << "an empty panel has nothing to carry";
}

// A region that does not fit the frame or the picture is skipped, not
// copied past either's end.
TEST(FRAME_DELTA, ARegionOutsideIsSkipped) {
  SIZE size{8, 8};
  FRAME_DELTA delta;
  delta.width = 4;
  delta.height = 4;
  delta.rgb.assign(4 * 4 * 3, 200);
  for (FRAME_DELTA_REGION region : {FRAME_DELTA_REGION{6, 0, 4, 4, 0, 0}, FRAME_DELTA_REGION{0, 0, 4, 4, 1, 0},
                                    FRAME_DELTA_REGION{-1, 0, 2, 2, 0, 0}, FRAME_DELTA_REGION{0, 0, 0, 2, 0, 0}}) {
    delta.regions = {region};
    std::vector<uint8_t> frame = blank(size);
    frame_delta_apply(delta, frame, size.width, size.height);
    EXPECT_EQ(frame, blank(size)) << region.x << ", " << region.from_x;
  }
  delta.regions = {{4, 4, 4, 4, 0, 0}};
  std::vector<uint8_t> frame = blank(size);
  frame_delta_apply(delta, frame, size.width, size.height);
  EXPECT_EQ(frame[(7 * 8 + 7) * 3], 200) << "one that fits is copied";
  EXPECT_EQ(frame[0], 40);
}

}  // namespace
