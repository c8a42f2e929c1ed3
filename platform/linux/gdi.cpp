// GDI's drawing calls over 32-bit pixel buffers, by GDI's own rules: pens
// are one pixel wide, Rectangle and Ellipse leave out the right and bottom
// edges of their box, LineTo does not paint its end point, and polygons fill
// in alternate mode. Everything is clipped to the selected bitmap; huge
// coordinates cost no more than the pixels they reach.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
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

// n pixels from p on, at the speed of memory: black (every byte the same)
// is a memset, any other colour goes in blocks of eight that the compiler
// writes as vector stores.
void pixels_fill(uint32_t* p, int64_t n, uint32_t pixel) {
  const uint32_t byte = pixel & 0xFF;
  if (pixel == byte * 0x01010101u) {
    std::memset(p, static_cast<int>(byte), static_cast<size_t>(n) * sizeof *p);
    return;
  }
  for (; n >= 8; n -= 8, p += 8)
    for (int k = 0; k < 8; ++k) p[k] = pixel;
  for (; n > 0; --n) *p++ = pixel;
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
    if (x0 < x1) pixels_fill(bitmap->row0 + y * bitmap->row_step + x0, x1 - x0, pixel);
  }

  // Pixel x of rows y0 ≤ y < y1.
  void column(int64_t x, int64_t y0, int64_t y1, uint32_t pixel) const {
    if (x < 0 || x >= bitmap->width) return;
    y0 = std::max<int64_t>(y0, 0);
    y1 = std::min<int64_t>(y1, bitmap->height);
    for (int64_t y = y0; y < y1; ++y) bitmap->row0[y * bitmap->row_step + x] = pixel;
  }

  // Pixels x0 ≤ x < x1 of rows y0 ≤ y < y1. Rows that are whole lie next to
  // each other in memory, top-down or bottom-up, and fill as one run: the
  // map's background is nearly all of its drawing time.
  void block(int64_t y0, int64_t y1, int64_t x0, int64_t x1, uint32_t pixel) const {
    y0 = std::max<int64_t>(y0, 0);
    y1 = std::min<int64_t>(y1, bitmap->height);
    x0 = std::max<int64_t>(x0, 0);
    x1 = std::min<int64_t>(x1, bitmap->width);
    if (y0 >= y1 || x0 >= x1) return;
    bool whole_rows = x0 == 0 && x1 == bitmap->width &&
                      (bitmap->row_step == bitmap->width || bitmap->row_step == -bitmap->width);
    if (!whole_rows) {
      for (int64_t y = y0; y < y1; ++y) pixels_fill(bitmap->row0 + y * bitmap->row_step + x0, x1 - x0, pixel);
      return;
    }
    int64_t lowest = bitmap->row_step > 0 ? y0 : y1 - 1;
    pixels_fill(bitmap->row0 + lowest * bitmap->row_step, (y1 - y0) * bitmap->width, pixel);
  }

  int64_t rows() const { return bitmap->height; }
};

CANVAS canvas_of(HDC hdc) { return {gdi_dc_valid(hdc) ? hdc->bitmap : nullptr}; }

// A line as Windows draws it: one pixel per step along the major axis, the
// minor axis rounded to the nearest pixel, and where the exact line passes
// halfway between two pixels the one with the smaller coordinate wins,
// whichever way the line runs. The end point is left out. Pixel i is worked
// out on its own, so a line far beyond the bitmap costs only the steps that
// land on it and shows exactly the pixels the whole line would.
struct LINE {
  int64_t x0, y0;
  int64_t major, minor;  // lengths along the two axes, major ≥ minor
  int64_t step_x, step_y;
  bool x_major;
  int64_t tie;  // 1 when ties keep the minor coordinate, 0 when they step

  LINE(int64_t ax, int64_t ay, int64_t bx, int64_t by) : x0(ax), y0(ay) {
    int64_t dx = bx - ax, dy = by - ay;
    step_x = dx < 0 ? -1 : 1;
    step_y = dy < 0 ? -1 : 1;
    x_major = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    major = x_major ? (dx < 0 ? -dx : dx) : (dy < 0 ? -dy : dy);
    minor = x_major ? (dy < 0 ? -dy : dy) : (dx < 0 ? -dx : dx);
    tie = (x_major ? step_y : step_x) > 0 ? 1 : 0;
  }

