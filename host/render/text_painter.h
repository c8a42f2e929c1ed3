// String elements: the element's font from the TrueType files shipped with
// gaugehost ("Courier New" is its metric twin Liberation Mono; see
// font_files.h), sized so its cell fills the box height, drawn with the
// Windows DrawText placement flags.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <map>
#include <string>

class FONT_LIBRARY {
 public:
  FONT_LIBRARY();
  ~FONT_LIBRARY();
  FONT_LIBRARY(const FONT_LIBRARY&) = delete;
  FONT_LIBRARY& operator=(const FONT_LIBRARY&) = delete;

  // The face of the family's shipped file; Windows weights run 100 to 900.
  // Throws HOST_INPUT_ERROR when the file is missing.
  cairo_font_face_t* face(const std::string& family, uint32_t weight);
  // The file's name, for messages and tests.
  std::string face_file(const std::string& family, uint32_t weight);

 private:
  std::map<std::string, cairo_font_face_t*> faces_;  // by file
};

// How text is drawn, the same on every system: grayscale antialiasing,
// slight hinting and hinted metrics, the pixels Debian's fontconfig
// settings give. Set on the context before any text is measured or drawn.
void text_options_set(cairo_t* cr);

constexpr uint32_t DRAW_TEXT_CENTER = 0x1;
constexpr uint32_t DRAW_TEXT_RIGHT = 0x2;
constexpr uint32_t DRAW_TEXT_VCENTER = 0x4;
constexpr uint32_t DRAW_TEXT_BOTTOM = 0x8;

struct TEXT_BOX {
  double x = 0, y = 0, width = 0, height = 0;  // in the context's units
  uint32_t foreground = 0, background = 0;     // 0x00RRGGBB
  bool background_clear = false;               // leave what lies below showing
  uint32_t draw_text_flags = 0;
};

// Fills the box with the background, unless it is clear, then draws the
// UTF-8 text.
void text_paint(cairo_t* cr, cairo_font_face_t* face, const TEXT_BOX& box, const std::string& utf8);
