// A gauge module of one-element gauges whose bitmaps are good, missing
// and malformed, carried in the resource section a host reads, and one
// whose element sits at the far end of the integers.
#include <cstdint>

#include "platform/gauge_interface.h"
#include "tests/host/support/module_resource_section.h"

#define TINY_EXPORT __attribute__((visibility("default")))

namespace {

// 4 x 4: red above, blue below.
using TINY_BITMAP = TEST_BITMAP<4, 4>;

#pragma pack(push, 2)
struct TINY_RESOURCES {
  RES_ENTRY_HEADER empty = RES_FILE_START;
  RES_ENTRY_HEADER fine_header = res_bitmap_header<TINY_BITMAP>(79);
  TINY_BITMAP fine;
  // A header cut short after 8 bytes.
  RES_ENTRY_HEADER malformed_header = {.data_size = 8, .type = 2, .name = 78};
  uint32_t malformed[2] = {40, 4};
};
#pragma pack(pop)

static_assert(sizeof(TINY_BITMAP) == 64);

TEST_RESOURCE_SECTION const TINY_RESOURCES tiny_resources = {};

}  // namespace

extern GAUGEHDR fine_gauge, missing_gauge, malformed_gauge, far_gauge;

namespace {

ELEMENT_STATIC_IMAGE fine_face = {.header = {.kind = ELEMENT_TYPE_STATIC_IMAGE, .bitmap_id = 79, .gauge = &fine_gauge}};
ELEMENT_STATIC_IMAGE missing_face = {.header = {.kind = ELEMENT_TYPE_STATIC_IMAGE, .bitmap_id = 77, .gauge = &missing_gauge}};
ELEMENT_STATIC_IMAGE malformed_face = {.header = {.kind = ELEMENT_TYPE_STATIC_IMAGE, .bitmap_id = 78, .gauge = &malformed_gauge}};
ELEMENT_STATIC_IMAGE far_face = {.header = {.kind = ELEMENT_TYPE_STATIC_IMAGE, .bitmap_id = 79,
                                            .position = {.x = INT32_MAX, .y = INT32_MAX}, .gauge = &far_gauge}};
ELEMENT_HEADER* fine_root = &fine_face.header;
ELEMENT_HEADER* far_root = &far_face.header;
ELEMENT_HEADER* missing_root = &missing_face.header;
ELEMENT_HEADER* malformed_root = &malformed_face.header;

}  // namespace

GAUGEHDR fine_gauge = {.version = 800, .name = "Fine", .elements = &fine_root};
GAUGEHDR missing_gauge = {.version = 800, .name = "Missing", .elements = &missing_root};
GAUGEHDR malformed_gauge = {.version = 800, .name = "Malformed", .elements = &malformed_root};
GAUGEHDR far_gauge = {.version = 800, .name = "Far", .elements = &far_root};

extern "C" {
TINY_EXPORT IMPORT_TABLE ImportTable = {.service = {.id = IMPORT_PANELS_ID, .panels = nullptr},
                                        .end = {.id = 0, .pointer = nullptr}};
TINY_EXPORT GAUGESLINKAGE_OF<4> Linkage = {
    .module_id = 1,
    .version = 0x900,
    .gauges = {&fine_gauge, &missing_gauge, &malformed_gauge, &far_gauge, nullptr},
};
}