  // Minor-axis steps taken by pixel i: round(i · minor / major), halves as
  // above. Exact in 64 bits for every line between 32-bit points.
  int64_t minor_steps(int64_t i) const {
    uint64_t p = static_cast<uint64_t>(i) * static_cast<uint64_t>(minor);
    uint64_t m = static_cast<uint64_t>(major);
    uint64_t q = p / m, r = p % m;
    return static_cast<int64_t>(q + (2 * r + m - static_cast<uint64_t>(tie)) / (2 * m));
  }

  int64_t major_at(int64_t i) const { return (x_major ? x0 : y0) + (x_major ? step_x : step_y) * i; }
  int64_t minor_at(int64_t i) const {
    return (x_major ? y0 : x0) + (x_major ? step_y : step_x) * minor_steps(i);
  }
};

// The first i in [lo, hi) for which the minor coordinate has passed `bound`
// in the line's minor direction (monotone in i), or hi.
int64_t line_first_beyond(const LINE& line, int64_t lo, int64_t hi, int64_t bound, bool inclusive) {
  int64_t minor_step = line.x_major ? line.step_y : line.step_x;
  auto beyond = [&](int64_t i) {
    int64_t v = line.minor_at(i);
    return minor_step > 0 ? (inclusive ? v >= bound : v > bound) : (inclusive ? v <= bound : v < bound);
  };
  while (lo < hi) {
    int64_t mid = lo + (hi - lo) / 2;
    if (beyond(mid))
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

void draw_line(const CANVAS& canvas, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
               uint32_t pixel) {
  LINE line(x0, y0, x1, y1);
  if (line.major == 0) return;
  int64_t major_size = line.x_major ? canvas.bitmap->width : canvas.bitmap->height;
  int64_t minor_size = line.x_major ? canvas.bitmap->height : canvas.bitmap->width;
  int64_t major_origin = line.x_major ? x0 : y0;
  int64_t major_step = line.x_major ? line.step_x : line.step_y;
  int64_t minor_step = line.x_major ? line.step_y : line.step_x;
  // The steps whose major coordinate lies on the bitmap.
  int64_t first, last;  // inclusive
  if (major_step > 0) {
    first = -major_origin;
    last = major_size - 1 - major_origin;
  } else {
    first = major_origin - (major_size - 1);
    last = major_origin;
  }
  first = std::max<int64_t>(first, 0);
  last = std::min<int64_t>(last, line.major - 1);
  if (first > last) return;
  // And of those, the ones whose minor coordinate does too; a line that
  // stays on the bitmap needs no search.
  auto on_bitmap = [&](int64_t i) {
    int64_t v = line.minor_at(i);
    return v >= 0 && v < minor_size;
  };
  if (!on_bitmap(first) || !on_bitmap(last)) {
    int64_t enter = minor_step > 0 ? 0 : minor_size - 1;
    int64_t leave = minor_step > 0 ? minor_size - 1 : 0;
    first = line_first_beyond(line, first, last + 1, enter, true);
    last = line_first_beyond(line, first, last + 1, leave, false) - 1;
  }
  if (first > last) return;
  // From the first step on, i · minor is carried as quotient and remainder
  // of the major length, so the steps need no division: the same rounding
  // as minor_steps.
  const uint64_t m = static_cast<uint64_t>(line.major), n = static_cast<uint64_t>(line.minor);
  const uint64_t threshold = m + static_cast<uint64_t>(line.tie);
  uint64_t p = static_cast<uint64_t>(first) * n;
  uint64_t q = p / m, r = p % m;
  // Every step from first to last lies on the bitmap (the minor coordinate
  // moves one way only), so the pixels are written through a pointer that
  // moves a pixel or a row at a time.
  const ptrdiff_t row_step = canvas.bitmap->row_step;
  const ptrdiff_t major_stride = line.x_major ? major_step : major_step * row_step;
  const ptrdiff_t minor_stride = line.x_major ? minor_step * row_step : minor_step;
  int64_t a = line.major_at(first), b = line.minor_at(first);
  uint32_t* at = canvas.bitmap->row0 + (line.x_major ? b * row_step + a : a * row_step + b);
  uint64_t taken = q + (2 * r >= threshold ? 1 : 0);
  for (int64_t i = first;; ++i) {
    *at = pixel;
    if (i == last) break;
    r += n;
    if (r >= m) {
      r -= m;
      ++q;
    }
    uint64_t next = q + (2 * r >= threshold ? 1 : 0);
    at += major_stride + (next != taken ? minor_stride : 0);
    taken = next;
  }
}

// Ellipses wider or taller than this draw nothing: the outline is traced
// point by point in 64-bit arithmetic, whose error terms grow with the cube
// of the size and would overflow beyond it.
constexpr int64_t ELLIPSE_MAX_SIZE = int64_t{1} << 19;

// Walks the lower right quarter of a width × height ellipse, from the end of
// its middle row to the middle of its bottom row, in coordinates local to
// the box. The step rule is Alois Zingl's integer ellipse: it keeps the
// error of the implicit equation smallest at every step, with no division.
// `visit(x, y)` sees every point, rows in increasing order.
template <typename VISIT>
void ellipse_walk_quarter(int64_t width, int64_t height, VISIT&& visit) {
  const int64_t a = width - 1, b = height - 1;
  const int64_t a2x8 = 8 * a * a, b2x8 = 8 * b * b;
  int64_t dx = 4 * b * b * (1 - a);
  int64_t dy = 4 * a * a * (1 + b % 2);
  int64_t err = dx + dy + a * a * (b % 2);
  int64_t x = a, y = height / 2;
  while (x >= width / 2) {
    int64_t e2 = 2 * err;
    visit(x, y);
    if (e2 >= dx) {
      --x;
      err += dx += b2x8;
    }
    if (e2 <= dy) {
      ++y;
      err += dy += a2x8;
    }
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
    if (brush.present) canvas.block(t, b - 1, l, r - 1, brush.pixel);
    return 1;
  }
  // A box of one pixel draws nothing at all.
  if (r - l < 1 || b - t < 1 || (r - l == 1 && b - t == 1)) return 1;
  // The fill runs under the outline's two columns too, which the pen paints
  // over below on every row the fill reaches: a box as wide as the bitmap
  // then fills whole rows.
  if (brush.present) canvas.block(t + 1, b - 1, l, r, brush.pixel);
  canvas.span(t, l, r, pen.pixel);
  canvas.span(b - 1, l, r, pen.pixel);
  canvas.column(l, t, b, pen.pixel);
  canvas.column(r - 1, t, b, pen.pixel);
  return 1;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  CANVAS canvas = canvas_of(hdc);
  if (!gdi_dc_valid(hdc)) return 0;
  if (canvas.empty()) return 1;
  int64_t l = std::min(left, right), r = std::max(left, right);
  int64_t t = std::min(top, bottom), b = std::max(top, bottom);
  int64_t w = r - l, h = b - t;
  if (w < 1 || h < 1 || w > ELLIPSE_MAX_SIZE || h > ELLIPSE_MAX_SIZE) return 1;
  if (r <= 0 || b <= 0 || l >= canvas.bitmap->width || t >= canvas.rows()) return 1;
  STYLE brush = brush_style(hdc->brush), pen = pen_style(hdc->pen);
  // Two pixels across or less there is no inside: the outline is the box,
  // and a fill without outline stops a pixel short as a rectangle's does.
  if (w <= 2 || h <= 2) {
    if (pen.present) {
      if (w * h > 1)
        for (int64_t y = t; y < b; ++y) canvas.span(y, l, r, pen.pixel);
    } else if (brush.present) {
      for (int64_t y = t; y < b - 1; ++y) canvas.span(y, l, r - 1, brush.pixel);
    }
    return 1;
  }
  // The quarter's rows, mirrored into all four quarters. A row's last point
  // is its innermost: the fill runs between the two mirrored innermost
  // points, or, without an outline, between the two outermost.
  auto row_done = [&](int64_t y, int64_t outer, int64_t inner) {
    int64_t rows[2] = {t + y, t + h - 1 - y};
    for (int k = 0; k < (rows[0] == rows[1] ? 1 : 2); ++k) {
      if (pen.present && brush.present) canvas.span(rows[k], l + w - inner, l + inner, brush.pixel);
      if (!pen.present && brush.present)
        canvas.span(rows[k], l + w - 1 - outer, l + outer + 1, brush.pixel);
    }
  };
  bool row_open = false;
  int64_t row_y = 0, row_outer = 0, row_inner = 0;
  ellipse_walk_quarter(w, h, [&](int64_t x, int64_t y) {
    if (pen.present) {
      canvas.plot(l + x, t + y, pen.pixel);
      canvas.plot(l + w - 1 - x, t + y, pen.pixel);
      canvas.plot(l + x, t + h - 1 - y, pen.pixel);
      canvas.plot(l + w - 1 - x, t + h - 1 - y, pen.pixel);
    }
    if (row_open && y != row_y) row_done(row_y, row_outer, row_inner);
    if (!row_open || y != row_y) {
      row_open = true;
      row_y = y;
      row_outer = x;
    }
    row_inner = x;
  });
  if (row_open) row_done(row_y, row_outer, row_inner);
  return 1;
}

// Crossings are kept on the stack: drawing never allocates.
namespace {

// Where the edge from `upper` to `lower` crosses row y, rounded up; exact
// for every pair of 32-bit points (the product of two 32-bit differences
// fits in 64 unsigned bits).
int64_t edge_crossing(const POINT& upper, const POINT& lower, int64_t y) {
  int64_t dx = static_cast<int64_t>(lower.x) - upper.x;
  uint64_t down = static_cast<uint64_t>(y - upper.y);
  uint64_t height = static_cast<uint64_t>(static_cast<int64_t>(lower.y) - upper.y);
  uint64_t across = static_cast<uint64_t>(dx < 0 ? -dx : dx);
  uint64_t product = down * across;
  uint64_t whole = product / height;
  bool exact = product % height == 0;
  // ceil(upper.x + sign · product / height)
  if (dx >= 0) return upper.x + static_cast<int64_t>(whole) + (exact ? 0 : 1);
  return upper.x - static_cast<int64_t>(whole);
}

}  // namespace

constexpr int POLYGON_MAX_POINTS = 256;

BOOL Polygon(HDC hdc, const POINT* points, int count) {
  CANVAS canvas = canvas_of(hdc);
  if (!gdi_dc_valid(hdc) || !points || count < 2 || count > POLYGON_MAX_POINTS) return 0;
  if (canvas.empty()) return 1;
  STYLE brush = brush_style(hdc->brush), pen = pen_style(hdc->pen);
  if (brush.present) {
    // Alternate fill, sampled on the pixels' top edges: row y takes the
    // pixels from where an edge crosses it, rounded up, to where the next
    // one crosses, rounded up and left out. An edge counts for the rows from
    // its upper end down to, and without, its lower end.
    int64_t y_min = points[0].y, y_max = points[0].y;
    for (int i = 1; i < count; ++i) {
      y_min = std::min<int64_t>(y_min, points[i].y);
      y_max = std::max<int64_t>(y_max, points[i].y);
    }
    int64_t crossings[POLYGON_MAX_POINTS];
    for (int64_t y = std::max<int64_t>(y_min, 0); y < std::min(y_max, canvas.rows()); ++y) {
      int found = 0;
      for (int i = 0; i < count; ++i) {
        const POINT& p = points[i];
        const POINT& q = points[(i + 1) % count];
        const POINT& upper = p.y < q.y ? p : q;
        const POINT& lower = p.y < q.y ? q : p;
        if (p.y == q.y || y < upper.y || y >= lower.y) continue;
        crossings[found++] = edge_crossing(upper, lower, y);
      }
      std::sort(crossings, crossings + found);
      for (int k = 0; k + 1 < found; k += 2) canvas.span(y, crossings[k], crossings[k + 1], brush.pixel);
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
