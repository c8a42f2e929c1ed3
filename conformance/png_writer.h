// Pictures of map scenes for people to look at: 32-bit DIB pixels (0x00RRGGBB)
// to an RGB PNG file.
#pragma once

#include <cstdint>
#include <string>

bool png_write(const std::string& path, int width, int height, const uint32_t* pixels);
