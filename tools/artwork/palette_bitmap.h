// Turning drawn pictures into the module's bitmaps: each picture gets a
// palette of at most 256 colours and is written as an uncompressed 8-bit
// BMP, rows bottom-up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PALETTE_BITMAP {
  int width = 0, height = 0;
  std::vector<uint32_t> palette;  // 0x00RRGGBB; entry 0 is pure black
  std::vector<uint8_t> indices;   // rows top-down
};

// Quantizes pictures that show the same artwork with one set of colours,
// so that a pixel drawn alike in two of them comes out alike in both; each
// bitmap then keeps only the colours it uses. Pixels less than half opaque
// become pure black, the transparent (or mask window) colour, and no opaque
// pixel is given pure black.
std::vector<PALETTE_BITMAP> palette_bitmaps_quantize(const std::vector<const std::vector<uint32_t>*>& pictures,
                                                     const std::vector<int>& widths);

// The bytes of a BMP file: file header, 40-byte info header, palette, rows
// bottom-up, each padded to 4 bytes.
std::vector<uint8_t> palette_bitmap_file(const PALETTE_BITMAP& bitmap);
void palette_bitmap_write(const PALETTE_BITMAP& bitmap, const std::string& path);
