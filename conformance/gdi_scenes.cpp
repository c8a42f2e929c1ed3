/*
 * Builds a list of small named drawings and replays one of them on a fresh surface to read back
 * its pixels. The adders walk tables and nested loops and push scenes of one operation each onto a
 * shared vector, so their call order in gdi_scenes is also the order of the dump. A scene's name
 * is made from its style, shape or numbers, which leads from a differing picture back to the call
 * that drew it. gdi_scene_draw knows nothing of the tables: it reads stock object numbers, box and
 * points from each GDI_OP, and an empty result means that no surface could be made.
 */
#include "conformance/gdi_scenes.h"

#include "host/core/gauge_surface.h"
#include "host/core/module_library.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// The attribute has the compiler check the arguments from the second on against the format. It
// stands on a declaration of its own because GCC does not accept it there on a definition.
std::string scene_name(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string scene_name(const char* format, ...) {
  // A longer name is cut at 95 characters, and two names that differ only after that would become
  // equal. The longest form here, huge.rectangle.unoutlined with four 11-character numbers, takes
  // 73.
  char text[96];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// The corners are stored as given, not sorted, so that reversed and empty boxes reach the GDI call
// unchanged.
GDI_OP box_op(GDI_OP_KIND kind, int brush, int pen, int32_t l, int32_t t, int32_t r, int32_t b) {
  return {kind, brush, pen, {l, t, r, b}, {}};
}

// A line has no inside, but gdi_scene_draw selects a brush for every operation, so one must be
// named; NULL_BRUSH paints nothing.
GDI_OP line_op(int pen, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  return {GDI_LINE, NULL_BRUSH, pen, {x0, y0, x1, y1}, {}};
}

GDI_OP polygon_op(int brush, int pen, std::vector<POINT> points) {
  return {GDI_POLYGON, brush, pen, {0, 0, 0, 0}, std::move(points)};
}

// Brush and pen pairs the map uses, and the ones that tell a fill from an
// outline: a grey brush under a white pen.
struct STYLE_PAIR {
  const char* name;
  int brush;
  int pen;
};
// Outline alone, fill with outline, and fill alone. The last shows how far the fill reaches where
// an outline would otherwise cover its edge.
constexpr STYLE_PAIR FIGURE_STYLES[] = {
    {"hollow", NULL_BRUSH, WHITE_PEN},
    {"filled", GRAY_BRUSH, WHITE_PEN},
    {"unoutlined", GRAY_BRUSH, NULL_PEN},
};

// Gives 74 scenes: 20 boxes in three styles, then seven backgrounds under two pens.
void add_rectangles(std::vector<GDI_SCENE>& scenes) {
  // GDI leaves out the right and bottom edges, so {2, 2, 3, 3} covers one pixel and {2, 2, 2, 2}
  // none. On the 16-pixel surface {15, 3, 20, 9} still shows its left edge in the last column,
  // while {16, 3, 20, 9} lies just outside. {-1, -1, 17, 17} puts the whole outline off the
  // surface and leaves only fill.
  const int32_t boxes[][4] = {
      {2, 2, 2, 2},    {2, 2, 3, 3},    {2, 2, 4, 4},     {2, 2, 5, 7},   {5, 7, 2, 2},
      {3, 2, 9, 2},    {3, 2, 4, 9},    {3, 2, 3, 9},     {-3, -3, 5, 5}, {10, 10, 30, 30},
      {-5, 4, 20, 9},  {9, 12, 1, 3},   {0, 0, 16, 16},   {1, 1, 15, 15}, {-1, -1, 17, 17},
      {4, -9, 8, 1},   {16, 3, 20, 9},  {15, 3, 20, 9},   {6, 15, 9, 40}, {6, 16, 9, 40},
  };
  for (const STYLE_PAIR& style : FIGURE_STYLES)
    for (const auto& b : boxes)
      scenes.push_back({scene_name("rectangle.%s.%d,%d,%d,%d", style.name, b[0], b[1], b[2], b[3]),
                        16, 16, {box_op(GDI_RECTANGLE, style.brush, style.pen, b[0], b[1], b[2], b[3])}});
  // The map's background: black under a white pen, as wide as the surface
  // or wider, which our layer fills as one run of memory.
  const int32_t backgrounds[][4] = {{0, 0, 16, 16}, {0, 0, 16, 9}, {-1, -1, 17, 17}, {-40, 3, 50, 12},
                                    {0, 0, 15, 16}, {1, 0, 16, 16}, {0, 5, 16, 6}};
  // {0, 0, 15, 16} and {1, 0, 16, 16} each miss one column, so a fill that wrongly runs on from
  // row to row would paint over it.
  for (int pen : {WHITE_PEN, NULL_PEN})
    for (const auto& b : backgrounds)
      scenes.push_back({scene_name("background.%s.%d,%d,%d,%d", pen == WHITE_PEN ? "outlined" : "unoutlined",
                                   b[0], b[1], b[2], b[3]),
                        16, 16, {box_op(GDI_RECTANGLE, BLACK_BRUSH, pen, b[0], b[1], b[2], b[3])}});
}

void add_ellipses(std::vector<GDI_SCENE>& scenes) {
  // Every size up to a little beyond the map's 10 × 10 circles, and a few
  // large ones.
  for (const STYLE_PAIR& style : FIGURE_STYLES) {
    // Starting at zero takes in ellipses with no width or height. The largest box ends at 27
    // across and 28 down, so nothing is clipped at 32 and a difference comes from the shape alone.
    for (int w = 0; w <= 24; ++w)
      for (int h = 0; h <= 24; ++h)
        // Wine fills the top and bottom rows of ellipses 3 and 4 pixels wide
        // from memory it never wrote (its 32-bit and 64-bit builds disagree),
        // so those fills prove nothing; their outlines are still compared.
        if (style.brush == NULL_BRUSH || (w != 3 && w != 4))
            scenes.push_back({scene_name("ellipse.%s.%dx%d", style.name, w, h), 32, 32,
                            {box_op(GDI_ELLIPSE, style.brush, style.pen, 3, 4, 3 + w, 4 + h)}});
    // Each width gets a round, a flat and a roughly half-height form: 31 gives heights 31, 10 and
    // 16. The widest ends at 125, inside the 128-pixel surface.
    for (int size : {31, 32, 40, 57, 64, 99, 120})
      for (int h : {size, size / 3, size / 2 + 1})
        scenes.push_back({scene_name("ellipse.%s.%dx%d", style.name, size, h), 128, 128,
                          {box_op(GDI_ELLIPSE, style.brush, style.pen, 5, 2, 5 + size, 2 + h)}});
    // Corners given the other way round.
    scenes.push_back({scene_name("ellipse.%s.reversed", style.name), 32, 32,
                      {box_op(GDI_ELLIPSE, style.brush, style.pen, 20, 18, 6, 5)}});
  }
}

// The map's circle, 10 × 10, at every place across each edge of a surface.
void add_clipped_circles(std::vector<GDI_SCENE>& scenes) {
  for (const STYLE_PAIR& style : FIGURE_STYLES) {
    // At -11 the circle ends before column 0 and at 21 it starts beyond column 19, so the run goes
    // from wholly outside, across the surface, to wholly outside again.
    for (int p = -11; p <= 21; ++p) {
      scenes.push_back({scene_name("circle_edge.%s.x%d", style.name, p), 20, 20,
                        {box_op(GDI_ELLIPSE, style.brush, style.pen, p, 5, p + 10, 15)}});
      scenes.push_back({scene_name("circle_edge.%s.y%d", style.name, p), 20, 20,
                        {box_op(GDI_ELLIPSE, style.brush, style.pen, 5, p, 15, p + 10)}});
      // Moving both coordinates together takes the circle over two corners, where two edges clip
      // it at once.
      scenes.push_back({scene_name("circle_edge.%s.xy%d", style.name, p), 20, 20,
                        {box_op(GDI_ELLIPSE, style.brush, style.pen, p, p, p + 10, p + 10)}});
    }
  }
}

// The aircraft symbol as the map scales it: each design point times the
// surface scale, truncated, plus the scaled centre.
std::vector<POINT> aircraft_at(double sx, double sy, int cx, int cy) {
  static const POINT shape[] = {
      {0, -6}, {2, -5}, {2, -2}, {6, 0},  {6, 2},  {2, 1},  {2, 4},   {4, 4},  {4, 6},
      {-4, 6}, {-4, 4}, {-2, 4}, {-2, 1}, {-6, 2}, {-6, 0}, {-2, -2}, {-2, -5},
  };
  std::vector<POINT> points;
  // The product is cut towards zero before the centre is added, which keeps the left and right
  // halves alike. With scale 0.3 and centre 80, y = -5 gives -1.5, then -1, then 79; adding the
  // centre first would give 78.5 and then 78.
  for (const POINT& p : shape)
    points.push_back({static_cast<LONG>(static_cast<int32_t>(p.x * sx)) + cx,
                      static_cast<LONG>(static_cast<int32_t>(p.y * sy)) + cy});
  return points;
}

void add_polygons(std::vector<GDI_SCENE>& scenes) {
  // Unequal pairs stretch the shape, and fractional ones make neighbouring points fall together.
  // At 10 the points reach 60 from the centre, from 20 to 140, still inside 160.
  const double scales[][2] = {{1, 1},     {2, 2},   {0.5, 0.5}, {1.5, 1.5}, {3, 3},
                              {4, 4},     {2, 1},   {1, 3},     {0.3, 0.3}, {1.7391, 1.7799},
                              {2.5, 2.5}, {6, 6.5}, {10, 10}};
  for (const STYLE_PAIR& style : FIGURE_STYLES)
    for (const auto& s : scales)
      scenes.push_back({scene_name("aircraft.%s.%gx%g", style.name, s[0], s[1]), 160, 160,
                        {polygon_op(style.brush, style.pen, aircraft_at(s[0], s[1], 80, 80))}});
  // The aircraft across the edges.
  for (int p : {-6, -3, 0, 2, 5, 38, 42, 45})
    scenes.push_back({scene_name("aircraft_edge.%d", p), 40, 40,
                      {polygon_op(GRAY_BRUSH, WHITE_PEN, aircraft_at(1, 1, p, p))}});
  // Covers self-crossing outlines, slivers, shapes with fewer than three distinct corners, and
  // corners far outside on one or all sides.
  const struct {
    const char* name;
    std::vector<POINT> points;
  } shapes[] = {
      {"star", {{20, 2}, {31, 36}, {2, 14}, {38, 14}, {9, 36}}},  // crosses itself
      {"triangle_up", {{20, 3}, {35, 30}, {5, 30}}},
      {"triangle_down", {{5, 5}, {35, 5}, {20, 33}}},
      {"triangle_thin", {{3, 3}, {36, 8}, {4, 5}}},
      {"triangle_steep", {{10, 1}, {12, 38}, {11, 2}}},
      {"square", {{5, 5}, {30, 5}, {30, 30}, {5, 30}}},
      {"diamond", {{20, 2}, {37, 19}, {20, 36}, {3, 19}}},
      {"collinear", {{3, 3}, {20, 20}, {35, 35}}},
      {"two_points", {{4, 30}, {30, 4}}},
      {"one_point", {{7, 7}}},
      {"bowtie", {{4, 4}, {34, 30}, {34, 4}, {4, 30}}},
      {"spiral", {{2, 2}, {37, 2}, {37, 37}, {8, 37}, {8, 8}, {31, 8}, {31, 31}, {14, 31}, {14, 14}, {25, 14}, {25, 25}}},
      {"off_left", {{-30, 5}, {10, 20}, {-30, 35}}},
      {"around", {{-50, -50}, {100, -40}, {90, 90}, {-40, 80}}},
      {"far_out", {{-100000, 10}, {100000, 15}, {100000, 30}, {-100000, 25}}},
  };
  for (const STYLE_PAIR& style : FIGURE_STYLES)
    for (const auto& shape : shapes)
      scenes.push_back({scene_name("polygon.%s.%s", style.name, shape.name), 40, 40,
                        {polygon_op(style.brush, style.pen, shape.points)}});
  // Outlines only: Windows fills a polygon row by row over its whole
  // height, seconds for one that spans the 32-bit range.
  const std::vector<POINT> outlines[] = {
      {{-1073741824, -1073741824}, {1073741823, 5}, {20, 1073741823}},
      {{INT_MIN, INT_MIN}, {INT_MAX, 20}, {15, INT_MAX}},
  };
  // The first outline spans 2147483647, the most a signed 32-bit difference can hold; the second
  // spans 4294967295, which overflows it. The first corner is enough to tell their names apart.
  for (const auto& outline : outlines)
    scenes.push_back({scene_name("polygon.hollow.huge%d,%d", static_cast<int>(outline[0].x), static_cast<int>(outline[0].y)), 40, 40,
                      {polygon_op(NULL_BRUSH, WHITE_PEN, outline)}});
}

void add_lines(std::vector<GDI_SCENE>& scenes) {
  // Every direction and length out to 12 pixels: all octants, and the
  // exact halves where the line passes between two pixels.
  for (int dy = -12; dy <= 12; ++dy)
    for (int dx = -12; dx <= 12; ++dx)
      scenes.push_back({scene_name("line.%d,%d", dx, dy), 32, 32, {line_op(WHITE_PEN, 16, 16, 16 + dx, 16 + dy)}});
  // The remainder goes to the far end so that odd lengths stay exact: dx = 27 runs from 11 to 38,
  // and dx = -27 from 37 to 10.
  for (int dx : {-40, -27, 27, 40})
    for (int dy : {-13, -2, 5, 9, 20, 40})
      scenes.push_back({scene_name("line_long.%d,%d", dx, dy), 48, 48, {line_op(WHITE_PEN, 24 - dx / 2, 24 - dy / 2, 24 + dx / 2 + dx % 2, 24 + dy / 2 + dy % 2)}});
  // Far beyond the surface: what shows must be the pixels the whole line
  // would have lit.
  const int32_t distant[][4] = {
      {-1000, 10, 1000, 20},
      {-1000, 20, 1000, 10},
      {10, -1000, 20, 1000},
      {-100000, -99990, 100000, 100010},
      {-100001, 100007, 99999, -99993},
      {5, -1073741824, 7, 1073741823},
      {-1073741824, 3, 1073741823, 30},
      {INT_MIN, 0, INT_MAX, 31},
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
      {INT_MAX, INT_MIN, INT_MIN, INT_MAX},
      {0, INT_MIN, 31, INT_MAX},
      {16, 16, INT_MAX, 16},
      {16, 16, INT_MIN, 20},
      {16, 16, 20, INT_MAX},
      {INT_MAX, INT_MAX, 16, 16},
      {-5000, -5000, -4000, 5000},
      {40, -100, 40, 100},
      {-50, 40, 50, 40},
      {-3, -3, 40, 40},
      {31, -7, -5, 29},
      {134217727, 10, -134217728, 20},
      {268435455, 12, -268435456, 14},
      {-20, 5, 40, 7},
      {3, -20, 9, 50},
  };
  for (const auto& f : distant)
    scenes.push_back({scene_name("line_far.%d,%d,%d,%d", f[0], f[1], f[2], f[3]), 32, 32,
                      {line_op(WHITE_PEN, f[0], f[1], f[2], f[3])}});
}

void add_huge_figures(std::vector<GDI_SCENE>& scenes) {
  // The corners from INT_MAX - 4 to INT_MIN + 6 are 11 apart if the subtraction wraps in 32 bits,
  // but nearly the whole range apart, and reversed, if compared as signed numbers.
  const int32_t boxes[][4] = {
      {-1000, -1000, 1010, 20},
      {-100000, 5, 100000, 25},
      {-1073741824, -1073741824, 1073741823, 1073741823},
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
      {INT_MIN + 5, 5, INT_MIN + 15, 15},
      {INT_MAX - 15, 5, INT_MAX - 5, 15},
      {INT_MAX - 4, 5, INT_MIN + 6, 15},  // a box that wrapped round
      {5, INT_MAX - 4, 15, INT_MIN + 6},
      {-20, -20, 25, 25},
      {12, 12, 100000, 100000},
  };
  for (const STYLE_PAIR& style : FIGURE_STYLES)
    for (const auto& b : boxes)
      for (GDI_OP_KIND kind : {GDI_RECTANGLE, GDI_ELLIPSE})
        scenes.push_back({scene_name("huge.%s.%s.%d,%d,%d,%d", kind == GDI_RECTANGLE ? "rectangle" : "ellipse",
                                     style.name, b[0], b[1], b[2], b[3]),
                          32, 32, {box_op(kind, style.brush, style.pen, b[0], b[1], b[2], b[3])}});
}

}  // namespace

// The adders run in source order, so a group put between two others moves the later scenes in the
// list.
std::vector<GDI_SCENE> gdi_scenes() {
  std::vector<GDI_SCENE> scenes;
  add_rectangles(scenes);
  add_ellipses(scenes);
  add_clipped_circles(scenes);
  add_polygons(scenes);
  add_lines(scenes);
  add_huge_figures(scenes);
  return scenes;
}

std::vector<uint32_t> gdi_scene_draw(const GDI_SCENE& scene) {
  // The optional lets the constructor run inside the try block while the surface outlives it.
  std::optional<GAUGE_SURFACE> made;
  try {
    made.emplace(scene.width, scene.height);
  } catch (const MODULE_ERROR&) {
    return {};
  }
  GAUGE_SURFACE& surface = *made;
  HDC hdc = surface.hdc();
  // These selections serve to fetch the context's original brush and pen, which must go back
  // before the surface is destroyed.
  HGDIOBJ old_brush = SelectObject(hdc, GetStockObject(WHITE_BRUSH));
  HGDIOBJ old_pen = SelectObject(hdc, GetStockObject(WHITE_PEN));
  uint32_t* bits = surface.pixels();
  size_t count = static_cast<size_t>(scene.width) * static_cast<size_t>(scene.height);
  // The fill comes before any drawing, so a pixel that still holds this value was not painted, or
  // was painted in the same colour.
  for (size_t i = 0; i < count; ++i) bits[i] = GDI_SCENE_BACKGROUND;
  for (const GDI_OP& op : scene.ops) {
    SelectObject(hdc, GetStockObject(op.brush));
    SelectObject(hdc, GetStockObject(op.pen));
    switch (op.kind) {
      case GDI_RECTANGLE: Rectangle(hdc, op.box[0], op.box[1], op.box[2], op.box[3]); break;
      case GDI_ELLIPSE: Ellipse(hdc, op.box[0], op.box[1], op.box[2], op.box[3]); break;
      case GDI_POLYGON: Polygon(hdc, op.points.data(), static_cast<int>(op.points.size())); break;
      case GDI_LINE:
        // LineTo starts at the current position and leaves out its end point, so a line of length
        // zero lights nothing.
        MoveToEx(hdc, op.box[0], op.box[1], nullptr);
        LineTo(hdc, op.box[2], op.box[3]);
        break;
    }
  }
  const uint32_t* drawn = surface.pixels();
  // The pixels are copied because the surface and its memory end with this function.
  std::vector<uint32_t> pixels(drawn, drawn + count);
  SelectObject(hdc, old_pen);
  SelectObject(hdc, old_brush);
  return pixels;
}
