/*
 * Loads a module's bitmaps by id and turns them into cairo surfaces at the scale and light a
 * caller draws with. bitmap() loads and checks the pixels, convert() makes a full-size surface of
 * them, and scaled() resamples that and keeps both in surfaces_. With caching off, each surface
 * goes into frame_surfaces_ instead and lives until frame_end(). The library owns the surfaces it
 * hands out, so callers must not destroy them.
 */
#include "host/render/bitmap_library.h"

#include <cmath>

// Holds a reference: the resources must outlive the source and any library built on it.
BITMAP_LIBRARY::SOURCE bitmap_source_of(const MODULE_RESOURCES& resources) {
  return [&resources](int32_t id) { return resources.bitmap(id); };
}

BITMAP_LIBRARY::BITMAP_LIBRARY(SOURCE source, std::string where, bool caching)
    : source_(std::move(source)), where_(std::move(where)), caching_(caching) {}

BITMAP_LIBRARY::~BITMAP_LIBRARY() {
  frame_end();
  for (auto& [key, surface] : surfaces_) cairo_surface_destroy(surface);
}

// The reference stays good for the library's life, since map entries do not move and none is
// erased. A missing bitmap is not remembered, so the source is asked again next time.
const MODULE_BITMAP& BITMAP_LIBRARY::bitmap(int32_t id) {
  auto found = bitmaps_.find(id);
  if (found == bitmaps_.end()) {
    std::optional<MODULE_BITMAP> loaded = source_(id);
    if (!loaded) throw MODULE_ERROR(where_ + ": bitmap " + std::to_string(id) + " is missing");
    found = bitmaps_.emplace(id, std::move(*loaded)).first;
  }
  const MODULE_BITMAP& b = found->second;
  // convert() reads width times height pixels, so the count must match exactly. The test runs on
  // each call, and a malformed bitmap that was kept throws each time.
  if (b.width <= 0 || b.height <= 0 || b.width > 1 << 15 || b.height > 1 << 15 ||
      b.pixels.size() != static_cast<size_t>(b.width) * b.height)
    throw MODULE_ERROR(where_ + ": bitmap " + std::to_string(id) + " is malformed");
  return b;
}

// A missing bitmap gives nullopt, but a malformed one still throws, through bitmap().
std::optional<BITMAP_SIZE> BITMAP_LIBRARY::size(int32_t id) {
  auto found = bitmaps_.find(id);
  if (found == bitmaps_.end()) {
    std::optional<MODULE_BITMAP> loaded = source_(id);
    if (!loaded) return std::nullopt;  // the caller says whose bitmap it missed
    bitmaps_.emplace(id, std::move(*loaded));
  }
  const MODULE_BITMAP& b = bitmap(id);
  return BITMAP_SIZE{b.width, b.height};
}

BITMAP_SIZE_LOOKUP BITMAP_LIBRARY::size_lookup() {
  return [this](int32_t id) { return size(id); };
}

cairo_surface_t* BITMAP_LIBRARY::convert(const MODULE_BITMAP& bitmap, BITMAP_FORM form,
                                         PANEL_LIGHT light) const {
  bool window = form == BITMAP_FORM::WINDOW;
  cairo_surface_t* surface = cairo_image_surface_create(
      window ? CAIRO_FORMAT_A8 : CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height);
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  // Rows can be longer than their pixels: cairo pads an A8 row to a multiple of four bytes.
  int stride = cairo_image_surface_get_stride(surface);
  for (int32_t y = 0; y < bitmap.height; ++y) {
    const uint32_t* in = bitmap.pixels.data() + static_cast<size_t>(y) * bitmap.width;
    unsigned char* row = data + static_cast<size_t>(y) * stride;
    for (int32_t x = 0; x < bitmap.width; ++x) {
      uint32_t rgb = in[x] & 0xFFFFFF;
      if (window) {
        row[x] = rgb == 0 ? 0xFF : 0;
      } else {
        // Black is tested before the light is applied, so a dark colour that the light turns black
        // stays opaque. Alpha is either 0 or 255, so the premultiplied form cairo expects needs no
        // multiplication.
        uint32_t argb = form == BITMAP_FORM::KEYED && rgb == 0 ? 0 : 0xFF000000 | panel_light_apply(light, rgb);
        reinterpret_cast<uint32_t*>(row)[x] = argb;
      }
    }
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

SCALED_BITMAP BITMAP_LIBRARY::scaled(int32_t id, BITMAP_FORM form, double x_scale, double y_scale,
                                     PANEL_LIGHT light) {
  const MODULE_BITMAP& source = bitmap(id);
  // A mask has no colour, so dropping the light lets one kept surface serve every lighting.
  if (form == BITMAP_FORM::WINDOW) light = {};
  if (!caching_) {
    cairo_surface_t* surface = convert(source, form, light);
    frame_surfaces_.push_back(surface);
    // The surface is full size, and at_scale is false unless scale 1 was asked for, which leaves
    // the scaling to the caller.
    return {surface, 1, 1, source.width, source.height, x_scale == 1 && y_scale == 1};
  }
  KEY key{id, form, x_scale, y_scale, light.r, light.g, light.b};
  if (auto found = surfaces_.find(key); found != surfaces_.end())
    return {found->second, x_scale, y_scale, source.width, source.height};

  // The full-size form is kept too, so another scale resamples it without converting again.
  KEY base_key{id, form, 1.0, 1.0, light.r, light.g, light.b};
  cairo_surface_t* base = nullptr;
  if (auto found = surfaces_.find(base_key); found != surfaces_.end()) {
    base = found->second;
  } else {
    base = convert(source, form, light);
    surfaces_.emplace(base_key, base);
  }
  if (x_scale == 1 && y_scale == 1) return {base, 1, 1, source.width, source.height};

  // Resampled once, with a filter that averages when it shrinks.
  int w = std::max(1, static_cast<int>(std::ceil(source.width * x_scale)));
  // Rounded up so a partial row is not lost: 101 rows at 0.5 give 51. The minimum of 1 avoids an
  // empty surface.
  int h = std::max(1, static_cast<int>(std::ceil(source.height * y_scale)));
  cairo_surface_t* surface = cairo_image_surface_create(cairo_image_surface_get_format(base), w, h);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, x_scale, y_scale);
  cairo_set_source_surface(cr, base, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  // Repeats the edge pixels, so the filter does not blend transparency into the borders.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_rectangle(cr, 0, 0, source.width, source.height);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_fill(cr);
  cairo_destroy(cr);
  surfaces_.emplace(key, surface);
  return {surface, x_scale, y_scale, source.width, source.height};
}

// Scale 1 forms stay, as the base for resampling. Surfaces handed out at other scales are
// destroyed here, so none may still be in use.
void BITMAP_LIBRARY::scaled_forget() {
  std::erase_if(surfaces_, [](const auto& entry) {
    const auto& [id, form, x_scale, y_scale, r, g, b] = entry.first;
    if (x_scale == 1 && y_scale == 1) return false;
    cairo_surface_destroy(entry.second);
    return true;
  });
}

void BITMAP_LIBRARY::frame_end() {
  for (cairo_surface_t* surface : frame_surfaces_) cairo_surface_destroy(surface);
  frame_surfaces_.clear();
}
