// String elements: the element's font found through fontconfig ("Courier
// New" resolves to its metric twin Liberation Mono), sized so its cell
// fills the box height, drawn with the Windows DrawText placement flags.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>

class FONT_LIBRARY {
 public:
  FONT_LIBRARY();
  ~FONT_LIBRARY();
  FONT_LIBRARY(const FONT_LIBRARY&) = delete;
  FONT_LIBRARY& operator=(const FONT_LIBRARY&) = delete;

  // The closest face fontconfig has; Windows weights run 100 to 900.
  cairo_font_face_t* face(const std::string& family, uint32_t weight);
  // The file fontconfig chose, for messages and tests.
  std::string face_file(const std::string& family, uint32_t weight);

 private:
  struct FACE {
    cairo_font_face_t* face = nullptr;
    std::string file;
  };
  FACE& find(const std::string& family, uint32_t weight);
  std::map<std::pair<std::string, uint32_t>, FACE> faces_;
};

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
