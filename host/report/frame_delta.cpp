/*
 * Packs the difference between successive frames into a small picture and a region list, and
 * unpacks it again. The encoder compares each frame with the copy it keeps of the last one, so
 * deltas must be applied in the order they were encoded, starting from a key frame.
 */
#include "host/report/frame_delta.h"

#include <algorithm>
#include <cstring>

namespace {

// Compares row by row and stops at the first difference. Rows are 3 bytes a pixel without padding,
// and the caller must clip w and h to the frame.
bool tile_changed(const uint8_t* a, const uint8_t* b, int32_t width, int32_t x, int32_t y, int32_t w, int32_t h) {
  size_t stride = static_cast<size_t>(width) * 3;
  for (int32_t row = y; row < y + h; ++row) {
    size_t at = row * stride + static_cast<size_t>(x) * 3;
    if (std::memcmp(a + at, b + at, static_cast<size_t>(w) * 3) != 0) return true;
  }
  return false;
}

void region_copy(const uint8_t* from, int32_t from_width, int32_t from_x, int32_t from_y, uint8_t* to,
                 int32_t to_width, int32_t to_x, int32_t to_y, int32_t w, int32_t h) {
  for (int32_t row = 0; row < h; ++row)
    std::memcpy(to + ((static_cast<size_t>(to_y) + row) * to_width + to_x) * 3,
                from + ((static_cast<size_t>(from_y) + row) * from_width + from_x) * 3, static_cast<size_t>(w) * 3);
}

}  // namespace

FRAME_DELTA FRAME_DELTA_ENCODER::encode(const uint8_t* rgb, int32_t width, int32_t height, bool key) {
  FRAME_DELTA delta;
  size_t bytes = static_cast<size_t>(width) * height * 3;
  // An empty frame gives no regions, even when a key was asked for, and forgets the previous
  // frame, so the next real one is sent whole.
  if (width <= 0 || height <= 0) {
    previous_.clear();
    width_ = height_ = 0;
    return delta;
  }
  // The kept size starts at 0 x 0, which makes the first frame a key. Past this block previous_
  // has the size of rgb, as the tile comparison needs.
  if (key || width != width_ || height != height_) {
    delta.key = true;
    delta.regions.push_back({0, 0, width, height, 0, 0});
    delta.width = width;
    delta.height = height;
    delta.rgb.assign(rgb, rgb + bytes);
    previous_ = delta.rgb;
    width_ = width;
    height_ = height;
    return delta;
  }

  // Each run of changed tiles along a row of tiles is one region; regions
  // are laid in shelves one tile high, as wide as the frame at most.
  int32_t shelf_x = 0, shelves = 0, widest = 0;
  for (int32_t y = 0; y < height; y += FRAME_DELTA_TILE) {
    int32_t h = std::min(FRAME_DELTA_TILE, height - y);
    for (int32_t x = 0; x < width;) {
      if (!tile_changed(rgb, previous_.data(), width, x, y, std::min(FRAME_DELTA_TILE, width - x), h)) {
        x += FRAME_DELTA_TILE;
        continue;
      }
      // `end` steps in whole tiles and may pass the right edge. In a frame 40 wide with the tiles
      // at 16 and 32 changed, it goes 32, 48, is clipped to 40, and w is 24.
      int32_t end = x + FRAME_DELTA_TILE;
      while (end < width && tile_changed(rgb, previous_.data(), width, end, y, std::min(FRAME_DELTA_TILE, width - end), h))
        end += FRAME_DELTA_TILE;
      end = std::min(end, width);
      int32_t w = end - x;
      // With width 40, a second region 24 wide would reach 48, so it opens a new shelf at from_x
      // 0, from_y 16. No region is wider than the frame, so a fresh shelf has room for it.
      if (shelves == 0 || shelf_x + w > width) {
        ++shelves;
        shelf_x = 0;
      }
      delta.regions.push_back({x, y, w, h, shelf_x, (shelves - 1) * FRAME_DELTA_TILE});
      shelf_x += w;
      widest = std::max(widest, shelf_x);
      // The tile after the run was just found unchanged.
      x = end + FRAME_DELTA_TILE;
    }
  }
  if (delta.regions.empty()) return delta;
  delta.width = widest;
  delta.height = shelves * FRAME_DELTA_TILE;
  delta.rgb.assign(static_cast<size_t>(delta.width) * delta.height * 3, 0);
  for (const FRAME_DELTA_REGION& r : delta.regions) {
    region_copy(rgb, width, r.x, r.y, delta.rgb.data(), delta.width, r.from_x, r.from_y, r.width, r.height);
    // Bringing just the changed regions up to date is enough: the other tiles were found equal, so
    // previous_ now matches rgb throughout.
    region_copy(rgb, width, r.x, r.y, previous_.data(), width, r.x, r.y, r.width, r.height);
  }
  return delta;
}

void frame_delta_apply(const FRAME_DELTA& delta, std::vector<uint8_t>& frame, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return;
  if (delta.key || frame.size() != static_cast<size_t>(width) * height * 3)
    frame.assign(static_cast<size_t>(width) * height * 3, 0);
  for (const FRAME_DELTA_REGION& r : delta.regions)
    // A region must lie inside both pictures; one that does not is skipped.
    if (r.x >= 0 && r.y >= 0 && r.width > 0 && r.height > 0 && r.x + r.width <= width && r.y + r.height <= height &&
        r.from_x >= 0 && r.from_y >= 0 && r.from_x + r.width <= delta.width && r.from_y + r.height <= delta.height &&
        delta.rgb.size() == static_cast<size_t>(delta.width) * delta.height * 3)
    region_copy(delta.rgb.data(), delta.width, r.from_x, r.from_y, frame.data(), width, r.x, r.y, r.width, r.height);
}

// Six numbers a region, flat: the region traced in encode, if first in the top row, gives 16, 0,
// 24, 16, 0, 0 when the frame is at least 16 high.
std::vector<int32_t> frame_delta_regions(const FRAME_DELTA& delta) {
  std::vector<int32_t> regions;
  regions.reserve(delta.regions.size() * 6);
  for (const FRAME_DELTA_REGION& r : delta.regions)
    regions.insert(regions.end(), {r.x, r.y, r.width, r.height, r.from_x, r.from_y});
  return regions;
}
