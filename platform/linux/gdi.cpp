// GDI's drawing calls over 32-bit pixel buffers, by GDI's own rules: pens
// are one pixel wide, Rectangle and Ellipse leave out the right and bottom
// edges of their box, LineTo does not paint its end point, and polygons fill
// in alternate mode. Everything is clipped to the selected bitmap; huge
// coordinates cost no more than the pixels they reach.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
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

// A line from its start: e = 2·i·minor + major - tie, less 2·major for
// every minor step taken, reaches 2·major whenever a minor step is due, so
// the steps need no division.
void line_walk(uint32_t* at, int64_t count, uint64_t e, uint64_t major, uint64_t minor, ptrdiff_t major_stride,
               ptrdiff_t minor_stride, uint32_t pixel) {
  const uint64_t two_n = 2 * minor, two_m = 2 * major;
  for (int64_t left = count - 1;; --left) {
    *at = pixel;
    if (left == 0) break;
    e += two_n;
    ptrdiff_t step = major_stride;
    if (e >= two_m) {
      e -= two_m;
      step += minor_stride;
    }
    at += step;
  }
}

void draw_line(const CANVAS& canvas, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
               uint32_t pixel) {
  const int64_t width = canvas.bitmap->width, height = canvas.bitmap->height;
  const ptrdiff_t row_step = canvas.bitmap->row_step;
  // Both ends on the bitmap: every pixel between is too.
  if (x0 >= 0 && x0 < width && x1 >= 0 && x1 < width && y0 >= 0 && y0 < height && y1 >= 0 && y1 < height) {
    int64_t dx = x1 - x0, dy = y1 - y0;
    int64_t ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
    ptrdiff_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -row_step : row_step;
    bool x_major = ax >= ay;
    int64_t major = x_major ? ax : ay, minor = x_major ? ay : ax;
    if (major == 0) return;
    // Ties keep the minor coordinate when it grows.
    uint64_t tie = (x_major ? dy : dx) >= 0 ? 1 : 0;
    line_walk(canvas.bitmap->row0 + y0 * row_step + x0, major, static_cast<uint64_t>(major) - tie,
              static_cast<uint64_t>(major), static_cast<uint64_t>(minor), x_major ? sx : sy, x_major ? sy : sx,
              pixel);
    return;
  }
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
  // And of those, the ones whose minor coordinate does too; a line whose
  // ends lie on the bitmap needs no search, since every minor coordinate
  // lies between theirs.
  int64_t minor_origin = line.x_major ? y0 : x0, minor_end = line.x_major ? y1 : x1;
  bool minor_inside = std::min(minor_origin, minor_end) >= 0 && std::max(minor_origin, minor_end) < minor_size;
  auto on_bitmap = [&](int64_t i) {
    int64_t v = line.minor_at(i);
    return v >= 0 && v < minor_size;
  };
  if (!minor_inside && (!on_bitmap(first) || !on_bitmap(last))) {
    int64_t enter = minor_step > 0 ? 0 : minor_size - 1;
    int64_t leave = minor_step > 0 ? minor_size - 1 : 0;
    first = line_first_beyond(line, first, last + 1, enter, true);
    last = line_first_beyond(line, first, last + 1, leave, false) - 1;
  }
  if (first > last) return;
  // From the first step on, the rounding of minor_steps is carried as in
  // line_walk.
  const uint64_t m = static_cast<uint64_t>(line.major), n = static_cast<uint64_t>(line.minor);
  uint64_t e = m - static_cast<uint64_t>(line.tie);
  if (first > 0) {
    e += 2 * ((static_cast<uint64_t>(first) * n) % m);
    if (e >= 2 * m) e -= 2 * m;
  }
  // Every step from first to last lies on the bitmap (the minor coordinate
  // moves one way only), so the pixels are written through a pointer that
  // moves a pixel or a row at a time.
  const ptrdiff_t major_stride = line.x_major ? major_step : major_step * row_step;
  const ptrdiff_t minor_stride = line.x_major ? minor_step * row_step : minor_step;
  int64_t a = line.major_at(first), b = line.minor_at(first);
  line_walk(canvas.bitmap->row0 + (line.x_major ? b * row_step + a : a * row_step + b), last - first + 1, e, m, n,
            major_stride, minor_stride, pixel);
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

using ELLIPSE_ROW = GDI_ELLIPSE_ROW;
constexpr int ELLIPSE_BATCH = GDI_ELLIPSE_ROWS_KEPT;

struct ELLIPSE_PAINT {
  const CANVAS& canvas;
  int64_t l, t, w, h;
  STYLE pen, brush;
  bool inside;

  void run(uint32_t* row, int64_t x0, int64_t x1, uint32_t pixel) const {
    for (int64_t x = x0; x < x1; ++x) row[x] = pixel;
  }
  void row(int64_t y, int64_t outer, int64_t inner) const {
    if (!inside) {
      if (pen.present) {
        canvas.span(y, l + w - 1 - outer, l + w - inner, pen.pixel);
        canvas.span(y, l + inner, l + outer + 1, pen.pixel);
        if (brush.present) canvas.span(y, l + w - inner, l + inner, brush.pixel);
      } else if (brush.present) {
        canvas.span(y, l + w - 1 - outer, l + outer + 1, brush.pixel);
      }
      return;
    }
    uint32_t* at = canvas.bitmap->row0 + y * canvas.bitmap->row_step + l;
    if (pen.present) {
      run(at, w - 1 - outer, w - inner, pen.pixel);
      run(at, inner, outer + 1, pen.pixel);
      if (brush.present) run(at, w - inner, inner, brush.pixel);
    } else if (brush.present) {
      run(at, w - 1 - outer, outer + 1, brush.pixel);
    }
  }
  void rows(const ELLIPSE_ROW* rows, int count) const {
    for (int i = 0; i < count; ++i) {
      int64_t upper = t + h - 1 - rows[i].y, lower = t + rows[i].y;
      row(lower, rows[i].outer, rows[i].inner);
      if (upper != lower) row(upper, rows[i].outer, rows[i].inner);
    }
  }
};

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
  // The quarter's rows, mirrored into all four quarters. A row's points
  // run from its outermost to its innermost, so its outline is two runs,
  // and the fill runs between the two mirrored innermost points, or,
  // without an outline, between the two outermost. The rows are gathered
  // a batch at a time and then painted, an ellipse wholly on the bitmap
  // with no clipping at all; those of one batch are kept by the context
  // for its next ellipse of that size.
  ELLIPSE_PAINT paint{canvas, l, t, w, h, pen, brush,
                      l >= 0 && t >= 0 && r <= canvas.bitmap->width && b <= canvas.rows()};
  if (hdc->ellipse_width == w && hdc->ellipse_height == h) {
    paint.rows(hdc->ellipse, hdc->ellipse_rows);
    return 1;
  }
  ELLIPSE_ROW rows[ELLIPSE_BATCH] = {};
  int count = 0;
  bool one_batch = true;
  ellipse_walk_quarter(w, h, [&](int64_t x, int64_t y) {
    if (count > 0 && rows[count - 1].y == y) {
      rows[count - 1].inner = static_cast<int32_t>(x);
      return;
    }
    if (count == ELLIPSE_BATCH) {
      paint.rows(rows, count);
      count = 0;
      one_batch = false;
    }
    // A walked row lies within the box, under ELLIPSE_MAX_SIZE.
    rows[count++] = {static_cast<int32_t>(y), static_cast<int32_t>(x), static_cast<int32_t>(x)};
  });
  paint.rows(rows, count);
  if (one_batch) {
    hdc->ellipse_width = w, hdc->ellipse_height = h, hdc->ellipse_rows = count;
    std::copy(rows, rows + count, hdc->ellipse);
  }
  return 1;
}

