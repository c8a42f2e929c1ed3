// A contact sheet of one gauge through a flight: the gauge as it stood at
// evenly spaced moments, side by side in rows, each under its time, so a
// reader sees at a glance what the instrument did.
#pragma once

#include <cairo.h>

#include <string>

#include "host/render/text_painter.h"

class CONTACT_SHEET {
 public:
  // Cells of `cell_width` x `cell_height` pixels (the gauge's size on the
  // panel), `columns` to a row, `cells` in all.
  CONTACT_SHEET(std::string title, int cell_width, int cell_height, int columns, int cells);
  ~CONTACT_SHEET();
  CONTACT_SHEET(const CONTACT_SHEET&) = delete;
  CONTACT_SHEET& operator=(const CONTACT_SHEET&) = delete;

  // Draws the gauge's picture (NULL: not shown then) into cell `index`.
  void cell_set(int index, cairo_surface_t* gauge, double seconds, FONT_LIBRARY& fonts);
  void title_paint(FONT_LIBRARY& fonts);
  cairo_surface_t* picture() const { return sheet_; }

 private:
  std::string title_;
  int cell_width_, cell_height_, columns_, cells_;
  cairo_surface_t* sheet_ = nullptr;
};

// "1:05.5"
std::string clock_text(double seconds);
