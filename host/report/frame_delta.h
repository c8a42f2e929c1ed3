// A flight's pictures as what changed from one to the next: the panel is
// cut into square tiles, and a frame carries only the tiles whose pixels
// differ from the frame before, packed side by side into one small picture.
// A player that holds the previous frame copies each changed region from
// that picture to its place. Every few seconds a key frame carries the
// whole panel, so a player can jump anywhere by starting at the key frame
// before it.
//
// The same change list is what a page watching a live panel needs, so it
// knows nothing of files: the caller decides where the picture goes.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "host/render/screen_damage.h"

constexpr int32_t FRAME_DELTA_TILE = 16;

// One region of the frame: `width` x `height` pixels at (x, y) on the
// panel, found at (from_x, from_y) in the delta's picture.
struct FRAME_DELTA_REGION {
  int32_t x, y, width, height;
  int32_t from_x, from_y;
};

struct FRAME_DELTA {
  bool key = false;
  std::vector<FRAME_DELTA_REGION> regions;  // empty: nothing changed
  int32_t width = 0, height = 0;           // of the picture; 0 x 0 when empty
  std::vector<uint8_t> rgb;                // the picture, opaque RGB rows
};

class FRAME_DELTA_ENCODER {
 public:
  // `rgb` is a whole frame, `width` x `height` opaque RGB, compared whole
  // with the frame before. A key frame is one region covering it all; so
  // is the first frame and any frame whose size differs from the one
  // before.
  FRAME_DELTA encode(const uint8_t* rgb, int32_t width, int32_t height, bool key);
  // The same for a picture as the renderer draws it (premultiplied ARGB,
  // taken over black as picture_rgb takes it), where no pixel outside
  // `damage` differs from the frame before: only the tiles the damage
  // touches are compared and converted.
  FRAME_DELTA encode(cairo_surface_t* picture, const SCREEN_DAMAGE& damage, bool key);

 private:
  template <typename SOURCE>
  FRAME_DELTA encode_from(const SOURCE& source, int32_t width, int32_t height, bool key, const SCREEN_DAMAGE* damage);

  std::vector<uint32_t> previous_;  // 0x00RRGGBB
  int32_t width_ = 0, height_ = 0;
};

// A delta's regions and the size of its picture (its pixels zero), for a
// frame whose tiles `changed` marks, row after row of tiles: each run of
// changed tiles along a row is one region, laid in shelves one tile high,
// as wide as the frame at most.
FRAME_DELTA frame_delta_layout(int32_t width, int32_t height, const std::vector<uint8_t>& changed);

// The tiles of a `width` x `height` frame, row after row, that `damage`
// touches.
std::vector<uint8_t> frame_tiles_touched(const SCREEN_DAMAGE& damage, int32_t width, int32_t height);
int32_t frame_tile_columns(int32_t width);

// What a player does with a delta: copies its regions onto `frame`, the
// previous frame's pixels (width x height RGB), cleared for a key frame or
// when it is not that size. A region outside either picture is skipped.
// The regions as a player is sent them: x, y, width, height, from_x,
// from_y of each in turn.
std::vector<int32_t> frame_delta_regions(const FRAME_DELTA& delta);

void frame_delta_apply(const FRAME_DELTA& delta, std::vector<uint8_t>& frame, int32_t width, int32_t height);
