// The device context and bitmap records behind our GDI handles. Stock
// objects are tagged small integers rather than addresses, so a handle means
// the same to every copy of this layer in a process: a host's and the
// module's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32.h"

constexpr uint32_t GDI_DC_MAGIC = 0x47444344;      // "GDCD"
constexpr uint32_t GDI_BITMAP_MAGIC = 0x4744424D;  // "GDBM"
constexpr uintptr_t GDI_STOCK_TAG = 0x57000;

struct GDI_BITMAP {
  uint32_t magic;
  int32_t width;
  int32_t height;
  uint32_t* row0;      // the top row
  ptrdiff_t row_step;  // pixels from one row to the next one down
};

// One row of the lower right quarter of an ellipse: its points run from
// `outer` in to `inner`, in coordinates local to its box.
struct GDI_ELLIPSE_ROW {
  int32_t y, outer, inner;
};
constexpr int GDI_ELLIPSE_ROWS_KEPT = 64;

struct HDC__ {
  uint32_t magic;
  GDI_BITMAP* bitmap;
  HGDIOBJ brush;
  HGDIOBJ pen;
  POINT position;
  // The rows of the last ellipse drawn here, of a size with at most
  // GDI_ELLIPSE_ROWS_KEPT of them: a map draws many waypoints alike.
  int64_t ellipse_width, ellipse_height;
  int ellipse_rows;
  GDI_ELLIPSE_ROW ellipse[GDI_ELLIPSE_ROWS_KEPT];
};

inline HGDIOBJ gdi_stock_handle(int object) {
  return reinterpret_cast<HGDIOBJ>(GDI_STOCK_TAG | static_cast<uintptr_t>(object));
}

// The stock object a handle names, or -1.
inline int gdi_stock_index(HGDIOBJ handle) {
  uintptr_t value = reinterpret_cast<uintptr_t>(handle);
  if ((value & ~uintptr_t{0xFF}) != GDI_STOCK_TAG) return -1;
  int index = static_cast<int>(value & 0xFF);
  return index <= NULL_PEN ? index : -1;
}

inline bool gdi_dc_valid(HDC hdc) { return hdc && hdc->magic == GDI_DC_MAGIC; }
