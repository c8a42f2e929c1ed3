// Sets two scene files side by side: the same scenes, drawn by two builds,
// must hold the same pixels. For every scene that differs it draws both
// pictures in characters, so the rule that differs can be read off.
//
//   gdi-compare EXPECTED.dump ACTUAL.dump [--known FILE] [--show N] [--scene NAME]
//
// --known names a file of scenes allowed to differ, each by at most a given
// number of pixels ("NAME COUNT" lines, # comments); --show N draws the
// first N differing scenes (8 by default); --scene draws the named one
// whether it differs or not.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "conformance/scene_dump.h"

namespace {

char pixel_glyph(uint32_t p) {
  switch (p & 0xFFFFFF) {
    case 0xFFFFFF: return '#';
    case 0x808080: return 'o';
    case 0x000000: return ' ';
    case 0x203040: return '.';
    default: return '?';
  }
}

void show(const SCENE_PICTURE& a, const SCENE_PICTURE& b, const char* name_a, const char* name_b) {
  std::printf("    %-*s   %s\n", a.width, name_a, name_b);
  for (int y = 0; y < a.height; ++y) {
    std::string left, right;
    for (int x = 0; x < a.width; ++x) {
      uint32_t pa = a.pixels[static_cast<size_t>(y) * a.width + x];
      uint32_t pb = b.pixels[static_cast<size_t>(y) * b.width + x];
      left += pixel_glyph(pa);
      right += pa == pb ? pixel_glyph(pb) : (pixel_glyph(pb) == ' ' ? '_' : '!');
    }
    std::printf("%3d %s | %s\n", y, left.c_str(), right.c_str());
  }
}

bool read_known(const std::string& path, std::map<std::string, size_t>* known) {
  std::ifstream file(path);
  if (!file) {
    std::fprintf(stderr, "gdi-compare: cannot read %s\n", path.c_str());
    return false;
  }
  std::string line;
  for (int number = 1; std::getline(file, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name;
    size_t count;
    if (!(fields >> name >> count)) {
      std::fprintf(stderr, "gdi-compare: %s:%d: expected a scene name and a pixel count\n",
                   path.c_str(), number);
      return false;
    }
    (*known)[name] = count;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s EXPECTED.dump ACTUAL.dump [--known FILE] [--show N] [--scene NAME]\n",
                 argv[0]);
    return 2;
  }
  int show_limit = 8;
  std::string shown_scene;
  std::map<std::string, size_t> known;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--show") == 0 && i + 1 < argc)
      show_limit = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--scene") == 0 && i + 1 < argc)
      shown_scene = argv[++i];
    else if (std::strcmp(argv[i], "--known") == 0 && i + 1 < argc) {
      if (!read_known(argv[++i], &known)) return 2;
    }
    else {
      std::fprintf(stderr, "gdi-compare: unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  std::vector<SCENE_PICTURE> expected, actual;
  std::string error;
  if (!scene_dump_read(argv[1], &expected, &error) || !scene_dump_read(argv[2], &actual, &error)) {
    std::fprintf(stderr, "gdi-compare: %s\n", error.c_str());
    return 1;
  }
  if (expected.size() != actual.size()) {
    std::printf("%s holds %zu scenes, %s %zu\n", argv[1], expected.size(), argv[2], actual.size());
    return 1;
  }
  size_t differing_scenes = 0, differing_pixels = 0, within_known = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    const SCENE_PICTURE& a = expected[i];
    const SCENE_PICTURE& b = actual[i];
    if (a.name != b.name || a.width != b.width || a.height != b.height) {
      std::printf("scene %zu is %s (%dx%d) in one file and %s (%dx%d) in the other\n", i,
                  a.name.c_str(), a.width, a.height, b.name.c_str(), b.width, b.height);
      return 1;
    }
    size_t differ = 0;
    for (size_t k = 0; k < a.pixels.size(); ++k) differ += a.pixels[k] != b.pixels[k];
    if (a.name == shown_scene) {
      std::printf("%s: %zu pixels different\n", a.name.c_str(), differ);
      show(a, b, "expected", "actual (! _ where different)");
    }
    if (!differ) continue;
    if (auto k = known.find(a.name); k != known.end() && differ <= k->second) {
      ++within_known;
      continue;
    }
    ++differing_scenes;
    differing_pixels += differ;
    std::printf("DIFFERENT %s: %zu pixels\n", a.name.c_str(), differ);
    if (static_cast<int>(differing_scenes) <= show_limit && a.width <= 64)
      show(a, b, "expected", "actual (! _ where different)");
  }
  std::printf("%zu scenes, %zu different (%zu pixels), %zu within their known bounds\n",
              expected.size(), differing_scenes, differing_pixels, within_known);
  return differing_scenes ? 1 : 0;
}
