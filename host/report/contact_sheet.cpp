/*
 * Lays out a grid of gauge pictures on one opaque image, with a title strip on top and a time
 * label under each cell. The constructor fixes the sheet's size from the cell size and counts and
 * fills the background; cell_set and title_paint then draw onto it in either order, both writing
 * text through text_paint.
 */
#include "host/report/contact_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int MARGIN = 8;
constexpr int LABEL_HEIGHT = 16;
constexpr int TITLE_HEIGHT = 26;
constexpr uint32_t SHEET_BACKGROUND = 0x202226;
constexpr uint32_t LABEL_COLOUR = 0xD8D8D8;

}  // namespace

std::string clock_text(double seconds) {
  // Written as a negated test so that NaN, like a negative time, becomes 0. Rounding to tenths
  // comes before the split, so 59.96 carries over to "1:00.0", not "0:60.0".
  if (!(seconds >= 0)) seconds = 0;
  long tenths = std::lround(seconds * 10);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld.%ld", tenths / 600, tenths / 10 % 60, tenths % 10);
  return text;
}

CONTACT_SHEET::CONTACT_SHEET(std::string title, int cell_width, int cell_height, int columns, int cells)
    : title_(std::move(title)),
      cell_width_(std::max(cell_width, 1)),
      cell_height_(std::max(cell_height, 1)),
      columns_(std::max(columns, 1)),
      cells_(std::max(cells, 1)) {
  // Rounds up: 10 cells in 4 columns take 3 rows. With cells of 100 x 50 the sheet is 8 + 4 * 108
  // = 440 wide and 26 + 3 * 74 + 8 = 256 high. The counts are at least 1, so the division holds.
  int rows = (cells_ + columns_ - 1) / columns_;
  int width = MARGIN + columns_ * (cell_width_ + MARGIN);
  int height = TITLE_HEIGHT + rows * (cell_height_ + LABEL_HEIGHT + MARGIN) + MARGIN;
  sheet_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(sheet_);
  cairo_set_source_rgb(cr, (SHEET_BACKGROUND >> 16) / 255.0, ((SHEET_BACKGROUND >> 8) & 0xFF) / 255.0,
                       (SHEET_BACKGROUND & 0xFF) / 255.0);
  cairo_paint(cr);
  cairo_destroy(cr);
}

CONTACT_SHEET::~CONTACT_SHEET() { cairo_surface_destroy(sheet_); }

void CONTACT_SHEET::title_paint(FONT_LIBRARY& fonts) {
  cairo_t* cr = cairo_create(sheet_);
  TEXT_BOX box{.x = MARGIN, .y = 4, .width = static_cast<double>(cairo_image_surface_get_width(sheet_) - 2 * MARGIN),
               .height = TITLE_HEIGHT - 8, .foreground = LABEL_COLOUR, .background = SHEET_BACKGROUND,
               .draw_text_flags = DRAW_TEXT_VCENTER};
  text_paint(cr, fonts.face("DejaVu Sans", 700), box, title_);
  cairo_destroy(cr);
}

void CONTACT_SHEET::cell_set(int index, cairo_surface_t* gauge, double seconds, FONT_LIBRARY& fonts) {
  if (index < 0 || index >= cells_) return;
  // With those same sizes, index 5 lands in column 1 of row 1, at x = 116 and y = 100.
  int x = MARGIN + index % columns_ * (cell_width_ + MARGIN);
  int y = TITLE_HEIGHT + index / columns_ * (cell_height_ + LABEL_HEIGHT + MARGIN);
  cairo_t* cr = cairo_create(sheet_);
  cairo_rectangle(cr, x, y, cell_width_, cell_height_);
  cairo_set_source_rgb(cr, 0.08, 0.08, 0.09);
  // The rectangle is kept as the path so that the clip below can use it; a picture larger than the
  // cell is cut, a smaller one sits at the top left.
  cairo_fill_preserve(cr);
  if (gauge) {
    cairo_clip(cr);
    cairo_set_source_surface(cr, gauge, x, y);
    cairo_paint(cr);
    cairo_reset_clip(cr);
  }
  TEXT_BOX label{.x = static_cast<double>(x), .y = static_cast<double>(y + cell_height_ + 1),
                 .width = static_cast<double>(cell_width_), .height = LABEL_HEIGHT - 3,
                 .foreground = LABEL_COLOUR, .background = SHEET_BACKGROUND,
                 .draw_text_flags = DRAW_TEXT_CENTER | DRAW_TEXT_VCENTER};
  text_paint(cr, fonts.face("DejaVu Sans", 400), label, clock_text(seconds) + (gauge ? "" : "  (not shown)"));
  cairo_destroy(cr);
}
