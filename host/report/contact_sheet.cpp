/*
 * Builds labelled grids of gauge pictures as PNG files written from top to bottom. CONTACT_SHEET
 * writes the title at once, then draws each cell with its label and keeps it deflated until its
 * row is complete or the last cell has come, when band_write sends the row to the file; the last
 * cell also finishes the file. Cells take their places in the order they are added.
 * CONTACT_SHEET_WRITER owns the sheets and hands a copy of each picture to its worker, which draws
 * the cell.
 */
#include "host/report/contact_sheet.h"

#include <zlib.h>


#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

constexpr int MARGIN = 8;
constexpr int LABEL_HEIGHT = 16;
constexpr int TITLE_HEIGHT = 26;
constexpr uint32_t SHEET_BACKGROUND = 0x202226;
constexpr uint32_t LABEL_COLOUR = 0xD8D8D8;
// The copies of gauges waiting for their cells, a few large ones at most.
constexpr size_t QUEUE_BYTES_MAX = 32u << 20;

}  // namespace

std::string clock_text(double seconds) {
  // Written this way round so that NaN becomes 0 as well as negative times. Rounding to tenths
  // comes before the split, so 59.96 becomes 600 tenths and reads 1:00.0, not 0:60.0.
  if (!(seconds >= 0)) seconds = 0;
  long tenths = std::lround(seconds * 10);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld.%ld", tenths / 600, tenths / 10 % 60, tenths % 10);
  return text;
}

namespace {

// A picture of the sheet's colour, `height` rows of `width`.
cairo_surface_t* sheet_area(int width, int height) {
  cairo_surface_t* area = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(area);
  cairo_set_source_rgb(cr, (SHEET_BACKGROUND >> 16) / 255.0, ((SHEET_BACKGROUND >> 8) & 0xFF) / 255.0,
                       (SHEET_BACKGROUND & 0xFF) / 255.0);
  cairo_paint(cr);
  cairo_destroy(cr);
  return area;
}

// Its pixels as RGB rows, into `out` at `out_x` of rows `out_width` wide.
void area_rgb(cairo_surface_t* area, uint8_t* out, int out_width, int out_x) {
  cairo_surface_flush(area);
  int width = cairo_image_surface_get_width(area), height = cairo_image_surface_get_height(area);
  const unsigned char* data = cairo_image_surface_get_data(area);
  int stride = cairo_image_surface_get_stride(area);
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    uint8_t* p = out + (static_cast<size_t>(y) * out_width + out_x) * 3;
    for (int x = 0; x < width; ++x) {
      *p++ = static_cast<uint8_t>(row[x] >> 16);
      *p++ = static_cast<uint8_t>(row[x] >> 8);
      *p++ = static_cast<uint8_t>(row[x]);
    }
  }
}

}  // namespace

CONTACT_SHEET::CONTACT_SHEET(std::string title, int cell_width, int cell_height, int columns, int cells,
                             FONT_LIBRARY& fonts, const std::string& path)
    : fonts_(fonts),
      cell_width_(std::max(cell_width, 1)),
      cell_height_(std::max(cell_height, 1)),
      columns_(std::max(columns, 1)),
      cells_(std::max(cells, 1)) {
  // Rounded up: 10 cells in 4 columns take (10 + 3) / 4 = 3 rows. The height given below must
  // equal the rows written later: the title, one band for each row of cells and the closing
  // margin.
  int rows = (cells_ + columns_ - 1) / columns_;
  width_ = MARGIN + columns_ * (cell_width_ + MARGIN);
  file_ = std::make_unique<PNG_STREAM>(path, width_, TITLE_HEIGHT + rows * (cell_height_ + LABEL_HEIGHT + MARGIN) + MARGIN);
  cairo_surface_t* band = sheet_area(width_, TITLE_HEIGHT);
  cairo_t* cr = cairo_create(band);
  TEXT_BOX box{.x = MARGIN, .y = 4, .width = static_cast<double>(width_ - 2 * MARGIN), .height = TITLE_HEIGHT - 8,
               .foreground = LABEL_COLOUR, .background = SHEET_BACKGROUND, .draw_text_flags = DRAW_TEXT_VCENTER};
  text_paint(cr, fonts_.face("DejaVu Sans", 700), box, title);
  cairo_destroy(cr);
  std::vector<uint8_t> rgb(static_cast<size_t>(width_) * TITLE_HEIGHT * 3);
  area_rgb(band, rgb.data(), width_, 0);
  cairo_surface_destroy(band);
  file_->rows_write(rgb.data(), TITLE_HEIGHT);
}

CONTACT_SHEET::~CONTACT_SHEET() = default;

