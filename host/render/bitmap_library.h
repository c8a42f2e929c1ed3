// The module's bitmaps as cairo surfaces, in the forms the elements draw
// them: opaque, with pure black see-through (image flag 0x1, textures,
// the covering part of a mask), and as a mask's window (its pure black
// pixels). Each form is made once per scale and lighting and kept, so a
// frame only composites.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "host/core/bitmap_sizes.h"
#include "host/core/module_resources.h"
#include "host/render/panel_lighting.h"

// SOLID, not OPAQUE: Windows' headers make that word a macro.
enum class BITMAP_FORM { SOLID, KEYED, WINDOW };

struct SCALED_BITMAP {
  cairo_surface_t* surface = nullptr;
  double x_scale = 1, y_scale = 1;  // surface pixels per bitmap pixel
  int32_t width = 0, height = 0;    // the bitmap's own size
  bool at_scale = true;             // made at the scale asked for
};

class BITMAP_LIBRARY {
 public:
  using SOURCE = std::function<std::optional<MODULE_BITMAP>(int32_t id)>;

  // `caching` off makes every request convert the bitmap afresh at its own
  // size and leaves the scaling to the drawing: what a host without these
  // caches pays. `where` names the bitmaps' origin in messages.
  BITMAP_LIBRARY(SOURCE source, std::string where, bool caching = true);
  ~BITMAP_LIBRARY();
  BITMAP_LIBRARY(const BITMAP_LIBRARY&) = delete;
  BITMAP_LIBRARY& operator=(const BITMAP_LIBRARY&) = delete;

  // Throws MODULE_ERROR for a bitmap that is missing or malformed.
  const MODULE_BITMAP& bitmap(int32_t id);
  std::optional<BITMAP_SIZE> size(int32_t id);
  BITMAP_SIZE_LOOKUP size_lookup();

  // Every colour under `light` (the default: as by day).
  SCALED_BITMAP scaled(int32_t id, BITMAP_FORM form, double x_scale, double y_scale, PANEL_LIGHT light = {});

  // Releases what an uncached library made for one frame.
  void frame_end();
  // Releases every form made at a scale other than 1: a picture whose
  // scale changed needs its own, and the old ones would only pile up.
  void scaled_forget();
  // The forms kept, for the tests of that.
  size_t forms_kept() const { return surfaces_.size(); }

 private:
  using KEY = std::tuple<int32_t, BITMAP_FORM, double, double, double, double, double>;
  cairo_surface_t* convert(const MODULE_BITMAP& bitmap, BITMAP_FORM form, PANEL_LIGHT light) const;

  SOURCE source_;
  std::string where_;
  bool caching_;
  std::map<int32_t, MODULE_BITMAP> bitmaps_;
  std::map<KEY, cairo_surface_t*> surfaces_;
  std::vector<cairo_surface_t*> frame_surfaces_;
};

// A bitmap source reading a module's resources.
BITMAP_LIBRARY::SOURCE bitmap_source_of(const MODULE_RESOURCES& resources);
