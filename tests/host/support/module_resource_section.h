// The pieces of a compiled resource file, as a test module carries it in
// the ELF section a host reads its bitmaps from: entry headers and small
// 8-bit bitmaps of two colours, red above and blue below.
#pragma once

#include <cstdint>

#define TEST_RESOURCE_SECTION __attribute__((section(".gauge_res"), used))

#pragma pack(push, 2)
struct RES_ENTRY_HEADER {
  uint32_t data_size;
  uint32_t header_size = 32;
  uint16_t type_marker = 0xFFFF;
  uint16_t type;
  uint16_t name_marker = 0xFFFF;
  uint16_t name;
  uint32_t data_version = 0;
  uint16_t memory_flags = 0;
  uint16_t language = 0x0409;
  uint32_t version = 0;
  uint32_t characteristics = 0;
};

// Rows are stored bottom-up; widths are multiples of 4, so rows need no
// padding and every bitmap ends on a 4-byte boundary.
template <int WIDTH, int HEIGHT>
struct TEST_BITMAP {
  static_assert(WIDTH % 4 == 0);
  uint32_t size = 40;
  int32_t width = WIDTH, height = HEIGHT;
  uint16_t planes = 1, bits = 8;
  uint32_t compression = 0, image_size = WIDTH * HEIGHT;
  int32_t x_ppm = 0, y_ppm = 0;
  uint32_t colours_used = 2, colours_important = 0;
  uint32_t palette[2] = {0x00FF0000, 0x000000FF};
  uint8_t rows[WIDTH * HEIGHT] = {};

  constexpr TEST_BITMAP() {
    for (int i = 0; i < WIDTH * HEIGHT / 2; ++i) rows[i] = 1;  // the lower half, blue
  }
};
#pragma pack(pop)

// A bitmap of one colour, 0x00RRGGBB.
template <int WIDTH, int HEIGHT>
constexpr TEST_BITMAP<WIDTH, HEIGHT> test_bitmap_plain(uint32_t colour) {
  TEST_BITMAP<WIDTH, HEIGHT> bitmap;
  bitmap.palette[0] = bitmap.palette[1] = colour;
  return bitmap;
}

static_assert(sizeof(RES_ENTRY_HEADER) == 32);

// The empty entry every resource file starts with.
constexpr RES_ENTRY_HEADER RES_FILE_START = {.data_size = 0, .type = 0, .name = 0, .language = 0};

template <typename BITMAP>
constexpr RES_ENTRY_HEADER res_bitmap_header(uint16_t id) {
  return {.data_size = sizeof(BITMAP), .type = 2, .name = id};
}
