// render-compare: holds the pictures another build's render-conform wrote
// against the reference build's, byte for byte. Every picture must be in
// both folders with the same bytes; for one that differs it says how many
// pixels differ, by how much at most and where, and writes a picture of
// the difference (pixels that differ in white) beside the other build's.
//
//   render-compare OTHER_DIR REFERENCE_DIR
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string file_bytes(const fs::path& file) {
  // Binary mode matters on Windows, where text mode would translate line ends and the comparison
  // would no longer be of the stored bytes.
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Returns bare file names, so the two folders' sets can be matched by name. The set is sorted,
// which keeps the report's order independent of the order the directory lists its entries;
// subfolders are not entered.
std::set<std::string> pictures_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".png") names.insert(entry.path().filename().string());
  return names;
}

// What differs between two decoded pictures, in words; writes the
// difference picture.
std::string pixels_compare(const fs::path& other, const fs::path& reference, const fs::path& difference) {
  // On failure cairo hands back an error surface, not null, so the status is tested below and both
  // surfaces are destroyed on every path.
  cairo_surface_t* a = cairo_image_surface_create_from_png(other.c_str());
  cairo_surface_t* b = cairo_image_surface_create_from_png(reference.c_str());
  std::string text;
  int width = cairo_image_surface_get_width(a), height = cairo_image_surface_get_height(a);
  if (cairo_surface_status(a) || cairo_surface_status(b)) {
    text = "cannot be decoded";
  } else if (width != cairo_image_surface_get_width(b) || height != cairo_image_surface_get_height(b)) {
    text = "is " + std::to_string(width) + " x " + std::to_string(height) + ", the reference " +
           std::to_string(cairo_image_surface_get_width(b)) + " x " +
           std::to_string(cairo_image_surface_get_height(b));
  } else {
    // RGB24 ignores the top byte of each pixel, so marks can be written as plain 0xRRGGBB values.
    cairo_surface_t* marks = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_surface_flush(marks);
    // Strides are in bytes and may exceed four times the width, so the row offset is added to the
    // byte pointer before the cast to pixels.
    int stride_a = cairo_image_surface_get_stride(a), stride_b = cairo_image_surface_get_stride(b);
    int stride_m = cairo_image_surface_get_stride(marks);
    long count = 0;
    // The box starts inside out, so the first differing pixel sets all four edges.
    int most = 0, left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        uint32_t pa = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(a) + y * stride_a)[x];
        uint32_t pb = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(b) + y * stride_b)[x];
        uint32_t& mark = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(marks) + y * stride_m)[x];
        // The shift carries each channel's low two bits into the channel below, and the mask drops
        // them: 0xFF becomes 0x3F, 0x80 becomes 0x20.
        mark = (pb >> 2) & 0x3F3F3F;  // the reference, dimmed
        if (pa == pb) continue;
        mark = 0xFFFFFF;
        ++count;
        // Each of the four bytes is compared by itself, the top one included: 0xFF102030 against
        // 0xFF12202C differs by 4, 0, 2 and 0, so most becomes 4.
        for (int shift = 0; shift < 32; shift += 8)
          most = std::max(most, std::abs(static_cast<int>((pa >> shift) & 0xFF) - static_cast<int>((pb >> shift) & 0xFF)));
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
    // Cairo must be told of pixels written behind its back before it reads the surface again.
    cairo_surface_mark_dirty(marks);
    // The files can differ in compression or metadata alone. No difference picture is written
    // then, but main still counts the pair as different.
    if (count == 0) {
      text = "has the same pixels in other bytes";
    } else {
      text = std::to_string(count) + " pixels differ, by up to " + std::to_string(most) + " levels, within (" +
             std::to_string(left) + ", " + std::to_string(top) + ")-(" + std::to_string(right) + ", " +
             std::to_string(bottom) + "); marked in " + difference.string();
      cairo_surface_write_to_png(marks, difference.c_str());
    }
    cairo_surface_destroy(marks);
  }
  cairo_surface_destroy(a);
  cairo_surface_destroy(b);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s OTHER_DIR REFERENCE_DIR\n", argv[0]);
    return 2;
  }
  const fs::path other = argv[1], reference = argv[2];
  std::error_code error;
  if (!fs::is_directory(other, error) || !fs::is_directory(reference, error)) {
    std::fprintf(stderr, "render-compare: %s or %s is not a folder of pictures\n", argv[1], argv[2]);
    return 2;
  }
  std::set<std::string> names = pictures_in(reference), others = pictures_in(other);
  fs::path differences = other.string() + "-differences";
  // Clears marks left by an earlier run; a folder that does not exist is no error.
  fs::remove_all(differences, error);
  int same = 0, differ = 0;
  for (const std::string& name : names) {
    if (!others.count(name)) {
      std::printf("%s: missing from %s\n", name.c_str(), argv[1]);
      ++differ;
      continue;
    }
    if (file_bytes(other / name) == file_bytes(reference / name)) {
      ++same;
      continue;
    }
    // Made only once a pair's bytes differ, since cairo does not create folders itself.
    fs::create_directories(differences, error);
    std::printf("%s: %s\n", name.c_str(), pixels_compare(other / name, reference / name, differences / name).c_str());
    ++differ;
  }
  // The loop above walks the reference's names, so pictures found only in the other folder are
  // counted here.
  for (const std::string& name : others)
    if (!names.count(name)) {
      std::printf("%s: not in the reference %s\n", name.c_str(), argv[2]);
      ++differ;
    }
  std::printf("render-compare: %d pictures the same, %d different\n", same, differ);
  // Requiring at least one match keeps two empty folders from passing.
  return differ == 0 && same > 0 ? 0 : 1;
}
