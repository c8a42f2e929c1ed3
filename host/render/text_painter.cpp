#include "host/render/text_painter.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <memory>
#include <vector>

#include "host/core/host_error.h"
#include "host/render/font_files.h"

#if !defined(_WIN32)
#include <dlfcn.h>
#endif

namespace {

// cairo keeps the fonts it used last until the process ends; they are let
// go at exit, after every renderer, so that a leak checker sees a clean
// exit. Linux's cairo brings fontconfig along for its toy fonts (the
// artwork tool's labels use them): its configuration goes too, found by
// name, since the renderer itself never calls fontconfig.
void fonts_release() {
  cairo_debug_reset_static_data();
#if !defined(_WIN32)
  if (void* fc_fini = dlsym(RTLD_DEFAULT, "FcFini")) reinterpret_cast<void (*)()>(fc_fini)();
#endif
}

// A FreeType face with its own library and the file's bytes, which live as
// long as the cairo face made from it: cairo may keep that in its caches
// past the FONT_LIBRARY, and may let it go on any thread, so nothing is
// shared between faces.
struct FREETYPE_FACE {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  std::vector<unsigned char> bytes;
  ~FREETYPE_FACE() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

const cairo_user_data_key_t FREETYPE_FACE_KEY{};

void freetype_face_release(void* face) { delete static_cast<FREETYPE_FACE*>(face); }

cairo_font_face_t* font_face_load(const std::string& file) {
  auto freetype = std::make_unique<FREETYPE_FACE>();
  freetype->bytes = font_file_read(file);
  if (FT_Init_FreeType(&freetype->library) != 0) throw HOST_INPUT_ERROR("FreeType could not start");
  if (FT_New_Memory_Face(freetype->library, freetype->bytes.data(), static_cast<FT_Long>(freetype->bytes.size()),
                         0, &freetype->face) != 0)
    throw HOST_INPUT_ERROR("the font file " + file + " is not a font FreeType can read");
  cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(freetype->face, FT_LOAD_DEFAULT);
  if (cairo_font_face_set_user_data(face, &FREETYPE_FACE_KEY, freetype.get(), freetype_face_release) !=
      CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(face);
    throw HOST_INPUT_ERROR("cairo could not take the font file " + file);
  }
  freetype.release();
  return face;
}

}  // namespace

FONT_LIBRARY::FONT_LIBRARY() {
  static const bool registered = std::atexit(fonts_release) == 0;
  (void)registered;
  // A static cairo on Windows sets up its locks when the first surface is
  // made, and a font face made before that waits forever on one.
  static const bool cairo_started = [] {
    cairo_surface_destroy(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1));
    return true;
  }();
  (void)cairo_started;
}

FONT_LIBRARY::~FONT_LIBRARY() {
  for (auto& [file, face] : faces_) cairo_font_face_destroy(face);
}

cairo_font_face_t* FONT_LIBRARY::face(const std::string& family, uint32_t weight) {
  std::string file = font_file_name(family, weight);
  if (auto found = faces_.find(file); found != faces_.end()) return found->second;
  return faces_.emplace(file, font_face_load(file)).first->second;
}

std::string FONT_LIBRARY::face_file(const std::string& family, uint32_t weight) {
  return font_file_name(family, weight);
}

void text_options_set(cairo_t* cr) {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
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
    text_options_set(cr);
    cairo_set_font_face(cr, face);
    // The cell, ascent and descent, fills the box as a font made for the
    // box's height does.
    // Measured large, where hinting rounds the metrics least.
    constexpr double MEASURE = 256;
    cairo_set_font_size(cr, MEASURE);
    cairo_font_extents_t large;
    cairo_font_extents(cr, &large);
    double cell = (large.ascent + large.descent) / MEASURE;
    double size = cell > 0 ? box.height / cell : box.height;
    cairo_set_font_size(cr, size);
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    cairo_text_extents_t text;
    cairo_text_extents(cr, utf8.c_str(), &text);
    double x = box.x;
    if (box.draw_text_flags & DRAW_TEXT_CENTER)
      x = box.x + (box.width - text.x_advance) / 2;
    else if (box.draw_text_flags & DRAW_TEXT_RIGHT)
      x = box.x + box.width - text.x_advance;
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
