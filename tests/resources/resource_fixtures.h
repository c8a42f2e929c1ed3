// What the resource tests share: the bitmaps as the built module carries
// them, the committed files, and the gauges' element trees.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/core/module_resources.h"
#include "model/bitmap_catalogue.h"
#include "platform/gauge_interface.h"

// The resources of the module this build made, read from its file.
const MODULE_RESOURCES& built_resources();
// A bitmap of the built module, decoded; fails the test if it is missing.
MODULE_BITMAP built_bitmap(int32_t id);

std::string committed_folder();
std::vector<uint8_t> file_bytes(const std::string& path);

// A pixel as 0x00RRGGBB; pure black is transparent, or a mask's window.
inline uint32_t pixel_at(const MODULE_BITMAP& b, int x, int y) {
  return b.pixels[static_cast<size_t>(y) * b.width + x];
}
inline double luminance(uint32_t rgb) {
  return 0.299 * (rgb >> 16 & 0xFF) + 0.587 * (rgb >> 8 & 0xFF) + 0.114 * (rgb & 0xFF);
}
// White or red ink on a dark dial.
inline bool dial_mark(uint32_t rgb) {
  uint32_t r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
  return luminance(rgb) >= 140 || (r >= 150 && g < 100 && b < 100);
}
inline bool dial_background(uint32_t rgb) { return rgb != 0 && luminance(rgb) < 60; }

// Every element of a gauge of the loaded module, in draw order.
std::vector<const ELEMENT_HEADER*> gauge_elements(const std::string& gauge);
std::vector<std::string> gauge_names();
