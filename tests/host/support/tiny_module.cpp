// A gauge module of three one-element gauges whose bitmaps are good,
// missing and malformed, carried in the resource section a host reads.
#include <cstdint>

#include "platform/gauge_interface.h"

#define TINY_EXPORT __attribute__((visibility("default")))

namespace {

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

// 4 x 4, 8 bits per pixel, two colours: red above, blue below.
struct TINY_BITMAP {
  uint32_t size = 40;
  int32_t width = 4, height = 4;
  uint16_t planes = 1, bits = 8;
  uint32_t compression = 0, image_size = 16;
  int32_t x_ppm = 0, y_ppm = 0;
  uint32_t colours_used = 2, colours_important = 0;
  uint32_t palette[2] = {0x00FF0000, 0x000000FF};
  uint8_t rows[16] = {1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};  // bottom-up
};

struct TINY_RESOURCES {
  RES_ENTRY_HEADER empty = {.data_size = 0, .type = 0, .name = 0, .language = 0};
  RES_ENTRY_HEADER fine_header = {.data_size = sizeof(TINY_BITMAP), .type = 2, .name = 79};
  TINY_BITMAP fine;
  // A header cut short after 8 bytes.
  RES_ENTRY_HEADER malformed_header = {.data_size = 8, .type = 2, .name = 78};
  uint32_t malformed[2] = {40, 4};
};
#pragma pack(pop)

static_assert(sizeof(RES_ENTRY_HEADER) == 32 && sizeof(TINY_BITMAP) == 64);

__attribute__((section(".tiveron_res"), used)) const TINY_RESOURCES tiny_resources = {};

}  // namespace

extern GAUGEHDR fine_gauge, missing_gauge, malformed_gauge;

namespace {

ELEMENT_STATIC_IMAGE fine_face = {.header = {.kind = ELEMENT_TYPE_STATIC_IMAGE, .bitmap_id = 79, .gauge = &fine_gauge}};
ELEMENT_STATIC_IMAGE missing_face = {.header = {.kind = ELEMENT_TYPE_STATIC_IMAGE, .bitmap_id = 77, .gauge = &missing_gauge}};
ELEMENT_STATIC_IMAGE malformed_face = {.header = {.kind = ELEMENT_TYPE_STATIC_IMAGE, .bitmap_id = 78, .gauge = &malformed_gauge}};
ELEMENT_HEADER* fine_root = &fine_face.header;
ELEMENT_HEADER* missing_root = &missing_face.header;
ELEMENT_HEADER* malformed_root = &malformed_face.header;

}  // namespace

GAUGEHDR fine_gauge = {.version = 800, .name = "Fine", .elements = &fine_root};
GAUGEHDR missing_gauge = {.version = 800, .name = "Missing", .elements = &missing_root};
GAUGEHDR malformed_gauge = {.version = 800, .name = "Malformed", .elements = &malformed_root};

extern "C" {
TINY_EXPORT IMPORT_TABLE ImportTable = {.service = {.id = IMPORT_PANELS_ID, .panels = nullptr},
                                        .end = {.id = 0, .pointer = nullptr}};
TINY_EXPORT GAUGESLINKAGE Linkage = {
    .module_id = 1,
    .version = 0x900,
    .gauges = {&fine_gauge, &missing_gauge, &malformed_gauge, nullptr},
};
}
