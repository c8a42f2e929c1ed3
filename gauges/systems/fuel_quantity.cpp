// "Fuel": a fuel quantity dial marked E, 25, 50, 75 (QTY GALS).
#include <iterator>

#include "model/gauge_model.h"
#include "model/token_names.h"
#include "module/gauge_header.h"
#include "module/linkage.h"

namespace {

// The scale closes up toward full: 88.2° for the first quarter, 68.7° for
// the last.
const NONLINEARITY fuel_calibration[] = {
    {.point = {30, 182}, .value = 0, .degrees = 0},
    {.point = {119, 47}, .value = 25, .degrees = 0},
    {.point = {246, 93}, .value = 50, .degrees = 0},
    {.point = {241, 221}, .value = 75, .degrees = 0},
};

// Without panel power the needle drops to E.
const FAILURE_RECORD fuel_failures[] = {
    {.key = FAIL_PANEL_POWER, .action = FAIL_ACTION_ZERO},
    {.key = FAIL_FUEL_INDICATORS, .action = FAIL_ACTION_FREEZE},
    FAILURE_END,
};

extern ELEMENT_NEEDLE fuel_needle;

// The face sits 9 px right of the gauge's origin; the needle's pivot is the
// dial's centre.
constinit ELEMENT_STATIC_IMAGE fuel_face = {
    .header = {.kind = ELEMENT_TYPE_STATIC_IMAGE,
               .bitmap_id = BMP_FUEL_FACE,
               .position = {9, 0},
               .gauge = &fuel_gauge,
               .next = next_list<fuel_needle>,
               .failures = fuel_failures,
               .image_flags = 0x1},
};

double GAUGE_CALL fuel_needle_cb(ELEMENT_NEEDLE* needle) {
  return clamp_to_range(module_var_number(needle->source), 0, 75);
}

constinit ELEMENT_NEEDLE fuel_needle = {
    .header = {.kind = ELEMENT_TYPE_NEEDLE,
               .bitmap_id = BMP_FUEL_NEEDLE,
               .position = {150, 150},
               .offset = {6, 12},
               .gauge = &fuel_gauge,
               .next = nullptr,
               .failures = fuel_failures,
               .image_flags = 0x83},
    .source = token(TOKEN_FUEL),
    .calibration = fuel_calibration,
    .calibration_points = std::size(fuel_calibration),
    .max_degrees_per_tick = 6,
    .callback = fuel_needle_cb,
};

ELEMENT_HEADER* fuel_elements = &fuel_face.header;

const MOUSERECT fuel_mouse_rects[] = {
    mouse_parent(WHOLE_GAUGE, 0xAB26),
    MOUSE_END_PARENT,
    MOUSE_END,
};

}  // namespace

constinit GAUGEHDR fuel_gauge = gauge_header({
    .name = "Fuel",
    .default_width = 100,
    .elements = &fuel_elements,
    .mouse_rects = fuel_mouse_rects,
});
