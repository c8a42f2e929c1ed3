/*
 * Turns successive frames into deltas and applies a delta to the frame a player holds. The encoder
 * keeps the last frame as 0x00RRGGBB pixels; for each new one it marks the tiles that differ, lays
 * runs of them out in a small picture, then fills that picture and brings the kept frame up to
 * date in one pass. Both pixel sources offer the same row function, so one template serves raw RGB
 * and cairo pictures. Deltas must be applied in the order they were encoded, since each builds on
 * the frame before.
 */
#include "host/report/frame_delta.h"

#include <algorithm>
#include <cstring>

#include "host/core/memory_same.h"

namespace {

// Where a frame's pixels come from, a row's run at a time, as 0x00RRGGBB.
struct RGB_SOURCE {
  const uint8_t* rgb;
  int32_t width;
  // Rows are packed without padding, so pixel (x, y) starts at byte (y * width + x) * 3. Bytes
  // 255, 128, 0 become 0xFF8000.
  void row(int32_t x, int32_t y, int32_t n, uint32_t* out) const {
    const uint8_t* p = rgb + (static_cast<size_t>(y) * width + x) * 3;
    for (int32_t i = 0; i < n; ++i, p += 3) out[i] = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
  }
};

struct PICTURE_SOURCE {
  const unsigned char* data;
  int stride;
  void row(int32_t x, int32_t y, int32_t n, uint32_t* out) const {
    // The stride counts bytes and may exceed width * 4, so it is applied before the cast to
    // pixels. The mask below drops alpha, so that frames are compared by colour alone.
    const uint32_t* p = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride) + x;
    // Premultiplied: over black, the colour is the stored value itself.
    for (int32_t i = 0; i < n; ++i) out[i] = p[i] & 0xFFFFFF;
  }
};

void rgb_put(const uint32_t* pixels, int32_t n, uint8_t* out) {
  for (int32_t i = 0; i < n; ++i) {
    *out++ = static_cast<uint8_t>(pixels[i] >> 16);
    *out++ = static_cast<uint8_t>(pixels[i] >> 8);
    *out++ = static_cast<uint8_t>(pixels[i]);
  }
}

// Rounds up, so a partial tile at the edge counts: 40 pixels give (40 + 15) / 16 = 3 tiles, the
// last 8 pixels wide.
int32_t tiles_across(int32_t size) { return (size + FRAME_DELTA_TILE - 1) / FRAME_DELTA_TILE; }

// Widths and positions are in pixels. Nothing is checked here: the caller must know that the
// rectangle lies inside both pictures.
void region_copy(const uint8_t* from, int32_t from_width, int32_t from_x, int32_t from_y, uint8_t* to,
                 int32_t to_width, int32_t to_x, int32_t to_y, int32_t w, int32_t h) {
  for (int32_t row = 0; row < h; ++row)
    std::memcpy(to + ((static_cast<size_t>(to_y) + row) * to_width + to_x) * 3,
                from + ((static_cast<size_t>(from_y) + row) * from_width + from_x) * 3, static_cast<size_t>(w) * 3);
}

}  // namespace

int32_t frame_tile_columns(int32_t width) { return tiles_across(width); }

std::vector<uint8_t> frame_tiles_touched(const SCREEN_DAMAGE& damage, int32_t width, int32_t height) {
  int32_t columns = tiles_across(width), rows = tiles_across(height);
  std::vector<uint8_t> touched(static_cast<size_t>(columns) * rows, 0);
  for (const SCREEN_RECT& rect : damage.rects) {
    // Clipped to the frame first, or the tile numbers below could fall outside `touched`.
    SCREEN_RECT r = screen_rect_meet(rect, {0, 0, width, height});
    if (r.empty()) continue;
    // The last pixel inside picks the last tile, not the edge after it: x 10 and width 10 end at
    // pixel 19, so tiles 0 and 1; x 0 and width 16 end at pixel 15, so tile 0 alone.
    int32_t c0 = r.x / FRAME_DELTA_TILE, c1 = (r.x + r.width - 1) / FRAME_DELTA_TILE;
    for (int32_t row = r.y / FRAME_DELTA_TILE; row <= (r.y + r.height - 1) / FRAME_DELTA_TILE; ++row)
      std::fill(touched.begin() + static_cast<size_t>(row) * columns + c0,
                touched.begin() + static_cast<size_t>(row) * columns + c1 + 1, 1);
  }
  return touched;
}

