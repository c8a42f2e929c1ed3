// "Temperature": a digital outside air temperature display, a red
// three-character number and a °F or °C legend in a black window.
#include "model/gauge_model.h"
#include "model/token_names.h"
#include "module/gauge_header.h"
#include "module/linkage.h"
#include "platform/win32.h"

namespace {

// Without panel power the display goes dark; the plate stays.
const FAILURE_RECORD oat_failures[] = {
    {.key = FAIL_PANEL_POWER, .action = FAIL_ACTION_NO_DRAW},
    FAILURE_END,
};

extern ELEMENT_STRING oat_digits;
extern ELEMENT_ICON oat_unit;

constinit ELEMENT_STATIC_IMAGE oat_plate = {
    .header = {.kind = ELEMENT_TYPE_STATIC_IMAGE,
               .bitmap_id = BMP_OAT_PLATE,
               .position = {0, 0},
               .gauge = &oat_gauge,
               .next = next_list<oat_digits, oat_unit>,
               .image_flags = 0x1},
};

// Token 335 at 0 asks for Fahrenheit; anything else, not-a-number included,
// keeps Celsius. The number and the legend make the same test.
bool oat_fahrenheit(const MODULE_VAR& units) { return module_var_number(units) == 0; }

// The clamp keeps the text at exactly three characters, "-99" to "999";
// the number is truncated, not rounded.
double GAUGE_CALL oat_text_cb(ELEMENT_STRING* digits) {
  double t = module_var_number(digits->source[0]) * 256;
  if (oat_fahrenheit(digits->source[1])) t = t * 9 / 5 + 32;
  t = clamp_to_range(t, -99, 999);
  if (digits->text) wsprintfA(digits->text, "%3d", truncate_to_i32(t));
  return t;
}

constinit ELEMENT_STRING oat_digits = {
    .header = {.kind = ELEMENT_TYPE_STRING,
               .bitmap_id = -1,
               .position = {28, 9},
               .gauge = &oat_gauge,
               .next = nullptr,
               .failures = oat_failures,
               .image_flags = 0x7},
    .source = {token(TOKEN_OUTSIDE_AIR), token(TOKEN_TEMPERATURE_UNITS), NO_TOKEN},
    .box_width = 60,
    .box_height = 29,
    .foreground = 0x0000FF,
    .background = 0x000000,
    .highlight = 0x5C5C5C,
    .font_face = "Courier New",
    .font_weight = 400,
    .charset = 1,
    .draw_text_flags = 0x25,
    .characters = 3,
    .callback = oat_text_cb,
};

// Frames: 0 °F, 1 °C.
double GAUGE_CALL oat_unit_cb(ELEMENT_ICON* unit) { return oat_fahrenheit(unit->source) ? 0 : 1; }

constinit ELEMENT_ICON oat_unit = {
    .header = {.kind = ELEMENT_TYPE_ICON,
               .bitmap_id = BMP_OAT_FAHRENHEIT,
               .position = {99, 9},
               .gauge = &oat_gauge,
               .next = nullptr,
               .failures = oat_failures,
               .image_flags = 0x0},
    .source = token(TOKEN_TEMPERATURE_UNITS),
    .switch_type = 0,
    .scale = 0,
    .offset = 0,
    .frames = 2,
    .callback = oat_unit_cb,
};

ELEMENT_HEADER* oat_elements = &oat_plate.header;

const MOUSERECT oat_mouse_rects[] = {
    mouse_parent(WHOLE_GAUGE, 0xAA1A),
    MOUSE_END_PARENT,
    MOUSE_END,
};

}  // namespace

constinit GAUGEHDR oat_gauge = gauge_header({
    .name = "Temperature",
    .default_width = 100,
    .elements = &oat_elements,
    .mouse_rects = oat_mouse_rects,
});
