// "Control_Surfaces": four position scales with sliding pointers: elevator
// trim on the left, aileron along the top, elevator in the middle, rudder
// along the bottom.
#include "model/gauge_model.h"
#include "model/token_names.h"
#include "module/gauge_header.h"
#include "module/linkage.h"

namespace {

extern ELEMENT_SLIDER controls_trim;
extern ELEMENT_SLIDER controls_aileron;
extern ELEMENT_SLIDER controls_elevator;
extern ELEMENT_SLIDER controls_rudder;

constinit ELEMENT_STATIC_IMAGE controls_panel = {
    .header = {.kind = ELEMENT_TYPE_STATIC_IMAGE,
               .bitmap_id = BMP_CONTROLS_PANEL,
               .position = {0, 0},
               .gauge = &control_surfaces_gauge,
               .next = next_list<controls_trim, controls_aileron, controls_elevator, controls_rudder>,
               .image_flags = 0x1},
};

// Each pointer sits at its position at 0 and moves along one axis only;
// bitmap y grows downward, so the negative scales move up for positive values.
constinit ELEMENT_SLIDER controls_trim = {
    .header = {.kind = ELEMENT_TYPE_SLIDER,
               .bitmap_id = BMP_CONTROLS_TRIM,
               .position = {20, 44},
               .gauge = &control_surfaces_gauge,
               .next = nullptr,
               .image_flags = 0x3},
    .source_x = NO_TOKEN,
    .scale_x = 0,
    .source_y = token(TOKEN_ELEVATOR_TRIM),
    .scale_y = -100,
};

constinit ELEMENT_SLIDER controls_aileron = {
    .header = {.kind = ELEMENT_TYPE_SLIDER,
               .bitmap_id = BMP_CONTROLS_TOP,
               .position = {95, 6},
               .gauge = &control_surfaces_gauge,
               .next = nullptr,
               .image_flags = 0x3},
    .source_x = token(TOKEN_AILERON),
    .scale_x = 100,
    .source_y = NO_TOKEN,
    .scale_y = 0,
};

constinit ELEMENT_SLIDER controls_elevator = {
    .header = {.kind = ELEMENT_TYPE_SLIDER,
               .bitmap_id = BMP_CONTROLS_MIDDLE,
               .position = {98, 46},
               .gauge = &control_surfaces_gauge,
               .next = nullptr,
               .image_flags = 0x3},
    .source_x = NO_TOKEN,
    .scale_x = 0,
    .source_y = token(TOKEN_ELEVATOR),
    .scale_y = -70,
};

constinit ELEMENT_SLIDER controls_rudder = {
    .header = {.kind = ELEMENT_TYPE_SLIDER,
               .bitmap_id = BMP_CONTROLS_BOTTOM,
               .position = {94, 83},
               .gauge = &control_surfaces_gauge,
               .next = nullptr,
               .image_flags = 0x3},
    .source_x = token(TOKEN_RUDDER),
    .scale_x = 80,
    .source_y = NO_TOKEN,
    .scale_y = 0,
};

ELEMENT_HEADER* controls_elements = &controls_panel.header;

// Help areas only: the TRIM box and the middle scale share one help text.
const MOUSERECT controls_mouse_rects[] = {
    mouse_parent(WHOLE_GAUGE, 0),
    mouse_parent({0, 0, 44, 94}, 0xAB53),
    MOUSE_END_PARENT,
    mouse_parent({60, 0, 76, 16}, 0xAB5C),
    MOUSE_END_PARENT,
    mouse_parent({82, 16, 32, 62}, 0xAB53),
    MOUSE_END_PARENT,
    mouse_parent({60, 78, 76, 16}, 0xAB78),
    MOUSE_END_PARENT,
    MOUSE_END_PARENT,
    MOUSE_END,
};

}  // namespace

constinit GAUGEHDR control_surfaces_gauge = gauge_header({
    .name = "Control_Surfaces",
    .default_width = 100,
    .elements = &controls_elements,
    .mouse_rects = controls_mouse_rects,
});
