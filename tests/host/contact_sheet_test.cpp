// Pictures written a few rows at a time: a PNG stream holds the picture
// its rows make however they are cut, and refuses rows beyond it, a file
// left short and a file that is there already; a contact sheet written
// row of cells by row of cells shows each cell where the sheet puts it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "host/core/host_error.h"
#include "host/report/contact_sheet.h"
#include "host/report/frame_writer.h"
#include "tests/host/support/png_picture.h"

namespace {

namespace fs = std::filesystem;

class PICTURE_STREAM : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("gaugehost-stream-test-" + std::to_string(getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string path(const std::string& name) const { return (dir / name).string(); }

  fs::path dir;
};

// Pixel (x, y) of the test picture, as RGB.
uint32_t colour_at(int x, int y) { return static_cast<uint32_t>((x * 37) & 0xFF) << 16 | ((y * 11) & 0xFF) << 8 | ((x ^ y) & 0xFF); }

TEST_F(PICTURE_STREAM, RowsCutAnyWayMakeThePicture) {
  const int width = 23, height = 17;
  std::vector<uint8_t> rgb;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int shift : {16, 8, 0}) rgb.push_back(static_cast<uint8_t>(colour_at(x, y) >> shift));
  const std::vector<int> cuts[] = {{17}, {1, 16}, {5, 5, 5, 2}, {0, 17, 0}};
  for (size_t c = 0; c < std::size(cuts); ++c) {
    std::string file = path("cut" + std::to_string(c) + ".png");
    PNG_STREAM stream(file, width, height);
    int row = 0;
    for (int count : cuts[c]) {
      stream.rows_write(rgb.data() + static_cast<size_t>(row) * width * 3, count);
      row += count;
    }
    stream.finish();
    PICTURE picture(file);
    ASSERT_TRUE(picture.good()) << file;
    ASSERT_EQ(picture.width(), width);
    ASSERT_EQ(picture.height(), height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) ASSERT_EQ(picture.at(x, y), 0xFF000000 | colour_at(x, y)) << x << ", " << y;
  }
}

TEST_F(PICTURE_STREAM, WhatCannotBeWrittenIsOneErrorNamingTheFile) {
  std::vector<uint8_t> row(4 * 3, 9);
  struct CASE {
    const char* what;
    std::function<void()> write;
    const char* message;
  } cases[] = {
      {"rows beyond the picture",
       [&] {
         PNG_STREAM stream(path("long.png"), 4, 1);
         stream.rows_write(row.data(), 1);
         stream.rows_write(row.data(), 1);
       },
       "long.png: cannot write the picture: more rows than the picture has"},
      {"rows missing",
       [&] {
         PNG_STREAM stream(path("short.png"), 4, 2);
         stream.rows_write(row.data(), 1);
         stream.finish();
       },
       "short.png: cannot write the picture: it was left with rows missing"},
      {"a file there already",
       [&] {
         fs::copy_file(fs::path(path("short.png")), path("there.png"));
         PNG_STREAM stream(path("there.png"), 4, 1);
       },
       "there.png: cannot write the picture: "},
      {"no folder", [&] { PNG_STREAM stream(path("none/in.png"), 4, 1); }, "none/in.png: cannot write the picture: "},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.write();
      ADD_FAILURE() << "no error";
    } catch (const HOST_INPUT_ERROR& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// Cells of a colour of their own each, three to a row, seven in all, one
// of a gauge not shown: each lands in its place, under the title, and the
// sheet is complete once the last is added.
TEST_F(PICTURE_STREAM, ASheetShowsEachCellInItsPlace) {
  FONT_LIBRARY fonts;
  const int cell = 20, columns = 3, cells = 7;
  std::string file = path("sheet.png");
  CONTACT_SHEET sheet("Gauge", cell, cell, columns, cells, fonts, file);
  std::vector<cairo_surface_t*> gauges;
  for (int i = 0; i < cells; ++i) {
    cairo_surface_t* gauge = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cell, cell);
    cairo_t* cr = cairo_create(gauge);
    cairo_set_source_rgb(cr, (i * 30 + 10) / 255.0, 1, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    EXPECT_FALSE(sheet.full());
    sheet.cell_add(i == 4 ? nullptr : gauge, i);
    gauges.push_back(gauge);
  }
  EXPECT_TRUE(sheet.full());
  for (cairo_surface_t* gauge : gauges) cairo_surface_destroy(gauge);
  PICTURE picture(file);
  ASSERT_TRUE(picture.good());
  // Margins of 8, a title of 26 rows, a label of 16 under each cell.
  EXPECT_EQ(picture.width(), 8 + columns * (cell + 8));
  EXPECT_EQ(picture.height(), 26 + 3 * (cell + 16 + 8) + 8);
  for (int i = 0; i < cells; ++i) {
    int x = 8 + i % columns * (cell + 8) + cell / 2, y = 26 + i / columns * (cell + 16 + 8) + cell / 2;
    uint32_t colour = 0xFF00FF00 | static_cast<uint32_t>(i * 30 + 10) << 16;
    if (i == 4)
      EXPECT_NE(picture.at(x, y), colour) << "a gauge not shown";
    else
      EXPECT_EQ(picture.at(x, y), colour) << "cell " << i;
  }
  EXPECT_EQ(picture.at(8 + 2 * (cell + 8) + cell / 2, 26 + 2 * (cell + 16 + 8) + cell / 2), 0xFF202226u)
      << "the place of an eighth cell is the sheet's colour";
}

}  // namespace
