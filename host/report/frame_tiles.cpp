/*
 * Keeps each frame as a grid of shared, immutable tiles and works out the delta between two such
 * frames. A new frame borrows its predecessor's tile objects wherever the pixels are the same, so
 * the later comparison can settle most of those by pointer. The two frames compared need not be
 * neighbours, which lets one chain of frames serve receivers that last saw different ones. Tile
 * size, damage marking and region layout come from the frame delta code, so both must agree on the
 * tile grid.
 */
#include "host/report/frame_tiles.h"

#include <algorithm>
#include <cstring>

namespace {

using TILE = std::vector<uint8_t>;

struct TILE_PLACE {
  int32_t x, y, width, height;
};

// Tiles at the right and bottom edges are cut to the frame: at width 40, index 2 gives x 32 and
// width 8. `columns` must not be 0, which holds for every index of a frame that has tiles.
TILE_PLACE tile_place(const FRAME_TILES& frame, size_t index) {
  int32_t x = static_cast<int32_t>(index % frame.columns) * FRAME_DELTA_TILE;
  int32_t y = static_cast<int32_t>(index / frame.columns) * FRAME_DELTA_TILE;
  return {x, y, std::min(FRAME_DELTA_TILE, frame.width - x), std::min(FRAME_DELTA_TILE, frame.height - y)};
}

void tile_read(cairo_surface_t* picture, const TILE_PLACE& at, TILE& out) {
  const unsigned char* data = cairo_image_surface_get_data(picture);
  int stride = cairo_image_surface_get_stride(picture);
  // The tile is packed at its own width, so an edge tile has shorter rows; whoever copies from it
  // must step by at.width * 3.
  out.resize(static_cast<size_t>(at.width) * at.height * 3);
  uint8_t* p = out.data();
  for (int32_t y = at.y; y < at.y + at.height; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride) + at.x;
    // Premultiplied: over black, the colour is the stored value itself.
    for (int32_t x = 0; x < at.width; ++x) {
      *p++ = static_cast<uint8_t>(row[x] >> 16);
      *p++ = static_cast<uint8_t>(row[x] >> 8);
      *p++ = static_cast<uint8_t>(row[x]);
    }
  }
}

}  // namespace

std::shared_ptr<const FRAME_TILES> frame_tiles_next(const std::shared_ptr<const FRAME_TILES>& before,
                                                    cairo_surface_t* picture, const SCREEN_DAMAGE& damage) {
  cairo_surface_flush(picture);
  auto frame = std::make_shared<FRAME_TILES>();
  frame->width = std::max(0, cairo_image_surface_get_width(picture));
  frame->height = std::max(0, cairo_image_surface_get_height(picture));
  frame->columns = frame_tile_columns(frame->width);
  size_t count = static_cast<size_t>(frame->columns) * frame_tile_columns(frame->height);
  bool kept = before && before->width == frame->width && before->height == frame->height;
  // When `before` is missing or of another size every mark is 1, so the loop never reaches for its
  // tiles in the untouched branch.
  std::vector<uint8_t> touched = kept ? frame_tiles_touched(damage, frame->width, frame->height)
                                      : std::vector<uint8_t>(count, 1);
  frame->tiles.resize(count);
  // One buffer reused for all tiles; a tile gets its own allocation only when its pixels are new.
  TILE pixels;
  for (size_t i = 0; i < count; ++i) {
    if (!touched[i]) {
      frame->tiles[i] = before->tiles[i];
      continue;
    }
    tile_read(picture, tile_place(*frame, i), pixels);
    // Damage may cover pixels that were redrawn the same. Keeping the old object then saves memory
    // and lets frame_tiles_delta skip the pixel comparison.
    if (kept && *before->tiles[i] == pixels)
      frame->tiles[i] = before->tiles[i];
    else
      frame->tiles[i] = std::make_shared<const TILE>(pixels);
  }
  return frame;
}

FRAME_DELTA frame_tiles_delta(const FRAME_TILES* before, const FRAME_TILES& after) {
  size_t count = after.tiles.size();
  bool key = !before || before->width != after.width || before->height != after.height;
  std::vector<uint8_t> changed(count, 1);
  // Different objects can still hold equal pixels: a tile that changes and then changes back is a
  // new object with the old content, and need not be sent. The pointer test comes first because it
  // is cheap.
  if (!key)
    for (size_t i = 0; i < count; ++i)
      changed[i] = before->tiles[i] != after.tiles[i] && *before->tiles[i] != *after.tiles[i];
  FRAME_DELTA delta;
  if (key) {
    delta.key = true;
    // A frame without pixels is still marked as a key, but has no regions and no picture.
    if (after.width <= 0 || after.height <= 0) return delta;
    delta.regions.push_back({0, 0, after.width, after.height, 0, 0});
    delta.width = after.width;
    delta.height = after.height;
    delta.rgb.resize(static_cast<size_t>(after.width) * after.height * 3);
  } else {
    delta = frame_delta_layout(after.width, after.height, changed);
  }
  // Each region's tiles, row by row, into its place in the picture.
  for (const FRAME_DELTA_REGION& r : delta.regions)
    for (int32_t ty = r.y / FRAME_DELTA_TILE; ty * FRAME_DELTA_TILE < r.y + r.height; ++ty)
      for (int32_t tx = r.x / FRAME_DELTA_TILE; tx * FRAME_DELTA_TILE < r.x + r.width; ++tx) {
        // A tile keeps its place within its region: for a region at x 32 with from_x 48, the tile
        // at x 48 lands at 48 + (48 - 32) = 64 in the delta's picture.
        size_t index = static_cast<size_t>(ty) * after.columns + tx;
        TILE_PLACE at = tile_place(after, index);
        const TILE& tile = *after.tiles[index];
        for (int32_t y = 0; y < at.height; ++y)
          std::memcpy(delta.rgb.data() + ((static_cast<size_t>(r.from_y) + at.y - r.y + y) * delta.width + r.from_x +
                                          (at.x - r.x)) * 3,
                      tile.data() + static_cast<size_t>(y) * at.width * 3, static_cast<size_t>(at.width) * 3);
      }
  return delta;
}
