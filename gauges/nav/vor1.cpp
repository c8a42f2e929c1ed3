// "vor1": the course deviation indicator of the first navigation receiver,
// with a glide-slope needle, a TO/FROM/OFF window and a glide-slope flag.
#include <iterator>

#include "model/event_ids.h"
#include "model/gauge_model.h"
#include "model/token_names.h"
#include "module/gauge_header.h"
#include "module/linkage.h"
#include "module/panels.h"

namespace {

// The course needle hangs from its hinge at the top: a rising value swings
// its tip to the right.
const NONLINEARITY vor1_course_calibration[] = {
    {.point = {232, 190}, .value = 1, .degrees = 0},
    {.point = {147, 200}, .value = 0, .degrees = 0},
    {.point = {57, 190}, .value = -1, .degrees = 0},
};

// The glide-slope needle points right from its hinge at the left edge: a
// rising value swings its tip down.
const NONLINEARITY vor1_glideslope_calibration[] = {
    {.point = {215, 93}, .value = -1, .degrees = 0},
    {.point = {220, 151}, .value = 0, .degrees = 0},
    {.point = {213, 205}, .value = 1, .degrees = 0},
};

// Without power or a receiver the needles and flags fall to zero.
const FAILURE_RECORD vor1_failures[] = {
    {.key = FAIL_PANEL_POWER, .action = FAIL_ACTION_ZERO},
    {.key = FAIL_AVIONICS_POWER, .action = FAIL_ACTION_ZERO},
    {.key = FAIL_NAV1, .action = FAIL_ACTION_ZERO},
    FAILURE_END,
};

// The receiver's state, read afresh by the flag callbacks; 848 is its
// warning, shared by both.
constinit MODULE_VAR vor1_tofrom_var = token(TOKEN_VOR1_TO_FROM);
constinit MODULE_VAR vor1_glideslope_var = token(TOKEN_VOR1_GLIDE_SLOPE_RECEIVED);
constinit MODULE_VAR vor1_warning_var = token(TOKEN_VOR1_WARNING);

extern ELEMENT_SPRITE vor1_card;
extern ELEMENT_ICON vor1_tofrom;
extern ELEMENT_ICON vor1_gs_flag;
extern ELEMENT_NEEDLE vor1_course_needle;
extern ELEMENT_NEEDLE vor1_glideslope_needle;

constinit ELEMENT_STATIC_IMAGE vor1_face = {
    .header = {.kind = ELEMENT_TYPE_STATIC_IMAGE,
               .bitmap_id = BMP_VOR1_FACE,
               .position = {0, 0},
               .gauge = &vor1_gauge,
               .next = next_list<vor1_card>,
               .image_flags = 0x4001},
};

// The course card turns by the selected course, shown at 1/0.95 of its size.
constinit ELEMENT_SPRITE vor1_card = {
    .header = {.kind = ELEMENT_TYPE_SPRITE,
               .bitmap_id = BMP_VOR1_CARD,
               .position = {16, 16},
               .offset = {150, 150},
               .gauge = &vor1_gauge,
               .next = next_list<vor1_tofrom>,
               .image_flags = 0x83},
    .source_x = NO_TOKEN,
    .scale_x = 0,
    .source_y = NO_TOKEN,
    .scale_y = 0,
    .source_rotation = token(TOKEN_VOR1_COURSE),
    .scale_rotation = 1,
    .texture_scale_x = 0.95f,
    .texture_scale_y = 0.95f,
};

// Frames: 0 TO, 1 FROM, 2 OFF. The element's own token 853 is not read: a
// warning or any state that is not clearly TO or FROM shows OFF.
double GAUGE_CALL vor1_tofrom_cb(ELEMENT_ICON*) {
  lookup_var(&vor1_tofrom_var);
  lookup_var(&vor1_warning_var);
  if (module_var_number(vor1_warning_var) != 0) return 2;
  switch (module_var_integer(vor1_tofrom_var)) {
    case 1: return 0;
    case 2: return 1;
    default: return 2;
  }
}

constinit ELEMENT_ICON vor1_tofrom = {
    .header = {.kind = ELEMENT_TYPE_ICON,
               .bitmap_id = BMP_VOR1_TO,
               .position = {136, 197},
               .gauge = &vor1_gauge,
               .next = next_list<vor1_gs_flag>,
               .failures = vor1_failures,
               .image_flags = 0x4003},
    .source = token(TOKEN_VOR1_TO_FROM_FLAG),
    .switch_type = 0,
    .scale = 0,
    .offset = 0,
    .frames = 3,
    .callback = vor1_tofrom_cb,
};

// Frames: 0 stripes, 1 the GS plate, shown only with a glide slope received
// and no warning. The element's own token 852 is not read.
double GAUGE_CALL vor1_gs_flag_cb(ELEMENT_ICON*) {
  lookup_var(&vor1_glideslope_var);
  lookup_var(&vor1_warning_var);
  if (module_var_number(vor1_warning_var) != 0) return 0;
  return module_var_number(vor1_glideslope_var) != 0 ? 1 : 0;
}

constinit ELEMENT_ICON vor1_gs_flag = {
    .header = {.kind = ELEMENT_TYPE_ICON,
               .bitmap_id = BMP_VOR1_GS_STRIPES,
               .position = {190, 124},
               .gauge = &vor1_gauge,
               .next = next_list<vor1_course_needle>,
               .failures = vor1_failures,
               .image_flags = 0x4003},
    .source = token(TOKEN_VOR1_GLIDE_SLOPE_FLAG),
    .switch_type = 0,
    .scale = 0,
    .offset = 0,
    .frames = 2,
    .callback = vor1_gs_flag_cb,
};

// Full-scale deflection is ±1; both needles stop there.
double vor1_full_scale(const ELEMENT_NEEDLE* needle) {
  return clamp_to_range(module_var_number(needle->source), -1, 1);
}

double GAUGE_CALL vor1_course_needle_cb(ELEMENT_NEEDLE* needle) { return vor1_full_scale(needle); }

// The bar begins 25 px below its hinge (pivot x −25).
constinit ELEMENT_NEEDLE vor1_course_needle = {
    .header = {.kind = ELEMENT_TYPE_NEEDLE,
               .bitmap_id = BMP_VOR1_NEEDLE,
               .position = {147, 50},
               .offset = {-25, 5},
               .gauge = &vor1_gauge,
               .next = next_list<vor1_glideslope_needle>,
               .failures = vor1_failures,
               .image_flags = 0x4003},
    .source = token(TOKEN_VOR1_DEVIATION),
    .calibration = vor1_course_calibration,
    .calibration_points = std::size(vor1_course_calibration),
    .max_degrees_per_tick = 6,
    .callback = vor1_course_needle_cb,
};

double GAUGE_CALL vor1_glideslope_needle_cb(ELEMENT_NEEDLE* needle) {
  return vor1_full_scale(needle);
}

// The same bar, beginning 10 px right of its hinge.
constinit ELEMENT_NEEDLE vor1_glideslope_needle = {
    .header = {.kind = ELEMENT_TYPE_NEEDLE,
               .bitmap_id = BMP_VOR1_NEEDLE,
               .position = {55, 151},
               .offset = {-10, 6},
               .gauge = &vor1_gauge,
               .next = nullptr,
               .failures = vor1_failures,
               .image_flags = 0x4003},
    .source = token(TOKEN_VOR1_GLIDE_SLOPE),
    .calibration = vor1_glideslope_calibration,
    .calibration_points = std::size(vor1_glideslope_calibration),
    .max_degrees_per_tick = 6,
    .callback = vor1_glideslope_needle_cb,
};

ELEMENT_HEADER* vor1_elements = &vor1_face.header;

// The OBS knob's halves turn the course down and up, again while held.
const MOUSERECT vor1_mouse_rects[] = {
    mouse_parent(WHOLE_GAUGE, 0xAB72),
    mouse_parent({2, 232, 64, 64}, 0xAB73),
    mouse_child_event({0, 0, 32, 64}, CURSOR_DOWNARROW, MOUSE_LEFTSINGLE | MOUSE_REPEAT, EVENT_VOR1_COURSE_DOWN),
    mouse_child_event({32, 0, 32, 64}, CURSOR_UPARROW, MOUSE_LEFTSINGLE | MOUSE_REPEAT, EVENT_VOR1_COURSE_UP),
    MOUSE_END_PARENT,
    MOUSE_END_PARENT,
    MOUSE_END,
};

}  // namespace

constinit GAUGEHDR vor1_gauge = gauge_header({
    .name = "vor1",
    .default_width = 302,
    .elements = &vor1_elements,
    .mouse_rects = vor1_mouse_rects,
});