FRAME_DELTA frame_delta_layout(int32_t width, int32_t height, const std::vector<uint8_t>& changed) {
  FRAME_DELTA delta;
  int32_t columns = tiles_across(width);
  auto changed_at = [&](int32_t x, int32_t y) {
    return changed[static_cast<size_t>(y / FRAME_DELTA_TILE) * columns + x / FRAME_DELTA_TILE] != 0;
  };
  // With width 40, tiles 0 and 2 changed in the first row and all three in the second: runs of 16
  // and 8 pixels share shelf 1 at from_x 0 and 16, then the run of 40 does not fit after 24 and
  // opens shelf 2 at from_y 16. The picture is 40 x 32.
  int32_t shelf_x = 0, shelves = 0, widest = 0;
  for (int32_t y = 0; y < height; y += FRAME_DELTA_TILE) {
    int32_t h = std::min(FRAME_DELTA_TILE, height - y);
    for (int32_t x = 0; x < width;) {
      if (!changed_at(x, y)) {
        x += FRAME_DELTA_TILE;
        continue;
      }
      int32_t end = x + FRAME_DELTA_TILE;
      while (end < width && changed_at(end, y)) end += FRAME_DELTA_TILE;
      // Tiles are counted whole, but the last one may reach past the right edge.
      end = std::min(end, width);
      int32_t w = end - x;
      if (shelves == 0 || shelf_x + w > width) {
        ++shelves;
        shelf_x = 0;
      }
      delta.regions.push_back({x, y, w, h, shelf_x, (shelves - 1) * FRAME_DELTA_TILE});
      shelf_x += w;
      widest = std::max(widest, shelf_x);
      // The tile after the run is unchanged.
      x = end + FRAME_DELTA_TILE;
    }
  }
  if (delta.regions.empty()) return delta;
  delta.width = widest;
  delta.height = shelves * FRAME_DELTA_TILE;
  // Zeroed because shelves may be shorter than the widest one, and no region fills what is left
  // over.
  delta.rgb.assign(static_cast<size_t>(delta.width) * delta.height * 3, 0);
  return delta;
}

