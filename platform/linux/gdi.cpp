// GDI's drawing calls over 32-bit pixel buffers, by GDI's own rules: pens
// are one pixel wide, Rectangle and Ellipse leave out the right and bottom
// edges of their box, LineTo does not paint its end point, and polygons fill
// in alternate mode. Everything is clipped to the selected bitmap; huge
// coordinates cost no more than the pixels they reach.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "platform/linux/gdi_objects.h"

namespace {

struct STYLE {
  bool present;
  uint32_t pixel;  // 0x00RRGGBB, as a 32-bit DIB stores it
};

constexpr uint32_t pixel_of(COLORREF c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

STYLE brush_style(HGDIOBJ brush) {
  switch (gdi_stock_index(brush)) {
    case WHITE_BRUSH: return {true, pixel_of(RGB(255, 255, 255))};
    case LTGRAY_BRUSH: return {true, pixel_of(RGB(192, 192, 192))};
    case GRAY_BRUSH: return {true, pixel_of(RGB(128, 128, 128))};
    case DKGRAY_BRUSH: return {true, pixel_of(RGB(64, 64, 64))};
    case BLACK_BRUSH: return {true, pixel_of(RGB(0, 0, 0))};
    default: return {false, 0};
  }
}

STYLE pen_style(HGDIOBJ pen) {
  switch (gdi_stock_index(pen)) {
    case WHITE_PEN: return {true, pixel_of(RGB(255, 255, 255))};
    case BLACK_PEN: return {true, pixel_of(RGB(0, 0, 0))};
    default: return {false, 0};
  }
}

// Writes into the selected bitmap, clipped to it.
struct CANVAS {
  GDI_BITMAP* bitmap;

  bool empty() const { return !bitmap || bitmap->width <= 0 || bitmap->height <= 0; }

  void plot(int64_t x, int64_t y, uint32_t pixel) const {
    if (x < 0 || y < 0 || x >= bitmap->width || y >= bitmap->height) return;
    bitmap->row0[y * bitmap->row_step + x] = pixel;
  }

  // Pixels x0 ≤ x < x1 of row y.
  void span(int64_t y, int64_t x0, int64_t x1, uint32_t pixel) const {
    if (y < 0 || y >= bitmap->height) return;
    x0 = std::max<int64_t>(x0, 0);
    x1 = std::min<int64_t>(x1, bitmap->width);
    uint32_t* row = bitmap->row0 + y * bitmap->row_step;
    for (int64_t x = x0; x < x1; ++x) row[x] = pixel;
  }

  int64_t rows() const { return bitmap->height; }
};

CANVAS canvas_of(HDC hdc) { return {gdi_dc_valid(hdc) ? hdc->bitmap : nullptr}; }

// Bresenham's line from (x0, y0) toward (x1, y1), without the end point.
// Where the exact line is equally near two pixels the step along the minor
// axis is taken late. Lines far beyond the bitmap are first cut to a margin
// around it, so the work is bounded by the pixels that can show.
void draw_line(const CANVAS& canvas, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
               uint32_t pixel) {
  constexpr int64_t LIMIT = int64_t{1} << 26;
  if (std::max({std::llabs(x0), std::llabs(y0), std::llabs(x1), std::llabs(y1)}) > LIMIT) {
    // Parametric clip against a box a little larger than the bitmap.
    double lo_x = -4, lo_y = -4;
    double hi_x = canvas.bitmap->width + 4.0, hi_y = canvas.bitmap->height + 4.0;
    double dx = static_cast<double>(x1 - x0), dy = static_cast<double>(y1 - y0);
    double t0 = 0, t1 = 1;
    auto cut = [&](double p, double q) {
      if (p == 0) return q >= 0;
      double r = q / p;
      if (p < 0) {
        if (r > t1) return false;
        t0 = std::max(t0, r);
      } else {
        if (r < t0) return false;
        t1 = std::min(t1, r);
      }
      return true;
    };
    if (!cut(-dx, static_cast<double>(x0) - lo_x) || !cut(dx, hi_x - static_cast<double>(x0)) ||
        !cut(-dy, static_cast<double>(y0) - lo_y) || !cut(dy, hi_y - static_cast<double>(y0)))
      return;
    int64_t nx0 = std::llround(static_cast<double>(x0) + t0 * dx);
    int64_t ny0 = std::llround(static_cast<double>(y0) + t0 * dy);
    int64_t nx1 = std::llround(static_cast<double>(x0) + t1 * dx);
    int64_t ny1 = std::llround(static_cast<double>(y0) + t1 * dy);
    bool keep_end = t1 < 1;
    x0 = nx0, y0 = ny0, x1 = nx1, y1 = ny1;
    if (keep_end) canvas.plot(x1, y1, pixel);
  }
  int64_t dx = std::llabs(x1 - x0), dy = std::llabs(y1 - y0);
  int64_t sx = x1 > x0 ? 1 : -1, sy = y1 > y0 ? 1 : -1;
  bool x_major = dx >= dy;
  int64_t major = x_major ? dx : dy, minor = x_major ? dy : dx;
  int64_t error = 2 * minor - major;
  int64_t x = x0, y = y0;
  for (int64_t i = 0; i < major; ++i) {
    canvas.plot(x, y, pixel);
    if (error > 0) {
      if (x_major)
        y += sy;
      else
        x += sx;
      error -= 2 * major;
    }
    error += 2 * minor;
    if (x_major)
      x += sx;
    else
      y += sy;
  }
}

}  // namespace

HGDIOBJ GetStockObject(int object) {
  if (object < WHITE_BRUSH || object > NULL_PEN) return nullptr;
  return gdi_stock_handle(object);
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  if (!gdi_dc_valid(hdc) || !object) return nullptr;
  int stock = gdi_stock_index(object);
  if (stock >= WHITE_BRUSH && stock <= NULL_BRUSH) return std::exchange(hdc->brush, object);
  if (stock >= WHITE_PEN && stock <= NULL_PEN) return std::exchange(hdc->pen, object);
  auto* bitmap = static_cast<GDI_BITMAP*>(object);
  if (stock < 0 && bitmap->magic == GDI_BITMAP_MAGIC)
    return std::exchange(hdc->bitmap, bitmap);
  return nullptr;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  CANVAS canvas = canvas_of(hdc);
  if (!gdi_dc_valid(hdc)) return 0;
  if (canvas.empty()) return 1;
  int64_t l = std::min(left, right), r = std::max(left, right);
  int64_t t = std::min(top, bottom), b = std::max(top, bottom);
  STYLE brush = brush_style(hdc->brush), pen = pen_style(hdc->pen);
  if (!pen.present) {
    // Without an outline the fill stops a pixel short on the right and bottom.
    if (brush.present)
      for (int64_t y = std::max<int64_t>(t, 0); y < std::min(b - 1, canvas.rows()); ++y)
        canvas.span(y, l, r - 1, brush.pixel);
    return 1;
  }
  if (r - l < 1 || b - t < 1) return 1;
  if (brush.present)
    for (int64_t y = std::max<int64_t>(t + 1, 0); y < std::min(b - 1, canvas.rows()); ++y)
      canvas.span(y, l + 1, r - 1, brush.pixel);
  canvas.span(t, l, r, pen.pixel);
  canvas.span(b - 1, l, r, pen.pixel);
  for (int64_t y = std::max<int64_t>(t, 0); y < std::min(b, canvas.rows()); ++y) {
    canvas.plot(l, y, pen.pixel);
    canvas.plot(r - 1, y, pen.pixel);
  }
  return 1;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  CANVAS canvas = canvas_of(hdc);
  if (!gdi_dc_valid(hdc)) return 0;
  if (canvas.empty()) return 1;
  int64_t l = std::min(left, right), r = std::max(left, right);
  int64_t t = std::min(top, bottom), b = std::max(top, bottom);
  if (r - l < 1 || b - t < 1) return 1;
  STYLE brush = brush_style(hdc->brush), pen = pen_style(hdc->pen);
  // A pixel belongs to the ellipse inscribed in the box when its centre lies
  // within it; the outline is the part of each row's span that is not
  // covered by both neighbouring rows' spans.
  double cx = (static_cast<double>(l) + static_cast<double>(r)) / 2;
  double cy = (static_cast<double>(t) + static_cast<double>(b)) / 2;
  double ax = static_cast<double>(r - l) / 2, ay = static_cast<double>(b - t) / 2;
  auto row_span = [&](int64_t y, int64_t* x0, int64_t* x1) {
    if (y < t || y >= b) return false;
    double dy = (static_cast<double>(y) + 0.5 - cy) / ay;
    double reach = ax * std::sqrt(std::max(0.0, 1 - dy * dy));
    *x0 = static_cast<int64_t>(std::ceil(cx - reach - 0.5));
    *x1 = static_cast<int64_t>(std::floor(cx + reach - 0.5)) + 1;
    return *x1 > *x0;
  };
  int64_t y_first = std::max<int64_t>(t, 0), y_end = std::min(b, canvas.rows());
  for (int64_t y = y_first; y < y_end; ++y) {
    int64_t x0, x1;
    if (!row_span(y, &x0, &x1)) continue;
    int64_t ax0 = 0, ax1 = 0, bx0 = 0, bx1 = 0;
    bool above = row_span(y - 1, &ax0, &ax1), below = row_span(y + 1, &bx0, &bx1);
    // Inner part: covered by both neighbours.
    int64_t in0 = x1, in1 = x1;
    if (above && below) {
      in0 = std::max({x0 + 1, ax0, bx0});
      in1 = std::min({x1 - 1, ax1, bx1});
      if (in1 < in0) in0 = in1 = x1;
    }
    if (brush.present && !pen.present) canvas.span(y, x0, x1, brush.pixel);
    if (brush.present && pen.present) canvas.span(y, in0, in1, brush.pixel);
    if (pen.present) {
      canvas.span(y, x0, in0, pen.pixel);
      canvas.span(y, in1, x1, pen.pixel);
    }
  }
  return 1;
}

// Crossings are kept on the stack: drawing never allocates.
constexpr int POLYGON_MAX_POINTS = 256;

BOOL Polygon(HDC hdc, const POINT* points, int count) {
  CANVAS canvas = canvas_of(hdc);
  if (!gdi_dc_valid(hdc) || !points || count < 2 || count > POLYGON_MAX_POINTS) return 0;
  if (canvas.empty()) return 1;
  STYLE brush = brush_style(hdc->brush), pen = pen_style(hdc->pen);
  if (brush.present) {
    // Alternate fill: a pixel is inside when its centre has an odd number of
    // edge crossings to its left.
    int64_t y_min = points[0].y, y_max = points[0].y;
    for (int i = 1; i < count; ++i) {
      y_min = std::min<int64_t>(y_min, points[i].y);
      y_max = std::max<int64_t>(y_max, points[i].y);
    }
    double crossings[POLYGON_MAX_POINTS];
    for (int64_t y = std::max<int64_t>(y_min, 0); y < std::min(y_max, canvas.rows()); ++y) {
      double yc = static_cast<double>(y) + 0.5;
      int found = 0;
      for (int i = 0; i < count; ++i) {
        const POINT& p = points[i];
        const POINT& q = points[(i + 1) % count];
        if ((p.y <= yc) == (q.y <= yc)) continue;
        crossings[found++] = p.x + (yc - p.y) * (static_cast<double>(q.x) - p.x) /
                                       (static_cast<double>(q.y) - p.y);
      }
      std::sort(crossings, crossings + found);
      for (int k = 0; k + 1 < found; k += 2)
        canvas.span(y, static_cast<int64_t>(std::ceil(crossings[k] - 0.5)),
                    static_cast<int64_t>(std::ceil(crossings[k + 1] - 0.5)), brush.pixel);
    }
  }
  if (pen.present)
    for (int i = 0; i < count; ++i) {
      const POINT& p = points[i];
      const POINT& q = points[(i + 1) % count];
      draw_line(canvas, p.x, p.y, q.x, q.y, pen.pixel);
    }
  return 1;
}

BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous) {
  if (!gdi_dc_valid(hdc)) return 0;
  if (previous) *previous = hdc->position;
  hdc->position = {x, y};
  return 1;
}

BOOL LineTo(HDC hdc, int x, int y) {
  CANVAS canvas = canvas_of(hdc);
  if (!gdi_dc_valid(hdc)) return 0;
  STYLE pen = pen_style(hdc->pen);
  if (pen.present && !canvas.empty())
    draw_line(canvas, hdc->position.x, hdc->position.y, x, y, pen.pixel);
  hdc->position = {x, y};
  return 1;
}
