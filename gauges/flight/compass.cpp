// "Whiskey": a magnetic compass read through a window, its card seen edge-on
// as a strip of heading labels sliding behind a fixed lubber line.
#include "model/gauge_model.h"
#include "model/token_names.h"
#include "module/gauge_header.h"
#include "module/linkage.h"

namespace {

const FAILURE_RECORD compass_failures[] = {
    {.key = FAIL_COMPASS, .action = FAIL_ACTION_FREEZE},
    FAILURE_END,
};

extern ELEMENT_MOVING_IMAGE compass_card;

constinit ELEMENT_STATIC_IMAGE compass_body = {
    .header = {.kind = ELEMENT_TYPE_STATIC_IMAGE,
               .bitmap_id = BMP_COMPASS_BODY,
               .position = {0, 0},
               .gauge = &compass_gauge,
               .next = next_list<compass_card>,
               .image_flags = 0x1},
};

// Headings decrease to the right along the strip, so the strip runs on
// 360 − heading. Anything outside 0..360, not-a-number included, shows the
// left-hand "N".
double GAUGE_CALL compass_card_x_cb(ELEMENT_MOVING_IMAGE* card) {
  double x = 360 - module_var_number(card->source_x);
  if (x < 0 || x != x) return 0;
  if (x > 360) return 0;
  return x;
}

// The strip is as high as its window: its y range is 0 to 0.
double GAUGE_CALL compass_card_y_cb(ELEMENT_MOVING_IMAGE*) { return 1; }

constinit ELEMENT_MOVING_IMAGE compass_card = {
    .header = {.kind = ELEMENT_TYPE_MOVING_IMAGE,
               .bitmap_id = BMP_COMPASS_STRIP,
               .position = {22, 41},
               .gauge = &compass_gauge,
               .next = nullptr,
               .failures = compass_failures,
               .image_flags = 0x3},
    .source_x = token(TOKEN_HEADING),
    .min_x = 0,
    .max_x = 360,
    .source_y = NO_TOKEN,
    .min_y = 0,
    .max_y = 0,
    .callback_x = compass_card_x_cb,
    .callback_y = compass_card_y_cb,
};

ELEMENT_HEADER* compass_elements = &compass_body.header;

const MOUSERECT compass_mouse_rects[] = {
    mouse_parent(WHOLE_GAUGE, 0xAB77),
    MOUSE_END_PARENT,
    MOUSE_END,
};

}  // namespace

constinit GAUGEHDR compass_gauge = gauge_header({
    .name = "Whiskey",
    .default_width = 100,
    .elements = &compass_elements,
    .mouse_rects = compass_mouse_rects,
});
