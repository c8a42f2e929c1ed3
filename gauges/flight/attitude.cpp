// "Attitude": an attitude indicator. A horizon card moves with pitch and
// turns with bank behind the fixed aircraft symbol; a bank scale ring turns
// with it. The first gauge of the table: its face is the element list every
// gauge routine hands to the host.
#include "model/gauge_model.h"
#include "model/token_names.h"
#include "module/gauge_header.h"
#include "module/linkage.h"

namespace {

// Named so the host knows the instrument, with no visible reaction.
const FAILURE_RECORD attitude_failures[] = {
    {.key = FAIL_ATTITUDE, .action = FAIL_ACTION_NONE},
    FAILURE_END,
};

extern ELEMENT_SPRITE attitude_card;
extern ELEMENT_SPRITE attitude_ring;

constinit ELEMENT_STATIC_IMAGE attitude_face = {
    .header = {.kind = ELEMENT_TYPE_STATIC_IMAGE,
               .bitmap_id = BMP_ATTITUDE_FACE,
               .position = {0, 0},
               .gauge = &attitude_gauge,
               .next = next_list<attitude_card>,
               .failures = attitude_failures,
               .image_flags = 0x1},
};

// At y scale 2 the card travels at most 86 card pixels either way; its sky
// and ground halves are 128 high.
double GAUGE_CALL attitude_pitch_cb(ELEMENT_SPRITE* card) {
  return clamp_to_range(module_var_number(card->source_y), -43, 43);
}

// Card and ring share the aircraft symbol's centre dot as their centre and
// turn together: bank to the left turns them clockwise on screen.
constinit ELEMENT_SPRITE attitude_card = {
    .header = {.kind = ELEMENT_TYPE_SPRITE,
               .bitmap_id = BMP_ATTITUDE_CARD,
               .position = {55, 53},
               .offset = {137, 134},
               .gauge = &attitude_gauge,
               .next = next_list<attitude_ring>,
               .failures = attitude_failures,
               .image_flags = 0x81},
    .source_x = NO_TOKEN,
    .scale_x = 0,
    .source_y = token(TOKEN_PITCH),
    .scale_y = 2,
    .source_rotation = token(TOKEN_BANK),
    .scale_rotation = -1,
    .texture_scale_x = 0.55f,
    .texture_scale_y = 0.55f,
    .callback_x = nullptr,
    .callback_y = attitude_pitch_cb,
    .callback_rotation = nullptr,
};

constinit ELEMENT_SPRITE attitude_ring = {
    .header = {.kind = ELEMENT_TYPE_SPRITE,
               .bitmap_id = BMP_ATTITUDE_RING,
               .position = {16, 13},
               .offset = {137, 134},
               .gauge = &attitude_gauge,
               .next = nullptr,
               .failures = attitude_failures,
               .image_flags = 0x81},
    .source_x = NO_TOKEN,
    .scale_x = 0,
    .source_y = NO_TOKEN,
    .scale_y = 0,
    .source_rotation = token(TOKEN_BANK),
    .scale_rotation = -1,
    .texture_scale_x = 1.05f,
    .texture_scale_y = 1.05f,
};

ELEMENT_HEADER* attitude_elements = &attitude_face.header;

const MOUSERECT attitude_mouse_rects[] = {
    mouse_parent(WHOLE_GAUGE, 0xAB0D),
    MOUSE_END_PARENT,
    MOUSE_END,
};

}  // namespace

constinit GAUGEHDR attitude_gauge = gauge_header({
    .name = "Attitude",
    .default_width = 100,
    .elements = &attitude_elements,
    .mouse_rects = attitude_mouse_rects,
});