template <typename SOURCE>
FRAME_DELTA FRAME_DELTA_ENCODER::encode_from(const SOURCE& source, int32_t width, int32_t height, bool key,
                                             const SCREEN_DAMAGE* damage) {
  // Forgetting the size as well makes the next frame that has pixels a key frame.
  if (width <= 0 || height <= 0) {
    previous_.clear();
    width_ = height_ = 0;
    return {};
  }
  uint32_t row[FRAME_DELTA_TILE];
  if (key || width != width_ || height != height_) {
    FRAME_DELTA delta;
    delta.key = true;
    delta.regions.push_back({0, 0, width, height, 0, 0});
    delta.width = width;
    delta.height = height;
    delta.rgb.resize(static_cast<size_t>(width) * height * 3);
    previous_.resize(static_cast<size_t>(width) * height);
    for (int32_t y = 0; y < height; ++y) {
      uint32_t* line = previous_.data() + static_cast<size_t>(y) * width;
      source.row(0, y, width, line);
      rgb_put(line, width, delta.rgb.data() + static_cast<size_t>(y) * width * 3);
    }
    width_ = width;
    height_ = height;
    return delta;
  }

  int32_t columns = tiles_across(width), rows = tiles_across(height);
  // Without damage every tile is a candidate. With it, a change outside the damage is not noticed,
  // and stays missing until its tile is touched again or a key frame comes.
  std::vector<uint8_t> changed = damage ? frame_tiles_touched(*damage, width, height)
                                        : std::vector<uint8_t>(static_cast<size_t>(columns) * rows, 1);
  for (int32_t ty = 0; ty < rows; ++ty)
    for (int32_t tx = 0; tx < columns; ++tx) {
      uint8_t& tile = changed[static_cast<size_t>(ty) * columns + tx];
      if (!tile) continue;
      int32_t x = tx * FRAME_DELTA_TILE, y0 = ty * FRAME_DELTA_TILE;
      int32_t w = std::min(FRAME_DELTA_TILE, width - x), h = std::min(FRAME_DELTA_TILE, height - y0);
      // The candidate mark becomes the result: cleared here, set again by the first row that
      // differs, which also ends the loop.
      tile = 0;
      for (int32_t y = y0; y < y0 + h && !tile; ++y) {
        source.row(x, y, w, row);
        tile = !memory_same(row, previous_.data() + static_cast<size_t>(y) * width + x, static_cast<size_t>(w) * 4);
      }
    }
  FRAME_DELTA delta = frame_delta_layout(width, height, changed);
  // Tiles outside the regions already equal the kept frame, so rewriting the regions alone makes
  // `previous_` the new frame.
  for (const FRAME_DELTA_REGION& r : delta.regions)
    for (int32_t y = 0; y < r.height; ++y) {
      uint32_t* line = previous_.data() + static_cast<size_t>(r.y + y) * width + r.x;
      source.row(r.x, r.y + y, r.width, line);
      rgb_put(line, r.width, delta.rgb.data() + (static_cast<size_t>(r.from_y + y) * delta.width + r.from_x) * 3);
    }
  return delta;
}

FRAME_DELTA FRAME_DELTA_ENCODER::encode(const uint8_t* rgb, int32_t width, int32_t height, bool key) {
  return encode_from(RGB_SOURCE{rgb, width}, width, height, key, nullptr);
}

FRAME_DELTA FRAME_DELTA_ENCODER::encode(cairo_surface_t* picture, const SCREEN_DAMAGE& damage, bool key) {
  // Cairo requires a flush before the pixels are read directly, so that pending drawing reaches
  // them.
  cairo_surface_flush(picture);
  PICTURE_SOURCE source{cairo_image_surface_get_data(picture), cairo_image_surface_get_stride(picture)};
  return encode_from(source, cairo_image_surface_get_width(picture), cairo_image_surface_get_height(picture), key,
                     &damage);
}

void frame_delta_apply(const FRAME_DELTA& delta, std::vector<uint8_t>& frame, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return;
  // Once the size is right, a delta that is not a key leaves the pixels outside its regions as
  // they were.
  if (delta.key || frame.size() != static_cast<size_t>(width) * height * 3)
    frame.assign(static_cast<size_t>(width) * height * 3, 0);
  for (const FRAME_DELTA_REGION& r : delta.regions)
    // A region must lie inside both pictures; one that does not is skipped.
    if (r.x >= 0 && r.y >= 0 && r.width > 0 && r.height > 0 && r.x + r.width <= width && r.y + r.height <= height &&
        r.from_x >= 0 && r.from_y >= 0 && r.from_x + r.width <= delta.width && r.from_y + r.height <= delta.height &&
        delta.rgb.size() == static_cast<size_t>(delta.width) * delta.height * 3)
    region_copy(delta.rgb.data(), delta.width, r.from_x, r.from_y, frame.data(), width, r.x, r.y, r.width, r.height);
}

std::vector<int32_t> frame_delta_regions(const FRAME_DELTA& delta) {
  std::vector<int32_t> regions;
  regions.reserve(delta.regions.size() * 6);
  for (const FRAME_DELTA_REGION& r : delta.regions)
    regions.insert(regions.end(), {r.x, r.y, r.width, r.height, r.from_x, r.from_y});
  return regions;
}
