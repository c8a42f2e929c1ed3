// Our GDI layer's solid fills, on bitmaps whose rows run top-down and
// bottom-up: a box as wide as the bitmap fills whole rows as one run of
// memory, and must still land exactly where GDI's rules put it.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32.h"

namespace {

constexpr uint32_t BACKGROUND = 0x123456;

struct BITMAP_UNDER_TEST {
  HDC hdc = nullptr;
  HBITMAP bitmap = nullptr;
  uint32_t* bits = nullptr;
  int width, height;
  bool top_down;

  BITMAP_UNDER_TEST(int w, int h, bool rows_top_down) : width(w), height(h), top_down(rows_top_down) {
    hdc = CreateCompatibleDC(nullptr);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = rows_top_down ? -h : h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    bitmap = CreateDIBSection(hdc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    bits = static_cast<uint32_t*>(pixels);
    SelectObject(hdc, bitmap);
    for (int i = 0; i < w * h; ++i) bits[i] = BACKGROUND;
  }
  ~BITMAP_UNDER_TEST() {
    DeleteDC(hdc);
    DeleteObject(bitmap);
  }
  // Row 0 is the top row on screen, whichever way memory runs.
  uint32_t at(int x, int y) const { return bits[(top_down ? y : height - 1 - y) * width + x] & 0xFFFFFF; }
};

// What GDI paints at a pixel for a box: the pen on the box's outer ring,
// the brush inside; without a pen the brush alone, a pixel short on the
// right and bottom.
uint32_t expected_pixel(int x, int y, const int box[4], bool pen, uint32_t pen_pixel, uint32_t brush_pixel) {
  int l = box[0], t = box[1], r = box[2], b = box[3];
  if (!pen) return x >= l && x < r - 1 && y >= t && y < b - 1 ? brush_pixel : BACKGROUND;
  if (r - l <= 1 && b - t <= 1) return BACKGROUND;
  if (x < l || x >= r || y < t || y >= b) return BACKGROUND;
  if (x == l || x == r - 1 || y == t || y == b - 1) return pen_pixel;
  return brush_pixel;
}

TEST(PlatformFill, RectanglesLandWhereGdiPutsThemInBothRowOrders) {
  const int boxes[][4] = {
      {0, 0, 23, 17},   {-1, -1, 24, 18}, {-50, 3, 90, 9},  {-5, -5, 30, 1},  {0, 0, 1, 17},
      {4, 4, 19, 13},   {-3, 6, 24, 7},   {22, -4, 40, 40}, {5, 16, 9, 40},   {0, 2, 23, 3},
  };
  struct STYLE {
    int brush, pen;
    uint32_t brush_pixel;
  };
  // Black fills by memset, grey and white by the vector loop.
  const STYLE styles[] = {{BLACK_BRUSH, WHITE_PEN, 0x000000}, {GRAY_BRUSH, WHITE_PEN, 0x808080},
                          {BLACK_BRUSH, NULL_PEN, 0x000000}, {WHITE_BRUSH, NULL_PEN, 0xFFFFFF}};
  for (bool top_down : {true, false})
    for (const STYLE& style : styles)
      for (const auto& box : boxes) {
        BITMAP_UNDER_TEST canvas(23, 17, top_down);
        SelectObject(canvas.hdc, GetStockObject(style.brush));
        SelectObject(canvas.hdc, GetStockObject(style.pen));
        Rectangle(canvas.hdc, box[0], box[1], box[2], box[3]);
        int wrong = 0;
        for (int y = 0; y < canvas.height; ++y)
          for (int x = 0; x < canvas.width; ++x)
            wrong += canvas.at(x, y) !=
                     expected_pixel(x, y, box, style.pen != NULL_PEN, 0xFFFFFF, style.brush_pixel);
        EXPECT_EQ(wrong, 0) << (top_down ? "top-down" : "bottom-up") << " box " << box[0] << ","
                            << box[1] << "," << box[2] << "," << box[3] << " brush " << style.brush
                            << " pen " << style.pen;
      }
}

// A line drawn through a row pointer must take the same pixels whichever
// way the rows run.
TEST(PlatformFill, LinesTakeTheSamePixelsInBothRowOrders) {
  const int lines[][4] = {{-10, -3, 40, 20}, {22, 0, 0, 16}, {3, 30, 9, -30}, {0, 5, 23, 5}, {7, -2, 7, 40}};
  for (const auto& l : lines) {
    BITMAP_UNDER_TEST down(23, 17, true), up(23, 17, false);
    for (BITMAP_UNDER_TEST* canvas : {&down, &up}) {
      SelectObject(canvas->hdc, GetStockObject(WHITE_PEN));
      MoveToEx(canvas->hdc, l[0], l[1], nullptr);
      LineTo(canvas->hdc, l[2], l[3]);
    }
    int painted = 0, differ = 0;
    for (int y = 0; y < 17; ++y)
      for (int x = 0; x < 23; ++x) {
        painted += down.at(x, y) == 0xFFFFFF;
        differ += down.at(x, y) != up.at(x, y);
      }
    EXPECT_GT(painted, 0) << l[0] << "," << l[1];
    EXPECT_EQ(differ, 0) << l[0] << "," << l[1];
  }
}

}  // namespace
