// A gauge module whose frames themselves move the simulator: every fifth
// update of its one gauge sends the altimeter-setting-up event, which the
// host answers by changing a token the simulated aircraft reads for its
// next tick. Its needle shows that token.
#include <cstdint>

#include "model/event_ids.h"
#include "model/token_names.h"
#include "platform/gauge_interface.h"
#include "tests/host/support/module_resource_section.h"

#define EVENT_EXPORT __attribute__((visibility("default")))

extern "C" EVENT_EXPORT IMPORT_TABLE ImportTable;

namespace {

// A blue face and a white needle pointing right.
using FACE_BITMAP = TEST_BITMAP<48, 48>;
using NEEDLE_BITMAP = TEST_BITMAP<20, 4>;

#pragma pack(push, 2)
struct EVENT_RESOURCES {
  RES_ENTRY_HEADER empty = RES_FILE_START;
  RES_ENTRY_HEADER face_header = res_bitmap_header<FACE_BITMAP>(1000);
  FACE_BITMAP face = test_bitmap_plain<48, 48>(0x00404080);
  RES_ENTRY_HEADER needle_header = res_bitmap_header<NEEDLE_BITMAP>(1001);
  NEEDLE_BITMAP needle = test_bitmap_plain<20, 4>(0x00FFFFFF);
};
#pragma pack(pop)

TEST_RESOURCE_SECTION const EVENT_RESOURCES event_resources = {};

int updates = 0;

void GAUGE_CALL setter_update() {
  if (++updates % 5 == 0 && ImportTable.service.panels)
    ImportTable.service.panels->trigger_key_event(EVENT_ALTIMETER_SETTING_UP, 0);
}

}  // namespace

extern GAUGEHDR setter_gauge;

namespace {

// 29 inHg pointing up, 31 down: a hundredth of an inch is nearly a degree.
constexpr NONLINEARITY setter_calibration[] = {{.point = {24, 4}, .value = 29}, {.point = {24, 44}, .value = 31}};

ELEMENT_NEEDLE setter_needle = {
    .header = {.kind = ELEMENT_TYPE_NEEDLE, .bitmap_id = 1001, .position = {24, 24}, .offset = {0, 2},
               .gauge = &setter_gauge},
    .source = {.token = TOKEN_ALTIMETER_SETTING},
    .calibration = setter_calibration,
    .calibration_points = 2};
ELEMENT_HEADER* setter_next[] = {&setter_needle.header, nullptr};
ELEMENT_STATIC_IMAGE setter_face = {
    .header = {.kind = ELEMENT_TYPE_STATIC_IMAGE, .bitmap_id = 1000, .gauge = &setter_gauge, .next = setter_next}};
ELEMENT_HEADER* setter_root = &setter_face.header;

}  // namespace

GAUGEHDR setter_gauge = {.version = 800, .name = "Setter", .elements = &setter_root, .update = setter_update};

extern "C" {
EVENT_EXPORT IMPORT_TABLE ImportTable = {.service = {.id = IMPORT_PANELS_ID, .panels = nullptr},
                                         .end = {.id = 0, .pointer = nullptr}};
EVENT_EXPORT GAUGESLINKAGE_OF<1> Linkage = {
    .module_id = 1,
    .version = 0x900,
    .gauges = {&setter_gauge, nullptr},
};
}
