// A flight's recording as changes: a player that applies them in order
// holds each frame exactly, and a change carries only the tiles that
// differ, whether they are found by comparing whole frames or only where
// the renderer says the picture changed.
#include "host/report/frame_delta.h"
#include "host/report/frame_tiles.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <cstring>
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

// The frame as the renderer would draw it: premultiplied ARGB, opaque,
// but for pixels of the odd rows left see-through black, which over black
// is the black the RGB frame holds.
cairo_surface_t* picture_of(const std::vector<uint8_t>& rgb, SIZE size) {
  cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
  cairo_surface_flush(picture);
  for (int32_t y = 0; y < size.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(picture) +
                                            static_cast<size_t>(y) * cairo_image_surface_get_stride(picture));
    for (int32_t x = 0; x < size.width; ++x) {
      const uint8_t* p = &rgb[(static_cast<size_t>(y) * size.width + x) * 3];
      uint32_t colour = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
      row[x] = colour == 0 && y % 2 ? 0 : 0xFF000000 | colour;
    }
  }
  cairo_surface_mark_dirty(picture);
  return picture;
}

// What changed from scene n - 1 to scene n: the square where it was and
// where it is (as pieces, where it wraps), and the corner pixel.
SCREEN_DAMAGE scene_damage(SIZE size, int n) {
  SCREEN_DAMAGE damage;
  for (int k : {n - 1, n})
    for (int32_t dy = 0; dy < 5; ++dy)
      for (int32_t dx = 0; dx < 5; ++dx) damage.add({(k + dx) % size.width, (2 * k + dy) % size.height, 1, 1});
  damage.add({size.width - 1, size.height - 1, 1, 1});
  return damage;
}

TEST(FRAME_DELTA, DamageFindsWhatComparingWholeFramesFinds) {
  for (SIZE size : {SIZE{37, 21}, SIZE{16, 16}, SIZE{5, 5}, SIZE{100, 3}, SIZE{3, 70}}) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    FRAME_DELTA_ENCODER damaged, whole;
    for (int n = 0; n < 40; ++n) {
      std::vector<uint8_t> frame = scene(size, n);
      // The black of scene 0's field, to meet see-through pixels.
      if (n == 5) frame.assign(frame.size(), 0);
      cairo_surface_t* picture = picture_of(frame, size);
      SCREEN_DAMAGE damage = n == 5 || n == 6 ? screen_damage_whole(size.width, size.height) : scene_damage(size, n);
      FRAME_DELTA a = damaged.encode(picture, damage, n % 13 == 0);
      FRAME_DELTA b = whole.encode(frame.data(), size.width, size.height, n % 13 == 0);
      cairo_surface_destroy(picture);
      EXPECT_EQ(frame_delta_regions(a), frame_delta_regions(b)) << "frame " << n;
      EXPECT_EQ(a.rgb, b.rgb) << "frame " << n;
      EXPECT_EQ(a.key, b.key);
    }
  }
}

// Outside the damage nothing is looked at, so what changed there is not
// sent: the damage is the renderer's word.
TEST(FRAME_DELTA, OnlyTheDamagedTilesAreCompared) {
  SIZE size{64, 32};
  FRAME_DELTA_ENCODER encoder;
  std::vector<uint8_t> frame = blank(size);
  cairo_surface_t* first = picture_of(frame, size);
  encoder.encode(first, screen_damage_whole(size.width, size.height), true);
  cairo_surface_destroy(first);
  pixel_set(frame, size, 3, 3, 1, 2, 3);
  pixel_set(frame, size, 40, 20, 1, 2, 3);
  cairo_surface_t* second = picture_of(frame, size);
  SCREEN_DAMAGE damage;
  damage.add({38, 18, 4, 4});
  FRAME_DELTA delta = encoder.encode(second, damage, false);
  cairo_surface_destroy(second);
  EXPECT_EQ(frame_delta_regions(delta), std::vector<int32_t>({32, 16, 16, 16, 0, 0}));
}

// The tiles a rectangle touches, cut at the frame's edges; one outside
// touches none.
TEST(FRAME_DELTA, DamageTouchesTheTilesUnderIt) {
  SIZE size{40, 20};  // three tiles by two
  struct CASE {
    SCREEN_RECT rect;
    std::vector<uint8_t> tiles;
  } cases[] = {
      {{0, 0, 1, 1}, {1, 0, 0, 0, 0, 0}},
      {{15, 15, 2, 2}, {1, 1, 0, 1, 1, 0}},
      {{33, 17, 100, 100}, {0, 0, 0, 0, 0, 1}},
      {{-10, -10, 12, 30}, {1, 0, 0, 1, 0, 0}},
      {{40, 0, 5, 5}, {0, 0, 0, 0, 0, 0}},
      {{0, 0, 0, 5}, {0, 0, 0, 0, 0, 0}},
      {{2147483600, 0, 2147483647, 4}, {0, 0, 0, 0, 0, 0}},
  };
  for (const CASE& c : cases) {
    SCREEN_DAMAGE damage;
    damage.add(c.rect);
    EXPECT_EQ(frame_tiles_touched(damage, size.width, size.height), c.tiles) << c.rect.x << ", " << c.rect.y;
  }
}

// The live view's pages: one sent every picture, one every third, one
// that joins late; each gets from the shared tiles what comparing the
// whole frames it was sent gives, and a new picture shares every tile the
// damage did not touch.
TEST(FRAME_TILES, EachPageGetsWhatComparingItsFramesGives) {
  for (SIZE size : {SIZE{37, 21}, SIZE{16, 16}, SIZE{5, 5}, SIZE{100, 3}}) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    struct PAGE {
      int every, from;
      FRAME_DELTA_ENCODER whole;
      std::shared_ptr<const FRAME_TILES> shown;
    } pages[] = {{1, 0, {}, {}}, {3, 0, {}, {}}, {1, 20, {}, {}}};
    std::shared_ptr<const FRAME_TILES> tiles;
    for (int n = 0; n < 40; ++n) {
      std::vector<uint8_t> frame = scene(size, n);
      cairo_surface_t* picture = picture_of(frame, size);
      SCREEN_DAMAGE damage = scene_damage(size, n);
      std::shared_ptr<const FRAME_TILES> next = frame_tiles_next(tiles, picture, damage);
      cairo_surface_destroy(picture);
      if (tiles) {
        std::vector<uint8_t> touched = frame_tiles_touched(damage, size.width, size.height);
        for (size_t i = 0; i < touched.size(); ++i)
          if (!touched[i]) {
            EXPECT_EQ(next->tiles[i], tiles->tiles[i]) << "tile " << i << " of frame " << n;
          }
      }
      tiles = next;
      for (PAGE& page : pages) {
        if (n < page.from || (n - page.from) % page.every) continue;
        FRAME_DELTA got = frame_tiles_delta(page.shown.get(), *tiles);
        FRAME_DELTA want = page.whole.encode(frame.data(), size.width, size.height, false);
        page.shown = tiles;
        EXPECT_EQ(got.key, want.key) << "frame " << n << ", every " << page.every;
        EXPECT_EQ(frame_delta_regions(got), frame_delta_regions(want)) << "frame " << n << ", every " << page.every;
        EXPECT_EQ(got.rgb, want.rgb) << "frame " << n << ", every " << page.every;
      }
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
