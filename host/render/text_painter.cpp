/*
 * Finds fonts through fontconfig and paints single strings into boxes with cairo. FONT_LIBRARY
 * looks a family and weight up once in find, which face and face_file share, and owns the
 * resulting faces until it is destroyed, so a face must not be used on the strength of the
 * library's reference after that. text_paint takes such a face, derives the font size from the box
 * height and places the text by the DRAW_TEXT flags.
 */
#include "host/render/text_painter.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>

namespace {

// cairo keeps the fonts it used last, and fontconfig its configuration,
// until the process ends; they are let go at exit, after every renderer,
// so that a leak checker sees a clean exit.
void fonts_release() {
  // cairo goes first, because the fonts it caches can still hold fontconfig patterns.
  cairo_debug_reset_static_data();
  FcFini();
}

}  // namespace

FONT_LIBRARY::FONT_LIBRARY() {
  // The static makes the registration happen once per process, however many libraries are created.
  static const bool registered = std::atexit(fonts_release) == 0;
  (void)registered;
}

FONT_LIBRARY::~FONT_LIBRARY() {
  for (auto& [key, face] : faces_) cairo_font_face_destroy(face.face);
}

FONT_LIBRARY::FACE& FONT_LIBRARY::find(const std::string& family, uint32_t weight) {
  auto key = std::make_pair(family, weight);
  if (auto found = faces_.find(key); found != faces_.end()) return found->second;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // Weight 0 is taken as 400, the regular weight, and the rest is clamped to 1 to 1000. fontconfig
  // has its own scale, on which 400 becomes 80 and 700 becomes 200.
  int windows_weight = static_cast<int>(std::clamp<uint32_t>(weight ? weight : 400, 1, 1000));
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(windows_weight));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  FACE face;
  if (match) {
    FcChar8* file = nullptr;
    // The file name belongs to the match, so it is copied before the pattern is destroyed. With no
    // match the file stays empty and a toy monospace face stands in.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
      face.file = reinterpret_cast<const char*>(file);
    face.face = cairo_ft_font_face_create_for_pattern(match);
    FcPatternDestroy(match);
  } else {
    face.face = cairo_toy_font_face_create("monospace", CAIRO_FONT_SLANT_NORMAL,
                                           weight >= 600 ? CAIRO_FONT_WEIGHT_BOLD
                                                         : CAIRO_FONT_WEIGHT_NORMAL);
  }
  // References into a std::map survive later insertions, so the one returned here stays valid
  // while other fonts are added.
  return faces_.emplace(key, std::move(face)).first->second;
}

cairo_font_face_t* FONT_LIBRARY::face(const std::string& family, uint32_t weight) {
  return find(family, weight).face;
}

std::string FONT_LIBRARY::face_file(const std::string& family, uint32_t weight) {
  return find(family, weight).file;
}

namespace {

void set_colour(cairo_t* cr, uint32_t rgb) {
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                       (rgb & 0xFF) / 255.0);
}

}  // namespace

void text_paint(cairo_t* cr, cairo_font_face_t* face, const TEXT_BOX& box, const std::string& utf8) {
  if (box.width <= 0 || box.height <= 0) return;
  cairo_save(cr);
  cairo_rectangle(cr, box.x, box.y, box.width, box.height);
  cairo_clip(cr);
  if (!box.background_clear) {
    set_colour(cr, box.background);
    cairo_paint(cr);
  }
  if (!utf8.empty()) {
    cairo_set_font_face(cr, face);
    // The cell, ascent and descent, fills the box as a font made for the
    // box's height does.
    // Measured large, where hinting rounds the metrics least.
    constexpr double MEASURE = 256;
    cairo_set_font_size(cr, MEASURE);
    cairo_font_extents_t large;
    cairo_font_extents(cr, &large);
    // If ascent and descent add up to 300 at size 256, the cell is about 1.172 per unit of size,
    // and a box 30 high gets size 25.6.
    double cell = (large.ascent + large.descent) / MEASURE;
    double size = cell > 0 ? box.height / cell : box.height;
    cairo_set_font_size(cr, size);
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    cairo_text_extents_t text;
    cairo_text_extents(cr, utf8.c_str(), &text);
    double x = box.x;
    // Centring wins when both horizontal flags are set. Text wider than the box is cut by the
    // clip, on both sides when centred.
    if (box.draw_text_flags & DRAW_TEXT_CENTER)
      x = box.x + (box.width - text.x_advance) / 2;
    else if (box.draw_text_flags & DRAW_TEXT_RIGHT)
      x = box.x + box.width - text.x_advance;
    // cairo places text by its baseline, not its top. As the size already fits the cell to the
    // box, the three vertical placements differ by little more than the rounding of the metrics.
    double baseline = box.y + font.ascent;
    if (box.draw_text_flags & DRAW_TEXT_VCENTER)
      baseline = box.y + (box.height - (font.ascent + font.descent)) / 2 + font.ascent;
    else if (box.draw_text_flags & DRAW_TEXT_BOTTOM)
      baseline = box.y + box.height - font.descent;
    set_colour(cr, box.foreground);
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, utf8.c_str());
  }
  cairo_restore(cr);
}
