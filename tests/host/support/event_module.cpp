// A gauge module whose frames themselves move the simulator, and which
// writes down every call it gets and every value it is given, a line each,
// on its standard error (which its runner shares with gaugehost), so that
// two flights can be held to each other call by call. Every fifth update
// of its one gauge sends the altimeter-setting-up event, which the host
// answers by changing a token the simulated aircraft reads for its next
// tick; a press on the gauge, and each repeat of it, sends the event down.
// Its needle shows that token.
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>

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

// One line of the trace, written whole; numbers in hexadecimal, exactly.
__attribute__((format(printf, 1, 2))) void trace(const char* format, ...) {
  char line[200];
  va_list args;
  va_start(args, format);
  int length = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (length > 0 && write(2, line, static_cast<size_t>(length) < sizeof line ? length : sizeof line - 1) < 0) return;
}

double token_read(uint32_t token) {
  MODULE_VAR var{.token = token};
  ImportTable.service.panels->lookup_var(&var);
  return module_var_number(var);
}

void event_send(uint32_t event) {
  trace("event %#x\n", event);
  ImportTable.service.panels->trigger_key_event(event, 0);
}

int updates = 0;

void GAUGE_CALL setter_update() {
  if (!ImportTable.service.panels) return;
  ++updates;
  trace("update %d: altitude %a, heading %a, setting %a\n", updates, token_read(TOKEN_ALTITUDE),
        token_read(TOKEN_HEADING), token_read(TOKEN_ALTIMETER_SETTING));
  if (updates % 5 == 0) event_send(EVENT_ALTIMETER_SETTING_UP);
}

void GAUGE_CALL setter_pre_draw(GAUGEHDR*, int32_t service, uint32_t extra) {
  trace("callback %d %u\n", service, extra);
}

void GAUGE_CALL setter_draw() { trace("draw\n"); }

double GAUGE_CALL setter_needle_value(ELEMENT_NEEDLE* needle) {
  double value = module_var_number(needle->source);
  trace("needle %a\n", value);
  return value;
}

int32_t GAUGE_CALL setter_press(MOUSE_CLICK* click, uint32_t flags) {
  trace("press at %d, %d, flags %#x\n", click->x, click->y, flags);
  event_send(EVENT_ALTIMETER_SETTING_DOWN);
  return 0;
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
    .calibration_points = 2,
    .callback = setter_needle_value};
ELEMENT_HEADER* setter_next[] = {&setter_needle.header, nullptr};
ELEMENT_STATIC_IMAGE setter_face = {
    .header = {.kind = ELEMENT_TYPE_STATIC_IMAGE, .bitmap_id = 1000, .gauge = &setter_gauge, .next = setter_next}};
ELEMENT_HEADER* setter_root = &setter_face.header;

// The whole face a button that repeats while held.
constexpr MOUSERECT setter_areas[] = {
    {.type = MOUSE_RECT_PARENT, .width = 48, .height = 48, .cursor = CURSOR_NONE},
    {.type = MOUSE_RECT_CHILD, .width = 48, .height = 48, .cursor = CURSOR_HAND,
     .mouse_flags = MOUSE_LEFTSINGLE | MOUSE_REPEAT, .action = {.function = setter_press}},
    {.type = MOUSE_RECT_END_PARENT},
    {.type = MOUSE_RECT_EOL},
};

}  // namespace

GAUGEHDR setter_gauge = {.version = 800,
                         .name = "Setter",
                         .elements = &setter_root,
                         .update = setter_update,
                         .draw = setter_draw,
                         .mouse_rects = setter_areas,
                         .callback = setter_pre_draw};

extern "C" {
EVENT_EXPORT IMPORT_TABLE ImportTable = {.service = {.id = IMPORT_PANELS_ID, .panels = nullptr},
                                         .end = {.id = 0, .pointer = nullptr}};
EVENT_EXPORT GAUGESLINKAGE_OF<1> Linkage = {
    .module_id = 1,
    .version = 0x900,
    .gauges = {&setter_gauge, nullptr},
};
}
