// The gaugehost command as a user runs it, for the command tests: a
// scratch folder per test, gaugehost run in it, and what the tests read
// back of its pictures.
#pragma once

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "command_run.h"
#include "png_picture.h"

namespace fs = std::filesystem;

class GAUGEHOST_COMMAND : public ::testing::Test {
 protected:
  void SetUp() override { dir = scratch_dir_make("gaugehost-test"); }
  void TearDown() override { fs::remove_all(dir); }

  std::string file(const std::string& name, const std::string& text) const {
    file_write(dir / name, text);
    return (dir / name).string();
  }
  RUN run(const std::string& arguments) const { return command_run(GAUGEHOST_PATH, arguments, dir); }
  // Chromium, headless as the page's tests run it, with its profile in the
  // test's folder; empty where it is not installed. The pictures a page
  // loads come after it: virtual time lets them in before it is read or
  // shot, however busy the machine.
  std::string chromium() const {
    if (std::system("command -v chromium >/dev/null 2>&1") != 0) return "";
    return "chromium --headless=new --no-sandbox --disable-gpu --virtual-time-budget=10000 --user-data-dir=" +
           (dir / "profile").string();
  }
  // Everything left in the directory but the fixtures written by the test.
  std::vector<std::string> outputs() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().extension() != ".ini" && entry.path().extension() != ".so" &&
          entry.path().extension() != ".json")
        names.push_back(entry.path().filename().string());
    return names;
  }

  fs::path dir;
};

// A command line that must fail, and what its one message says.
struct BAD_CASE {
  std::string arguments;
  std::string message;
};

inline uint32_t png_pixel(const std::string& path, int x, int y, int* width = nullptr, int* height = nullptr) {
  PICTURE picture(path);
  EXPECT_TRUE(picture.good()) << path;
  if (width) *width = picture.width();
  if (height) *height = picture.height();
  return picture.good() ? picture.at(x, y) & 0xFFFFFF : 0;
}

inline cairo_surface_t* png_load(const fs::path& path) {
  cairo_surface_t* picture = cairo_image_surface_create_from_png(path.string().c_str());
  EXPECT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS) << path;
  return picture;
}

struct BOX {
  int x, y, width, height;
  bool holds(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

struct PIXEL_DIFFERENCES {
  int outside = 0, inside = 0;  // of the box; all outside without one
  std::string first;            // "x, y" of the first
};

// The pixels of two pictures whose bits under `mask` differ, counted
// outside `box` and inside it; nothing for pictures of different sizes.
inline std::optional<PIXEL_DIFFERENCES> pixels_compare(cairo_surface_t* a, cairo_surface_t* b, uint32_t mask,
                                                const BOX* box = nullptr) {
  cairo_surface_flush(a);
  cairo_surface_flush(b);
  int width = cairo_image_surface_get_width(a), height = cairo_image_surface_get_height(a);
  if (width != cairo_image_surface_get_width(b) || height != cairo_image_surface_get_height(b)) return std::nullopt;
  PIXEL_DIFFERENCES found;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint32_t pa = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(a) + y * cairo_image_surface_get_stride(a))[x];
      uint32_t pb = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(b) + y * cairo_image_surface_get_stride(b))[x];
      if ((pa & mask) == (pb & mask)) continue;
      if (found.outside + found.inside == 0) found.first = std::to_string(x) + ", " + std::to_string(y);
      ++(box && box->holds(x, y) ? found.inside : found.outside);
    }
  return found;
}

// How many pixels' colours differ, and where the first is; -1 for
// pictures of different sizes.
inline int differences(cairo_surface_t* a, cairo_surface_t* b, std::string* first) {
  std::optional<PIXEL_DIFFERENCES> found = pixels_compare(a, b, 0xFFFFFF);
  if (!found) return -1;
  *first = found->first;
  return found->outside;
}

inline size_t occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

inline size_t files_in(const fs::path& directory) {
  size_t count = 0;
  for (const auto& entry : fs::directory_iterator(directory)) count += entry.is_regular_file();
  return count;
}


// Another developer's module: a tachometer whose table is listed
// counter-clockwise, and a lamp.
inline constexpr uint32_t OTHER_FACE = 0x808080, OTHER_NEEDLE = 0x00FF00, OTHER_LAMP = 0xFFFF00;
