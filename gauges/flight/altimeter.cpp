// "Altimetro": a three-pointer altimeter with a barometric setting window
// and a setting knob.
#include <iterator>

#include "model/event_ids.h"
#include "model/gauge_model.h"
#include "model/token_names.h"
#include "module/gauge_header.h"
#include "module/linkage.h"
#include "module/panels.h"

namespace {

// Both points lie on one row 109 px above the pivot, a pixel apart, so the
// table spans one turn less half a degree, clockwise as the numerals run.
// Every hand shares it; each callback reduces the altitude to 0..999.
const NONLINEARITY altimeter_calibration[] = {
    {.point = {156, 41}, .value = 0, .degrees = 0},
    {.point = {155, 41}, .value = 999, .degrees = 0},
};

const FAILURE_RECORD altimeter_failures[] = {
    {.key = FAIL_ALTIMETER, .action = FAIL_ACTION_FREEZE},
    {.key = FAIL_PITOT_STATIC, .action = FAIL_ACTION_FREEZE},
    FAILURE_END,
};

extern ELEMENT_SPRITE altimeter_baro_disk;
extern ELEMENT_NEEDLE altimeter_ten_thousands;
extern ELEMENT_NEEDLE altimeter_thousands;
extern ELEMENT_NEEDLE altimeter_hundreds;

constinit ELEMENT_STATIC_IMAGE altimeter_face = {
    .header = {.kind = ELEMENT_TYPE_STATIC_IMAGE,
               .bitmap_id = BMP_ALTIMETER_FACE,
               .position = {0, 0},
               .gauge = &altimeter_gauge,
               .next = next_list<altimeter_baro_disk>,
               .image_flags = 0x81},
};

// Degrees clockwise on the disk from its 28.1 graduation to the setting's;
// the host turns the disk back by as much, bringing the setting into the
// window. The bounds are tested the other way round from the other
// instruments, lower first; with the lower bound below the upper no value
// can meet both, so the common clamp gives the same result for every input.
double GAUGE_CALL altimeter_baro_cb(ELEMENT_SPRITE* disk) {
  return (clamp_to_range(module_var_number(disk->source_rotation), 28.1, 31.5) - 28.1) * 100;
}

constinit ELEMENT_SPRITE altimeter_baro_disk = {
    .header = {.kind = ELEMENT_TYPE_SPRITE,
               .bitmap_id = BMP_ALTIMETER_BARO_DISK,
               .position = {229, 130},
               .offset = {154, 156},
               .gauge = &altimeter_gauge,
               .next = next_list<altimeter_ten_thousands>,
               .failures = altimeter_failures,
               .image_flags = 0x81},
    .source_x = NO_TOKEN,
    .scale_x = 0,
    .source_y = NO_TOKEN,
    .scale_y = 0,
    .source_rotation = token(TOKEN_ALTIMETER_SETTING),
    .scale_rotation = 1,
    .texture_scale_x = 1.1f,
    .texture_scale_y = 1.1f,
    .callback_rotation = altimeter_baro_cb,
};

int32_t altitude_feet(const ELEMENT_NEEDLE* hand) {
  return truncate_to_i32(module_var_number(hand->source));
}

// No remainder step: 100,000 ft and more run past the table's 999.
double GAUGE_CALL altimeter_ten_thousands_cb(ELEMENT_NEEDLE* hand) {
  return altitude_feet(hand) / 100;
}

constinit ELEMENT_NEEDLE altimeter_ten_thousands = {
    .header = {.kind = ELEMENT_TYPE_NEEDLE,
               .bitmap_id = BMP_ALTIMETER_TEN_THOUSANDS,
               .position = {149, 150},
               .offset = {17, 16},
               .gauge = &altimeter_gauge,
               .next = next_list<altimeter_thousands>,
               .failures = altimeter_failures,
               .image_flags = 0x3},
    .source = token(TOKEN_ALTITUDE),
    .calibration = altimeter_calibration,
    .calibration_points = std::size(altimeter_calibration),
    .max_degrees_per_tick = 0,
    .callback = altimeter_ten_thousands_cb,
};

double GAUGE_CALL altimeter_thousands_cb(ELEMENT_NEEDLE* hand) {
  return altitude_feet(hand) % 10000 / 10;
}

constinit ELEMENT_NEEDLE altimeter_thousands = {
    .header = {.kind = ELEMENT_TYPE_NEEDLE,
               .bitmap_id = BMP_ALTIMETER_THOUSANDS,
               .position = {149, 150},
               .offset = {15, 12},
               .gauge = &altimeter_gauge,
               .next = next_list<altimeter_hundreds>,
               .failures = altimeter_failures,
               .image_flags = 0x3},
    .source = token(TOKEN_ALTITUDE),
    .calibration = altimeter_calibration,
    .calibration_points = std::size(altimeter_calibration),
    .max_degrees_per_tick = 0,
    .callback = altimeter_thousands_cb,
};

double GAUGE_CALL altimeter_hundreds_cb(ELEMENT_NEEDLE* hand) { return altitude_feet(hand) % 1000; }

constinit ELEMENT_NEEDLE altimeter_hundreds = {
    .header = {.kind = ELEMENT_TYPE_NEEDLE,
               .bitmap_id = BMP_ALTIMETER_HUNDREDS,
               .position = {149, 150},
               .offset = {50, 7},
               .gauge = &altimeter_gauge,
               .next = nullptr,
               .failures = altimeter_failures,
               .image_flags = 0x3},
    .source = token(TOKEN_ALTITUDE),
    .calibration = altimeter_calibration,
    .calibration_points = std::size(altimeter_calibration),
    .max_degrees_per_tick = 0,
    .callback = altimeter_hundreds_cb,
};

ELEMENT_HEADER* altimeter_elements = &altimeter_face.header;

// The dial click opens the panel's large altimeter.
int32_t GAUGE_CALL altimeter_toggle_mouse(MOUSE_CLICK*, uint32_t) {
  return panel_window_toggle(1003);
}

// The knob's halves send the setting events themselves, again while held.
const MOUSERECT altimeter_mouse_rects[] = {
    mouse_parent(WHOLE_GAUGE, 0xAB07),
    mouse_child_function({0, 0, 300, 230}, CURSOR_HAND, MOUSE_LEFTSINGLE, altimeter_toggle_mouse),
    mouse_parent({6, 241, 64, 64}, 0xAB08),
    mouse_child_event({0, 0, 32, 64}, CURSOR_DOWNARROW, MOUSE_LEFTSINGLE | MOUSE_REPEAT, EVENT_ALTIMETER_SETTING_DOWN),
    mouse_child_event({32, 0, 32, 64}, CURSOR_UPARROW, MOUSE_LEFTSINGLE | MOUSE_REPEAT, EVENT_ALTIMETER_SETTING_UP),
    MOUSE_END_PARENT,
    MOUSE_END_PARENT,
    MOUSE_END,
};

}  // namespace

constinit GAUGEHDR altimeter_gauge = gauge_header({
    .name = "Altimetro",
    .default_width = 302,
    .elements = &altimeter_elements,
    .mouse_rects = altimeter_mouse_rects,
});
