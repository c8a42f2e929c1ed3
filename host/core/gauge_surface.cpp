/*
 * Creates a memory device context with a 32-bit bitmap selected into it and keeps the bitmap's
 * bits, so GDI drawing and direct pixel access share the same memory. The object owns both handles
 * from construction to destruction.
 */
#include "host/core/gauge_surface.h"

#include <string>

#include "host/core/module_library.h"

GAUGE_SURFACE::GAUGE_SURFACE(int32_t width, int32_t height) : width_(width), height_(height) {
  hdc_ = CreateCompatibleDC(nullptr);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // rows top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  if (hdc_) bitmap_ = CreateDIBSection(hdc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // A constructor that throws never reaches the destructor, so whatever was already made is
  // released here.
  if (!hdc_ || !bitmap_ || !bits) {
    if (bitmap_) DeleteObject(bitmap_);
    if (hdc_) DeleteDC(hdc_);
    throw MODULE_ERROR("cannot make a drawing surface of " + std::to_string(width) + " x " +
                       std::to_string(height) + " pixels");
  }
  pixels_ = static_cast<uint32_t*>(bits);
  previous_ = SelectObject(hdc_, bitmap_);
  image_.format = 0;
  image_.width = static_cast<uint32_t>(width);
  image_.height = static_cast<uint32_t>(height);
  // Four bytes a pixel with no padding: a width of 100 gives a pitch of 400.
  image_.pitch = static_cast<uint32_t>(width) * 4;
  image_.pixels = pixels_;
}

GAUGE_SURFACE::~GAUGE_SURFACE() {
  // GDI will not delete a bitmap that is still selected into a context, so the original one goes
  // back first.
  if (previous_) SelectObject(hdc_, previous_);
  DeleteDC(hdc_);
  DeleteObject(bitmap_);
}

// Windows batches GDI calls; the pixels are only there once it has flushed.
const uint32_t* GAUGE_SURFACE::pixels() const {
#if defined(_WIN32)
  GdiFlush();
#endif
  return pixels_;
}

uint32_t* GAUGE_SURFACE::pixels() {
  return const_cast<uint32_t*>(static_cast<const GAUGE_SURFACE*>(this)->pixels());
}
