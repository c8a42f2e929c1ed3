// "Fuel_Selector": a four-position tank selector, OFF at the bottom, L at
// the left, B at the top, R at the right. A click turns the handle one step
// clockwise.
#include "model/event_ids.h"
#include "model/gauge_model.h"
#include "model/token_names.h"
#include "module/gauge_header.h"
#include "module/linkage.h"
#include "module/panels.h"

namespace {

// Selector positions as the host numbers them.
enum FUEL_POSITION : int32_t { FUEL_OFF = 0, FUEL_BOTH = 1, FUEL_LEFT = 2, FUEL_RIGHT = 3 };

// Frames of the handle picture.
enum FUEL_FRAME { FRAME_OFF = 0, FRAME_LEFT = 1, FRAME_BOTH = 2, FRAME_RIGHT = 3 };

// The mouse function's own record, refreshed at every click, so a click
// decides from the host's current position rather than the last frame shown.
constinit MODULE_VAR fuel_selector_var = token(TOKEN_FUEL_SELECTOR);

extern ELEMENT_ICON fuel_selector_handle;

// The background is the icon's first frame, at the same place.
constinit ELEMENT_STATIC_IMAGE fuel_selector_face = {
    .header = {.kind = ELEMENT_TYPE_STATIC_IMAGE,
               .bitmap_id = BMP_FUEL_SELECTOR_OFF,
               .position = {0, 0},
               .gauge = &fuel_selector_gauge,
               .next = next_list<fuel_selector_handle>,
               .image_flags = 0x11},
};

// An unlisted position shows the handle at B.
double GAUGE_CALL fuel_selector_icon_cb(ELEMENT_ICON* handle) {
  switch (module_var_integer(handle->source)) {
    case FUEL_OFF: return FRAME_OFF;
    case FUEL_BOTH: return FRAME_BOTH;
    case FUEL_LEFT: return FRAME_LEFT;
    case FUEL_RIGHT: return FRAME_RIGHT;
    default: return FRAME_BOTH;
  }
}

constinit ELEMENT_ICON fuel_selector_handle = {
    .header = {.kind = ELEMENT_TYPE_ICON,
               .bitmap_id = BMP_FUEL_SELECTOR_OFF,
               .position = {0, 0},
               .gauge = &fuel_selector_gauge,
               .next = nullptr,
               .image_flags = 0x3},
    .source = token(TOKEN_FUEL_SELECTOR),
    .switch_type = 3,
    .scale = 0,
    .offset = 0,
    .frames = 4,
    .callback = fuel_selector_icon_cb,
};

ELEMENT_HEADER* fuel_selector_elements = &fuel_selector_face.header;

// OFF → L → B → R → OFF, clockwise round the dial; from an unlisted
// position the click selects both.
int32_t GAUGE_CALL fuel_selector_step_mouse(MOUSE_CLICK*, uint32_t) {
  lookup_var(&fuel_selector_var);
  int32_t next;
  switch (module_var_integer(fuel_selector_var)) {
    case FUEL_OFF: next = FUEL_LEFT; break;
    case FUEL_LEFT: next = FUEL_BOTH; break;
    case FUEL_BOTH: next = FUEL_RIGHT; break;
    case FUEL_RIGHT: next = FUEL_OFF; break;
    default: next = FUEL_BOTH; break;
  }
  // The host sets the selector to position k on EVENT_FUEL_SELECTOR_OFF + k.
  trigger_key_event(EVENT_FUEL_SELECTOR_OFF + next, 0);
  return 1;
}

// The click area reaches 4 px below the pictures. One click, one step.
const MOUSERECT fuel_selector_mouse_rects[] = {
    mouse_parent(WHOLE_GAUGE, 0xAB2D),
    mouse_child_function({0, 0, 39, 48}, CURSOR_HAND, MOUSE_LEFTSINGLE, fuel_selector_step_mouse),
    MOUSE_END_PARENT,
    MOUSE_END,
};

}  // namespace

constinit GAUGEHDR fuel_selector_gauge = gauge_header({
    .name = "Fuel_Selector",
    .default_width = 50,
    .elements = &fuel_selector_elements,
    .mouse_rects = fuel_selector_mouse_rects,
});