// Builds one row of background, repeats it to the full height and lays the waiting cells over it.
// With cells waiting, height must be the one they were drawn at, or the size check throws; with
// none it writes plain rows.
void CONTACT_SHEET::band_write(int height) {
  std::vector<uint8_t> rgb(static_cast<size_t>(width_) * height * 3);
  cairo_surface_t* background = sheet_area(width_, 1);
  area_rgb(background, rgb.data(), width_, 0);
  cairo_surface_destroy(background);
  for (int y = 1; y < height; ++y) std::copy_n(rgb.data(), width_ * 3, rgb.data() + static_cast<size_t>(y) * width_ * 3);
  // Each waiting cell's rows into its place.
  size_t cell_bytes = static_cast<size_t>(cell_width_) * height * 3;
  std::vector<uint8_t> cell(cell_bytes);
  for (size_t i = 0; i < waiting_.size(); ++i) {
    uLongf size = static_cast<uLongf>(cell_bytes);
    if (uncompress(cell.data(), &size, waiting_[i].data(), static_cast<uLong>(waiting_[i].size())) != Z_OK ||
        size != cell_bytes)
      throw std::runtime_error("a contact sheet's cell did not inflate to its size");
    size_t x = MARGIN + i * (cell_width_ + MARGIN);
    for (int y = 0; y < height; ++y)
      std::copy_n(cell.data() + static_cast<size_t>(y) * cell_width_ * 3, cell_width_ * 3,
                  rgb.data() + (static_cast<size_t>(y) * width_ + x) * 3);
  }
  // Emptied before the closing margin is written, whose band would otherwise try to inflate these
  // cells at its own height.
  waiting_.clear();
  file_->rows_write(rgb.data(), height);
}

void CONTACT_SHEET::cell_add(cairo_surface_t* gauge, double seconds) {
  // The file is finished with the last cell, so further ones are dropped.
  if (full()) return;
  // The cell and its label, on the sheet's colour, as the sheet shows it.
  int height = cell_height_ + LABEL_HEIGHT + MARGIN;
  cairo_surface_t* area = sheet_area(cell_width_, height);
  cairo_t* cr = cairo_create(area);
  cairo_rectangle(cr, 0, 0, cell_width_, cell_height_);
  cairo_set_source_rgb(cr, 0.08, 0.08, 0.09);
  // The path is kept for the clip, which cuts a picture larger than the cell; the clip is lifted
  // again for the label below.
  cairo_fill_preserve(cr);
  if (gauge) {
    cairo_clip(cr);
    cairo_set_source_surface(cr, gauge, 0, 0);
    cairo_paint(cr);
    cairo_reset_clip(cr);
  }
  TEXT_BOX label{.x = 0, .y = static_cast<double>(cell_height_ + 1), .width = static_cast<double>(cell_width_),
                 .height = LABEL_HEIGHT - 3, .foreground = LABEL_COLOUR, .background = SHEET_BACKGROUND,
                 .draw_text_flags = DRAW_TEXT_CENTER | DRAW_TEXT_VCENTER};
  text_paint(cr, fonts_.face("DejaVu Sans", 400), label, clock_text(seconds) + (gauge ? "" : "  (not shown)"));
  cairo_destroy(cr);
  std::vector<uint8_t> rgb(static_cast<size_t>(cell_width_) * height * 3);
  area_rgb(area, rgb.data(), cell_width_, 0);
  cairo_surface_destroy(area);
  // The bound covers the worst case, so the buffer cannot run short; the spare bytes are given
  // back before the cell waits.
  uLongf size = compressBound(static_cast<uLong>(rgb.size()));
  std::vector<uint8_t> deflated(size);
  if (compress2(deflated.data(), &size, rgb.data(), static_cast<uLong>(rgb.size()), Z_BEST_SPEED) != Z_OK)
    throw std::bad_alloc();
  deflated.resize(size);
  deflated.shrink_to_fit();
  waiting_.push_back(std::move(deflated));
  ++next_;
  // 10 cells in 4 columns write bands after cells 4, 8 and 10, the last with two cells and
  // background beside them.
  if (next_ % columns_ == 0 || full()) band_write(height);
  if (full()) {
    band_write(MARGIN);  // the margin below the last row
    file_->finish();
  }
}

CONTACT_SHEET_WRITER::CONTACT_SHEET_WRITER() : worker_(QUEUE_BYTES_MAX) {}

CONTACT_SHEET_WRITER::~CONTACT_SHEET_WRITER() = default;

size_t CONTACT_SHEET_WRITER::sheet_add(const std::string& title, int cell_width, int cell_height, int columns,
                                       int cells, const std::string& path) {
  // Before any cell, the worker holds no font.
  sheets_.push_back(std::make_unique<CONTACT_SHEET>(title, cell_width, cell_height, columns, cells, fonts_, path));
  // The index names the sheet for cell_add. Sheets are held by pointer, so the references that
  // queued jobs keep stay valid as the list grows.
  return sheets_.size() - 1;
}

// Copies the picture before queueing, since the caller may draw over its surface before the worker
// gets to it. Without a picture the copy stays empty, and the cell is labelled as not shown.
void CONTACT_SHEET_WRITER::cell_add(size_t sheet, cairo_surface_t* gauge, double seconds) {
  std::shared_ptr<cairo_surface_t> copy;
  if (gauge) {
    copy.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(gauge),
                                          cairo_image_surface_get_height(gauge)),
               cairo_surface_destroy);
    cairo_t* cr = cairo_create(copy.get());
    cairo_set_source_surface(cr, gauge, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  CONTACT_SHEET& target = *sheets_.at(sheet);
  // What the copy weighs in the queue: 100 by 50 pixels take 400 * 50 = 20000 bytes.
  size_t bytes = copy ? static_cast<size_t>(cairo_image_surface_get_stride(copy.get())) *
                            cairo_image_surface_get_height(copy.get())
                      : 0;
  worker_.add([&target, copy, seconds] { target.cell_add(copy.get(), seconds); }, bytes);
}

void CONTACT_SHEET_WRITER::finish() { worker_.finish(); }
