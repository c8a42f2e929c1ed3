/*
 * Decodes an uncompressed device-independent bitmap, which begins with its header, into pixels of
 * 0x00RRGGBB with the top row first. The header fields come first and are checked before one of
 * them sizes a buffer or becomes an offset; then the palette is read, and last the rows. Refusals
 * are thrown through the BYTE_READER, so they carry `what` in front.
 */
#include "host/core/byte_reader.h"
#include "host/core/module_resources.h"

#include <algorithm>
#include <cstring>
#include <limits>

MODULE_BITMAP module_bitmap_decode(const std::vector<uint8_t>& dib, const std::string& what) {
  BYTE_READER in(dib.data(), dib.size(), what);
  uint32_t header_size = in.u32(0, "the bitmap header");
  if (header_size != 40 && header_size != 52 && header_size != 56 && header_size != 108 && header_size != 124)
    in.fail("has a bitmap header of " + std::to_string(header_size) + " bytes, not a BITMAPINFOHEADER");
  int32_t width = in.s32(4, "the bitmap header");
  int32_t stored_height = in.s32(8, "the bitmap header");
  uint16_t planes = in.u16(12, "the bitmap header");
  uint16_t bits = in.u16(14, "the bitmap header");
  uint32_t compression = in.u32(16, "the bitmap header");
  uint32_t colours_used = in.u32(32, "the bitmap header");
  in.need(0, header_size, "the bitmap header");

  // The lowest int32_t is refused because its positive counterpart, 2147483648, does not fit an
  // int32_t, and the height is stored as one below.
  if (width <= 0 || stored_height == 0 || stored_height == std::numeric_limits<int32_t>::min())
    in.fail("has a size of " + std::to_string(width) + " x " + std::to_string(stored_height));
  int64_t height = stored_height < 0 ? -int64_t{stored_height} : stored_height;
  // The limit is 67108864 pixels, so 8192 x 8192 just passes. Multiplying in 64 bits keeps the
  // product of two large sides from overflowing before it is compared.
  if (int64_t{width} * height > (int64_t{1} << 26)) in.fail("is too large to be a gauge bitmap");
  if (planes != 1) in.fail("has " + std::to_string(planes) + " planes");
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
    in.fail("has " + std::to_string(bits) + " bits per pixel");
  constexpr uint32_t BI_RGB_COMPRESSION = 0;
  if (compression != BI_RGB_COMPRESSION) in.fail("is compressed (compression " + std::to_string(compression) + ")");

  uint32_t palette_size = 0;
  if (bits <= 8) {
    uint32_t most = 1u << bits;
    // A count of 0 stands for the full palette: 16 entries for 4-bit pixels.
    palette_size = colours_used == 0 ? most : colours_used;
    if (palette_size > most)
      in.fail("has a palette of " + std::to_string(palette_size) + " colours for " + std::to_string(bits) + "-bit pixels");
  }
  std::vector<uint32_t> palette(palette_size);
  // Entries follow the header directly, four bytes each, with the top byte dropped.
  for (uint32_t i = 0; i < palette_size; ++i) palette[i] = in.u32(header_size + 4 * i, "the palette") & 0x00FFFFFF;

  // Stored rows are padded to whole groups of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 +
  // 31) / 32 = 4 groups, so 16 bytes for 15 used.
  uint64_t stride = (uint64_t{static_cast<uint32_t>(width)} * bits + 31) / 32 * 4;
  uint64_t rows = header_size + uint64_t{palette_size} * 4;
  // This one check covers the rows as a whole; the loops below read through plain pointers and
  // depend on it.
  in.need(rows, stride * height, "the pixel rows");

  MODULE_BITMAP bitmap;
  bitmap.width = width;
  bitmap.height = static_cast<int32_t>(height);
  bitmap.pixels.resize(static_cast<size_t>(width) * height);
  for (int64_t y = 0; y < height; ++y) {
    int64_t stored_row = stored_height > 0 ? height - 1 - y : y;  // positive heights are bottom-up
    const uint8_t* row = dib.data() + rows + stored_row * stride;
    uint32_t* out = bitmap.pixels.data() + y * width;
    for (int32_t x = 0; x < width; ++x) {
      if (bits >= 24) {
        const uint8_t* p = row + x * (bits / 8);
        out[x] = uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
        continue;
      }
      // The leftmost pixel sits in the highest bits: a 4-bit byte 0x3A gives index 3, then 10; at
      // 1 bit, x = 10 reads bit 5 of byte 1.
      uint32_t index = bits == 8   ? row[x]
                       : bits == 4 ? (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF
                                   : (row[x / 8] >> (7 - x % 8)) & 1;
      // A palette may be shorter than the pixel depth allows, so an index can lie past its end.
      if (index >= palette_size)
        in.fail("has pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") in colour " + std::to_string(index) +
                " of a palette of " + std::to_string(palette_size));
      out[x] = palette[index];
    }
  }
  return bitmap;
}
