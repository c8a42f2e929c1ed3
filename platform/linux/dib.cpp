// Device contexts and 32-bit DIB sections, for hosts that give a gauge a
// drawing surface. Only hosts call these; a gauge module never does.
#include <cstdlib>
#include <new>

#include "platform/linux/gdi_objects.h"

HDC CreateCompatibleDC(HDC) {
  auto* hdc = new (std::nothrow) HDC__{};
  if (!hdc) return nullptr;
  hdc->magic = GDI_DC_MAGIC;
  // A new context holds the system's default brush and pen.
  hdc->brush = GetStockObject(WHITE_BRUSH);
  hdc->pen = GetStockObject(BLACK_PEN);
  return hdc;
}

// Only what hosts use: 32 bits per pixel, uncompressed, rows top-down for a
// negative height and bottom-up otherwise. The pixels start out zero.
HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD) {
  if (bits) *bits = nullptr;
  if (!info || usage != DIB_RGB_COLORS || section) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biBitCount != 32 || h.biCompression != BI_RGB || h.biWidth <= 0 || h.biHeight == 0)
    return nullptr;
  int64_t width = h.biWidth, height = h.biHeight < 0 ? -int64_t{h.biHeight} : h.biHeight;
  if (width > 1 << 15 || height > 1 << 15) return nullptr;
  auto* pixels = static_cast<uint32_t*>(std::calloc(static_cast<size_t>(width * height), 4));
  auto* bitmap = new (std::nothrow) GDI_BITMAP{};
  if (!pixels || !bitmap) {
    std::free(pixels);
    delete bitmap;
    return nullptr;
  }
  bitmap->magic = GDI_BITMAP_MAGIC;
  bitmap->width = static_cast<int32_t>(width);
  bitmap->height = static_cast<int32_t>(height);
  bool top_down = h.biHeight < 0;
  bitmap->row0 = top_down ? pixels : pixels + (height - 1) * width;
  bitmap->row_step = top_down ? width : -width;
  if (bits) *bits = pixels;
  return bitmap;
}

BOOL DeleteDC(HDC hdc) {
  if (!gdi_dc_valid(hdc)) return 0;
  hdc->magic = 0;
  delete hdc;
  return 1;
}

// Stock objects are never deleted; a bitmap goes with its pixels.
BOOL DeleteObject(HGDIOBJ object) {
  if (!object) return 0;
  if (gdi_stock_index(object) >= 0) return 1;
  auto* bitmap = static_cast<GDI_BITMAP*>(object);
  if (bitmap->magic != GDI_BITMAP_MAGIC) return 0;
  uint32_t* pixels = bitmap->row_step > 0 ? bitmap->row0
                                          : bitmap->row0 + (bitmap->height - 1) * bitmap->row_step;
  bitmap->magic = 0;
  std::free(pixels);
  delete bitmap;
  return 1;
}
