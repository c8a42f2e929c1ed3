// A frame cut into the recording's tiles, each tile shared by the frames in
// which it did not change. The live view keeps its pictures so: a new one
// takes anew only the tiles the renderer's damage touches, and what a page
// needs since the picture it was sent last is found by comparing tiles
// only where they are not the same object.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "host/render/screen_damage.h"
#include "host/report/frame_delta.h"

struct FRAME_TILES {
  int32_t width = 0, height = 0;
  int32_t columns = 0;
  // Row after row of tiles, each its pixels as opaque RGB rows.
  std::vector<std::shared_ptr<const std::vector<uint8_t>>> tiles;
};

// `before`'s tiles, with those `damage` touches taken anew from `picture`
// (premultiplied ARGB, over black) where they differ. With no `before`, or
// one of another size, every tile is taken.
std::shared_ptr<const FRAME_TILES> frame_tiles_next(const std::shared_ptr<const FRAME_TILES>& before,
                                                    cairo_surface_t* picture, const SCREEN_DAMAGE& damage);

// What a player holding `before` (null: nothing yet) needs to hold `after`,
// as FRAME_DELTA_ENCODER gives it: a key frame when it holds nothing or a
// frame of another size.
FRAME_DELTA frame_tiles_delta(const FRAME_TILES* before, const FRAME_TILES& after);
