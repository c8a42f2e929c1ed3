// "vor2": the course deviation indicator of the second navigation receiver:
// course card, course needle and TO/FROM window, no glide slope.
#include <iterator>

#include "model/event_ids.h"
#include "model/gauge_model.h"
#include "model/token_names.h"
#include "module/gauge_header.h"
#include "module/linkage.h"

namespace {

// Not symmetric: +127 lies 23.2° right of the centre line, −128 26.6° left.
// The needle takes its token raw; values beyond are the host's to hold.
const NONLINEARITY vor2_course_calibration[] = {
    {.point = {210, 192}, .value = 127, .degrees = 0},
    {.point = {149, 200}, .value = 0, .degrees = 0},
    {.point = {78, 192}, .value = -128, .degrees = 0},
};

const FAILURE_RECORD vor2_failures[] = {
    {.key = FAIL_PANEL_POWER, .action = FAIL_ACTION_ZERO},
    {.key = FAIL_NAV2, .action = FAIL_ACTION_ZERO},
    FAILURE_END,
};

extern ELEMENT_SPRITE vor2_card;
extern ELEMENT_ICON vor2_tofrom;
extern ELEMENT_NEEDLE vor2_course_needle;
extern ELEMENT_STATIC_IMAGE vor2_lubber;

constinit ELEMENT_STATIC_IMAGE vor2_face = {
    .header = {.kind = ELEMENT_TYPE_STATIC_IMAGE,
               .bitmap_id = BMP_VOR2_FACE,
               .position = {0, 0},
               .gauge = &vor2_gauge,
               .next = next_list<vor2_card>,
               .image_flags = 0x4001},
};

constinit ELEMENT_SPRITE vor2_card = {
    .header = {.kind = ELEMENT_TYPE_SPRITE,
               .bitmap_id = BMP_VOR2_CARD,
               .position = {18, 16},
               .offset = {150, 150},
               .gauge = &vor2_gauge,
               .next = next_list<vor2_tofrom>,
               .image_flags = 0x83},
    .source_x = NO_TOKEN,
    .scale_x = 0,
    .source_y = NO_TOKEN,
    .scale_y = 0,
    .source_rotation = token(TOKEN_VOR2_COURSE),
    .scale_rotation = 1,
    .texture_scale_x = 0.95f,
    .texture_scale_y = 0.95f,
};

// Frames: 0 TO, 1 FROM, 2 OFF. Unlike the first receiver's window an
// unlisted state gives −1, outside the frames.
double GAUGE_CALL vor2_tofrom_cb(ELEMENT_ICON* window) {
  switch (module_var_enum16(window->source)) {
    case 0: return 2;
    case 1: return 0;
    case 2: return 1;
    default: return -1;
  }
}

constinit ELEMENT_ICON vor2_tofrom = {
    .header = {.kind = ELEMENT_TYPE_ICON,
               .bitmap_id = BMP_VOR2_TO,
               .position = {179, 139},
               .gauge = &vor2_gauge,
               .next = next_list<vor2_course_needle>,
               .failures = vor2_failures,
               .image_flags = 0x4003},
    .source = token(TOKEN_VOR2_TO_FROM),
    .switch_type = 0,
    .scale = 0,
    .offset = 0,
    .frames = 3,
    .callback = vor2_tofrom_cb,
};

constinit ELEMENT_NEEDLE vor2_course_needle = {
    .header = {.kind = ELEMENT_TYPE_NEEDLE,
               .bitmap_id = BMP_VOR2_NEEDLE,
               .position = {149, 50},
               .offset = {-25, 5},
               .gauge = &vor2_gauge,
               .next = next_list<vor2_lubber>,
               .failures = vor2_failures,
               .image_flags = 0x4003},
    .source = token(TOKEN_VOR2_DEVIATION),
    .calibration = vor2_course_calibration,
    .calibration_points = std::size(vor2_course_calibration),
    .max_degrees_per_tick = 6,
    .callback = nullptr,
};

// Drawn after the needle, exactly over the face's own triangle, so it
// covers the needle's root at every angle.
constinit ELEMENT_STATIC_IMAGE vor2_lubber = {
    .header = {.kind = ELEMENT_TYPE_STATIC_IMAGE,
               .bitmap_id = BMP_VOR2_LUBBER,
               .position = {141, 55},
               .gauge = &vor2_gauge,
               .next = nullptr,
               .image_flags = 0x4001},
};

ELEMENT_HEADER* vor2_elements = &vor2_face.header;

const MOUSERECT vor2_mouse_rects[] = {
    mouse_parent(WHOLE_GAUGE, 0xAB74),
    mouse_parent({2, 232, 64, 64}, 0xAB75),
    mouse_child_event({0, 0, 32, 64}, CURSOR_DOWNARROW, MOUSE_LEFTSINGLE | MOUSE_REPEAT, EVENT_VOR2_COURSE_DOWN),
    mouse_child_event({32, 0, 32, 64}, CURSOR_UPARROW, MOUSE_LEFTSINGLE | MOUSE_REPEAT, EVENT_VOR2_COURSE_UP),
    MOUSE_END_PARENT,
    MOUSE_END_PARENT,
    MOUSE_END,
};

}  // namespace

constinit GAUGEHDR vor2_gauge = gauge_header({
    .name = "vor2",
    .default_width = 302,
    .elements = &vor2_elements,
    .mouse_rects = vor2_mouse_rects,
});
