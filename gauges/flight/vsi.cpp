// "VSI": vertical speed in hundreds of feet per minute, 0 at 9 o'clock, climb
// on the upper half and descent on the lower, 2,000 ft/min either way.
#include <iterator>

#include "model/gauge_model.h"
#include "model/token_names.h"
#include "module/gauge_header.h"
#include "module/linkage.h"
#include "module/panels.h"

namespace {

// The face's scale is uneven: tighter near zero than around ±1,000.
const NONLINEARITY vsi_calibration[] = {
    {.point = {296, 168}, .value = -2000, .degrees = 0},
    {.point = {244, 263}, .value = -1500, .degrees = 0},
    {.point = {125, 294}, .value = -1000, .degrees = 0},
    {.point = {30, 234}, .value = -500, .degrees = 0},
    {.point = {18, 150}, .value = 0, .degrees = 0},
    {.point = {28, 65}, .value = 500, .degrees = 0},
    {.point = {122, 4}, .value = 1000, .degrees = 0},
    {.point = {242, 35}, .value = 1500, .degrees = 0},
    {.point = {295, 131}, .value = 2000, .degrees = 0},
};

// Sits on the face: a failed pitot-static system drops the needle to zero.
const FAILURE_RECORD vsi_failures[] = {
    {.key = FAIL_VSI, .action = FAIL_ACTION_FREEZE},
    {.key = FAIL_PITOT_STATIC, .action = FAIL_ACTION_ZERO},
    FAILURE_END,
};

extern ELEMENT_NEEDLE vsi_needle;

constinit ELEMENT_STATIC_IMAGE vsi_face = {
    .header = {.kind = ELEMENT_TYPE_STATIC_IMAGE,
               .bitmap_id = BMP_VSI_FACE,
               .position = {0, 0},
               .gauge = &vsi_gauge,
               .next = next_list<vsi_needle>,
               .failures = vsi_failures,
               .image_flags = 0x81},
};

// Feet per minute, stopped at the table's ends rather than leaving it.
double GAUGE_CALL vsi_rate_cb(ELEMENT_NEEDLE* needle) {
  return clamp_to_range(module_var_number(needle->source) * 0.769, -2000, 2000);
}

constinit ELEMENT_NEEDLE vsi_needle = {
    .header = {.kind = ELEMENT_TYPE_NEEDLE,
               .bitmap_id = BMP_VSI_NEEDLE,
               .position = {155, 151},
               .offset = {62, 10},
               .gauge = &vsi_gauge,
               .next = nullptr,
               .image_flags = 0x3},
    .source = token(TOKEN_VERTICAL_SPEED),
    .calibration = vsi_calibration,
    .calibration_points = std::size(vsi_calibration),
    .max_degrees_per_tick = 6,
    .callback = vsi_rate_cb,
};

ELEMENT_HEADER* vsi_elements = &vsi_face.header;

// The dial click opens the panel's large VSI.
int32_t GAUGE_CALL vsi_toggle_mouse(MOUSE_CLICK*, uint32_t) { return panel_window_toggle(1007); }

const MOUSERECT vsi_mouse_rects[] = {
    mouse_parent(WHOLE_GAUGE, 0xAB76),
    mouse_child_function({0, 0, 300, 230}, CURSOR_HAND, MOUSE_LEFTSINGLE, vsi_toggle_mouse),
    MOUSE_END_PARENT,
    MOUSE_END,
};

}  // namespace

constinit GAUGEHDR vsi_gauge = gauge_header({
    .name = "VSI",
    .default_width = 302,
    .elements = &vsi_elements,
    .mouse_rects = vsi_mouse_rects,
});
