// A contact sheet of one gauge through a flight: the gauge as it stood at
// evenly spaced moments, side by side in rows, each under its time, so a
// reader sees at a glance what the instrument did. It goes to its PNG file
// a row of cells at a time as the flight fills them, and the cells of the
// row being filled wait compressed: a sheet of a large panel is large.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/render/text_painter.h"
#include "host/report/frame_writer.h"
#include "host/report/serial_worker.h"

class CONTACT_SHEET {
 public:
  // Cells of `cell_width` x `cell_height` pixels (the gauge's size on the
  // panel), `columns` to a row, `cells` in all, written to a new file at
  // `path`. Throws HOST_INPUT_ERROR when it cannot be written.
  CONTACT_SHEET(std::string title, int cell_width, int cell_height, int columns, int cells, FONT_LIBRARY& fonts,
                const std::string& path);
  ~CONTACT_SHEET();
  CONTACT_SHEET(const CONTACT_SHEET&) = delete;
  CONTACT_SHEET& operator=(const CONTACT_SHEET&) = delete;

  // Draws the gauge's picture (NULL: not shown then) into the next cell;
  // the last one finishes the file. Throws as the constructor does.
  void cell_add(cairo_surface_t* gauge, double seconds);
  bool full() const { return next_ == cells_; }

 private:
  // Rows of the sheet's colour, with the waiting cells in them.
  void band_write(int height);

  FONT_LIBRARY& fonts_;
  int cell_width_, cell_height_, columns_, cells_, width_;
  int next_ = 0;
  std::vector<std::vector<uint8_t>> waiting_;  // the row's cells so far, their RGB deflated
  std::unique_ptr<PNG_STREAM> file_;
};

// A flight's sheets, filled on a thread of their own so the flight never
// waits for them, with fonts of their own.
class CONTACT_SHEET_WRITER {
 public:
  CONTACT_SHEET_WRITER();
  ~CONTACT_SHEET_WRITER();
  CONTACT_SHEET_WRITER(const CONTACT_SHEET_WRITER&) = delete;
  CONTACT_SHEET_WRITER& operator=(const CONTACT_SHEET_WRITER&) = delete;

  // A sheet as CONTACT_SHEET makes it, before the first cell is added;
  // its number.
  size_t sheet_add(const std::string& title, int cell_width, int cell_height, int columns, int cells,
                   const std::string& path);
  // Takes a copy of the gauge's picture (NULL: not shown) for the sheet's
  // next cell; waits while many copies wait already. Throws
  // HOST_INPUT_ERROR when an earlier cell could not be written.
  void cell_add(size_t sheet, cairo_surface_t* gauge, double seconds);
  // Waits for every cell to be written; throws as cell_add does.
  void finish();

 private:
  FONT_LIBRARY fonts_;
  std::vector<std::unique_ptr<CONTACT_SHEET>> sheets_;
  SERIAL_WORKER worker_;  // last: it stops before the sheets go
};

// "1:05.5"
std::string clock_text(double seconds);
