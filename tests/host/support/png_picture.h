// A PNG file read back as the picture it holds, for tests that look at the
// pixels a command wrote.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <filesystem>

struct PICTURE {
  explicit PICTURE(const std::filesystem::path& path) : surface(cairo_image_surface_create_from_png(path.c_str())) {}
  ~PICTURE() { cairo_surface_destroy(surface); }
  PICTURE(const PICTURE&) = delete;
  PICTURE& operator=(const PICTURE&) = delete;

  bool good() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
  // 0 by 0 where the file could not be read.
  int width() const { return cairo_image_surface_get_width(surface); }
  int height() const { return cairo_image_surface_get_height(surface); }
  // Alpha in the top byte, then red, green and blue.
  uint32_t at(int x, int y) const {
    auto* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const uint32_t*>(row)[x];
  }

  cairo_surface_t* surface;
};