// Edges and crossings are kept on the stack: drawing never allocates.
namespace {

// An edge of a polygon from its upper end to its lower one, and where it
// crosses the next row it reaches: x ± k · across / height for the row k
// below its upper end, carried from row to row as a whole part and a
// remainder, so the rows need no division.
struct EDGE {
  int64_t top, end;  // the rows it counts for: top ≤ y < end
  int64_t x;         // of its upper end
  bool leftward;
  uint64_t height, step_whole, step_rest;
  uint64_t whole, rest;

  EDGE(const POINT& upper, const POINT& lower, int64_t first_row) : top(upper.y), end(lower.y), x(upper.x) {
    int64_t dx = static_cast<int64_t>(lower.x) - upper.x;
    leftward = dx < 0;
    // A difference of two 32-bit coordinates fits in 32 unsigned bits,
    // whose division is the quicker; a steep edge needs none.
    auto across = static_cast<uint32_t>(dx < 0 ? -dx : dx);
    auto rows = static_cast<uint32_t>(end - top);
    height = rows;
    step_whole = across < rows ? 0 : across / rows;
    step_rest = across < rows ? across : across % rows;
    whole = rest = 0;
    if (first_row > top) {
      // The product of two 32-bit differences fits in 64 unsigned bits.
      uint64_t product = static_cast<uint64_t>(first_row - top) * across;
      whole = product / height;
      rest = product % height;
    }
  }

  // Where it crosses the row it has reached, rounded up; then on a row.
  int64_t crossing_next() {
    int64_t at = leftward ? x - static_cast<int64_t>(whole) : x + static_cast<int64_t>(whole) + (rest ? 1 : 0);
    whole += step_whole;
    rest += step_rest;
    if (rest >= height) {
      rest -= height;
      ++whole;
    }
    return at;
  }
};

// A row's few crossings in order; many, as a hostile polygon may have, in
// n log n.
void crossings_sort(int64_t* crossings, int count) {
  if (count > 16) {
    std::sort(crossings, crossings + count);
    return;
  }
  for (int i = 1; i < count; ++i)
    for (int k = i; k > 0 && crossings[k - 1] > crossings[k]; --k) std::swap(crossings[k - 1], crossings[k]);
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
    int64_t first = std::max<int64_t>(y_min, 0), end = std::min(y_max, canvas.rows());
    alignas(EDGE) unsigned char edge_bytes[POLYGON_MAX_POINTS * sizeof(EDGE)];
    auto* edges = reinterpret_cast<EDGE*>(edge_bytes);
    int edge_count = 0;
    for (int i = 0; i < count && first < end; ++i) {
      const POINT& p = points[i];
      const POINT& q = points[(i + 1) % count];
      if (p.y == q.y) continue;
      new (&edges[edge_count++]) EDGE(p.y < q.y ? p : q, p.y < q.y ? q : p, first);
    }
    int64_t crossings[POLYGON_MAX_POINTS];
    for (int64_t y = first; y < end; ++y) {
      int found = 0;
      for (int i = 0; i < edge_count; ++i)
        if (y >= edges[i].top && y < edges[i].end) crossings[found++] = edges[i].crossing_next();
      crossings_sort(crossings, found);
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
