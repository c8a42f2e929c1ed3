// A gauge module that is not TIVERON, written as another developer of the
// interface would: a tachometer whose values rise to the left, so its
// calibration table lists its points counter-clockwise, and a plain
// lamp. Built twice: with its bitmaps in the resource section a host
// reads, and (OTHER_NO_RESOURCES) without any, as a native module built
// without gaugehost's recipe comes.
#include <cstdint>

#include "platform/gauge_interface.h"
#include "tests/host/support/module_resource_section.h"

#define OTHER_EXPORT __attribute__((visibility("default")))

namespace {

// Bitmaps of one colour each: a grey face, a green needle pointing right.
using FACE_BITMAP = TEST_BITMAP<64, 64>;
using NEEDLE_BITMAP = TEST_BITMAP<24, 4>;
using LAMP_BITMAP = TEST_BITMAP<32, 16>;

#ifndef OTHER_NO_RESOURCES
#pragma pack(push, 2)
struct OTHER_RESOURCES {
  RES_ENTRY_HEADER empty = RES_FILE_START;
  RES_ENTRY_HEADER face_header = res_bitmap_header<FACE_BITMAP>(1000);
  FACE_BITMAP face = test_bitmap_plain<64, 64>(0x00808080);
  RES_ENTRY_HEADER needle_header = res_bitmap_header<NEEDLE_BITMAP>(1001);
  NEEDLE_BITMAP needle = test_bitmap_plain<24, 4>(0x0000FF00);
  RES_ENTRY_HEADER lamp_header = res_bitmap_header<LAMP_BITMAP>(1002);
  LAMP_BITMAP lamp = test_bitmap_plain<32, 16>(0x00FFFF00);
};
#pragma pack(pop)

TEST_RESOURCE_SECTION const OTHER_RESOURCES other_resources = {};
#endif

}  // namespace

extern GAUGEHDR tacho_gauge, lamp_gauge;

namespace {

// 0 at the top, 50 at 9 o'clock, 100 at the bottom: half a turn to the
// left, which read clockwise in table order would be a turn and a half.
constexpr NONLINEARITY tacho_calibration[] = {
    {.point = {32, 4}, .value = 0}, {.point = {4, 32}, .value = 50}, {.point = {32, 60}, .value = 100}};

// Reads the vertical speed's token, so a test sets it by number.
ELEMENT_NEEDLE tacho_needle = {
    .header = {.kind = ELEMENT_TYPE_NEEDLE, .bitmap_id = 1001, .position = {32, 32}, .offset = {0, 2},
               .gauge = &tacho_gauge},
    .source = {.token = 65},
    .calibration = tacho_calibration,
    .calibration_points = 3};
ELEMENT_HEADER* tacho_next[] = {&tacho_needle.header, nullptr};
ELEMENT_STATIC_IMAGE tacho_face = {
    .header = {.kind = ELEMENT_TYPE_STATIC_IMAGE, .bitmap_id = 1000, .gauge = &tacho_gauge, .next = tacho_next}};
ELEMENT_HEADER* tacho_root = &tacho_face.header;

ELEMENT_STATIC_IMAGE lamp_face = {.header = {.kind = ELEMENT_TYPE_STATIC_IMAGE, .bitmap_id = 1002, .gauge = &lamp_gauge}};
ELEMENT_HEADER* lamp_root = &lamp_face.header;

}  // namespace

GAUGEHDR tacho_gauge = {.version = 800, .name = "Tacho", .elements = &tacho_root};
GAUGEHDR lamp_gauge = {.version = 800, .name = "Lamp", .elements = &lamp_root};

extern "C" {
OTHER_EXPORT IMPORT_TABLE ImportTable = {.service = {.id = IMPORT_PANELS_ID, .panels = nullptr},
                                         .end = {.id = 0, .pointer = nullptr}};
OTHER_EXPORT GAUGESLINKAGE_OF<2> Linkage = {
    .module_id = 1,
    .version = 0x900,
    .gauges = {&tacho_gauge, &lamp_gauge, nullptr},
};
}
