// A drawing surface for an element with image flag 0x20: a device context
// over a 32-bit top-down DIB section, made through the platform layer
// exactly as on Windows, and the IMAGE record that describes it to the
// module.
#pragma once

#include <cstdint>

#include "platform/win32.h"

class GAUGE_SURFACE {
 public:
  // Throws MODULE_ERROR when the platform cannot make one.
  GAUGE_SURFACE(int32_t width, int32_t height);
  ~GAUGE_SURFACE();
  GAUGE_SURFACE(const GAUGE_SURFACE&) = delete;
  GAUGE_SURFACE& operator=(const GAUGE_SURFACE&) = delete;

  HDC hdc() const { return hdc_; }
  IMAGE* image() { return &image_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  // 0x00RRGGBB, top-down rows of width() pixels, with whatever GDI still
  // holds back written out first.
  const uint32_t* pixels() const;
  uint32_t* pixels();

 private:
  int32_t width_, height_;
  HDC hdc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  uint32_t* pixels_ = nullptr;
  IMAGE image_ = {};
};
