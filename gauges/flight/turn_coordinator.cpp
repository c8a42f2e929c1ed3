// "turn": a turn coordinator. A miniature airplane seen from behind banks
// with the turn rate; an inclinometer ball runs in a curved tube below it.
#include <iterator>

#include "model/gauge_model.h"
#include "model/token_names.h"
#include "module/gauge_header.h"
#include "module/linkage.h"
#include "module/panels.h"

namespace {

// The airplane's right wing tip points at each mark; ±546 (standard rate)
// puts a wing on the turn index by "L" or "R". The halves are not mirrored.
const NONLINEARITY turn_calibration[] = {
    {.point = {205, 76}, .value = -900, .degrees = 0},
    {.point = {237, 110}, .value = -546, .degrees = 0},
    {.point = {250, 147}, .value = 0, .degrees = 0},
    {.point = {240, 178}, .value = 546, .degrees = 0},
    {.point = {213, 220}, .value = 900, .degrees = 0},
};

// The face names the failure without reacting to it.
const FAILURE_RECORD turn_face_failures[] = {
    {.key = FAIL_TURN_COORDINATOR, .action = FAIL_ACTION_NONE},
    FAILURE_END,
};

// Without panel power the gyro winds down and the wings come level.
const FAILURE_RECORD turn_airplane_failures[] = {
    {.key = FAIL_TURN_COORDINATOR, .action = FAIL_ACTION_FREEZE},
    {.key = FAIL_PANEL_POWER, .action = FAIL_ACTION_ZERO},
    FAILURE_END,
};

extern ELEMENT_ICON turn_flag;
extern ELEMENT_SLIDER turn_ball;
extern ELEMENT_NEEDLE turn_airplane;

constinit ELEMENT_STATIC_IMAGE turn_face = {
    .header = {.kind = ELEMENT_TYPE_STATIC_IMAGE,
               .bitmap_id = BMP_TURN_FACE,
               .position = {0, 0},
               .gauge = &turn_gauge,
               .next = next_list<turn_flag>,
               .failures = turn_face_failures,
               .image_flags = 0x81},
};

double GAUGE_CALL turn_flag_cb(ELEMENT_ICON* flag) { return module_var_number(flag->source); }

constinit ELEMENT_ICON turn_flag = {
    .header = {.kind = ELEMENT_TYPE_ICON,
               .bitmap_id = BMP_TURN_FLAG_OFF,
               .position = {218, 119},
               .gauge = &turn_gauge,
               .next = next_list<turn_ball>,
               .image_flags = 0x2},
    .source = token(TOKEN_TURN_FLAG),
    .switch_type = 0,
    .scale = 0,
    .offset = 0,
    .frames = 2,
    .callback = turn_flag_cb,
};

// The ball climbs the tube's ends: a sideways deflection of d pixels lifts
// it by |d| / 9, for 0.0625 / 0.5625 = 1/9. Only a positive product changes
// sign, so zero (of either sign) and not-a-number pass unchanged.
double GAUGE_CALL turn_ball_y_cb(ELEMENT_SLIDER* ball) {
  double lift = module_var_number(ball->source_y) * 0.0625;
  if (lift > 0) return -lift;
  return lift;
}

constinit ELEMENT_SLIDER turn_ball = {
    .header = {.kind = ELEMENT_TYPE_SLIDER,
               .bitmap_id = BMP_TURN_BALL,
               .position = {138, 190},
               .gauge = &turn_gauge,
               .next = next_list<turn_airplane>,
               .image_flags = 0x83},
    .source_x = token(TOKEN_BALL),
    .scale_x = 0.5625,
    .source_y = token(TOKEN_BALL),
    .scale_y = 1,
    .callback_x = nullptr,
    .callback_y = turn_ball_y_cb,
};

double GAUGE_CALL turn_rate_cb(ELEMENT_NEEDLE* airplane) {
  return clamp_to_range(module_var_number(airplane->source), -900, 900);
}

constinit ELEMENT_NEEDLE turn_airplane = {
    .header = {.kind = ELEMENT_TYPE_NEEDLE,
               .bitmap_id = BMP_TURN_AIRPLANE,
               .position = {151, 147},
               .offset = {97, 37},
               .gauge = &turn_gauge,
               .next = nullptr,
               .failures = turn_airplane_failures,
               .image_flags = 0x83},
    .source = token(TOKEN_TURN_RATE),
    .calibration = turn_calibration,
    .calibration_points = std::size(turn_calibration),
    .max_degrees_per_tick = 6,
    .callback = turn_rate_cb,
};

ELEMENT_HEADER* turn_elements = &turn_face.header;

// The dial click opens the panel's large turn coordinator.
int32_t GAUGE_CALL turn_toggle_mouse(MOUSE_CLICK*, uint32_t) { return panel_window_toggle(1005); }

const MOUSERECT turn_mouse_rects[] = {
    mouse_parent(WHOLE_GAUGE, 0xAB71),
    mouse_child_function({0, 0, 300, 230}, CURSOR_HAND, MOUSE_LEFTSINGLE, turn_toggle_mouse),
    MOUSE_END_PARENT,
    MOUSE_END,
};

}  // namespace

constinit GAUGEHDR turn_gauge = gauge_header({
    .name = "turn",
    .default_width = 302,
    .elements = &turn_elements,
    .mouse_rects = turn_mouse_rects,
});
