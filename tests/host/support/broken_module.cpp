// A gauge module with one fault of each kind that lint looks for, each in
// a gauge of its own named for it. Faces are 16 x 16; bitmap 99, the mask
// 103 and icon frame 105 are missing; bitmap 106 is shown by no element.
#include <cstdint>

#include "platform/gauge_interface.h"
#include "tests/host/support/module_resource_section.h"

// Keeps a symbol visible to a loader that looks it up by name, even when the module is built with
// hidden visibility.
#define BROKEN_EXPORT __attribute__((visibility("default")))

namespace {

using FACE = TEST_BITMAP<16, 16>;
using BAR = TEST_BITMAP<8, 4>;
using TEXTURE = TEST_BITMAP<8, 8>;
using FRAME = TEST_BITMAP<4, 4>;

#pragma pack(push, 2)
// Bitmap resources laid end to end, each header directly before its own bitmap. The packing caps
// member alignment at 2 bytes, so a member is not pushed on to a 4-byte boundary. The numbers
// passed to the headers are the ids that the elements below refer to, so the gaps at 103 and 105
// matter as much as the entries.
struct BROKEN_RESOURCES {
  RES_ENTRY_HEADER start = RES_FILE_START;
  RES_ENTRY_HEADER face_header = res_bitmap_header<FACE>(100);
  FACE face;
  RES_ENTRY_HEADER bar_header = res_bitmap_header<BAR>(101);
  BAR bar;
  RES_ENTRY_HEADER texture_header = res_bitmap_header<TEXTURE>(102);
  TEXTURE texture;
  RES_ENTRY_HEADER frame_header = res_bitmap_header<FRAME>(104);
  FRAME frame;
  RES_ENTRY_HEADER unused_header = res_bitmap_header<FRAME>(106);
  FRAME unused;
};
#pragma pack(pop)

// The empty braces leave the headers to their default member initialisers above, which give them
// their ids.
TEST_RESOURCE_SECTION const BROKEN_RESOURCES broken_resources = {};

// The middle of the 16 x 16 face. The angle of a calibration point is taken around it: {8, 2} is
// straight up and {14, 8} a quarter turn to the right.
constexpr PIXPOINT PIVOT = {8, 8};
constexpr MOUSERECT END_OF_LIST = {.type = MOUSE_RECT_EOL, .cursor = CURSOR_NONE};
constexpr MOUSERECT PARENT_END = {.type = MOUSE_RECT_END_PARENT, .cursor = CURSOR_NONE};
constexpr MOUSERECT WHOLE_GAUGE = {.type = MOUSE_RECT_PARENT, .cursor = CURSOR_NONE, .help_id = 0x100};
// One parent opened and one closed, then the end of the list. Gauges whose fault lies in their
// elements use it, so that their mouse areas add no second fault.
constexpr MOUSERECT BALANCED[] = {WHOLE_GAUGE, PARENT_END, END_OF_LIST};

}  // namespace

// Declared ahead because the references run in a circle: elements point back to their gauge, and
// the gauge, defined at the end, leads to its elements. They stand outside the unnamed namespace
// so that these names and the later definitions are the same objects.
extern GAUGEHDR backwards_gauge, overturned_gauge, outside_gauge, unclosed_gauge, unopened_gauge,
    stray_gauge, missing_gauge;

namespace {

// Values 0, 50, 40: the needle would swing back.
constexpr NONLINEARITY backwards_calibration[] = {
    {.point = {8, 2}, .value = 0}, {.point = {14, 8}, .value = 50}, {.point = {8, 14}, .value = 40}};
// Each step about 100 degrees on: 0, 100, 200, 300 and 40, four hundred in all.
constexpr NONLINEARITY overturned_calibration[] = {
    {.point = {8, 2}, .value = 0},    {.point = {14, 9}, .value = 1},  {.point = {6, 14}, .value = 2},
    {.point = {3, 5}, .value = 3},    {.point = {12, 3}, .value = 4}};
// The second point lies right of the face.
constexpr NONLINEARITY outside_calibration[] = {{.point = {8, 2}, .value = 0}, {.point = {30, 8}, .value = 1}};
// A sound scale, a quarter turn for values 0 to 1, so the needle that uses it is at fault for its
// bitmap alone.
constexpr NONLINEARITY quarter_calibration[] = {{.point = {8, 2}, .value = 0}, {.point = {14, 8}, .value = 1}};

// The points go steadily clockwise, up, right, down, so the fault is in the values alone. The
// point count is given by hand, as a pointer carries no length; it must match the array, or a
// reader runs past its end.
ELEMENT_NEEDLE backwards_needle = {
    .header = {.kind = ELEMENT_TYPE_NEEDLE, .bitmap_id = 101, .position = PIVOT, .gauge = &backwards_gauge},
    .calibration = backwards_calibration, .calibration_points = 3};
// Here the values rise steadily and the sweep is at fault: the last step, from about 300 degrees
// to 40, passes the top again.
ELEMENT_NEEDLE overturned_needle = {
    .header = {.kind = ELEMENT_TYPE_NEEDLE, .bitmap_id = 101, .position = PIVOT, .gauge = &overturned_gauge},
    .calibration = overturned_calibration, .calibration_points = 5};
// Only x is out of range, 30 on a face 16 wide; y is 8.
ELEMENT_NEEDLE outside_needle = {
    .header = {.kind = ELEMENT_TYPE_NEEDLE, .bitmap_id = 101, .position = PIVOT, .gauge = &outside_gauge},
    .calibration = outside_calibration, .calibration_points = 2};

// A needle whose bitmap is not there, a sprite without its mask, an icon
// without its second frame.
ELEMENT_NEEDLE missing_needle = {
    .header = {.kind = ELEMENT_TYPE_NEEDLE, .bitmap_id = 99, .position = PIVOT, .gauge = &missing_gauge},
    .calibration = quarter_calibration, .calibration_points = 2};
// Bitmap 102 exists. What is missing is its mask, expected under the next id, 103.
ELEMENT_SPRITE missing_sprite = {
    .header = {.kind = ELEMENT_TYPE_SPRITE, .bitmap_id = 102, .gauge = &missing_gauge},
    .texture_scale_x = 1, .texture_scale_y = 1};
// The first frame, 104, is there. Asking for two frames calls for 105 as well, so with a count of
// 1 this icon would have no fault.
ELEMENT_ICON missing_icon = {.header = {.kind = ELEMENT_TYPE_ICON, .bitmap_id = 104, .gauge = &missing_gauge},
                             .frames = 2};

// Lists of child elements end with a null pointer; without it a walk over the list would run on
// into other memory.
ELEMENT_HEADER* backwards_next[] = {&backwards_needle.header, nullptr};
ELEMENT_HEADER* overturned_next[] = {&overturned_needle.header, nullptr};
ELEMENT_HEADER* outside_next[] = {&outside_needle.header, nullptr};
// Three faulty elements under one gauge, so a check that stopped at the first would miss the
// sprite and the icon.
ELEMENT_HEADER* missing_next[] = {&missing_needle.header, &missing_sprite.header, &missing_icon.header, nullptr};

// Builds the background, bitmap 100, that each gauge here starts from, with `next` as its children
// or null for none. It stores addresses and reads nothing through them, so it does not matter
// which of the objects are initialised first.
ELEMENT_STATIC_IMAGE face_of(GAUGEHDR* gauge, ELEMENT_HEADER* const* next) {
  return {.header = {.kind = ELEMENT_TYPE_STATIC_IMAGE, .bitmap_id = 100, .gauge = gauge, .next = next}};
}

ELEMENT_STATIC_IMAGE backwards_face = face_of(&backwards_gauge, backwards_next);
ELEMENT_STATIC_IMAGE overturned_face = face_of(&overturned_gauge, overturned_next);
ELEMENT_STATIC_IMAGE outside_face = face_of(&outside_gauge, outside_next);
// This face and the next two have no children, because the faults of their gauges lie in the mouse
// areas.
ELEMENT_STATIC_IMAGE unclosed_face = face_of(&unclosed_gauge, nullptr);
ELEMENT_STATIC_IMAGE unopened_face = face_of(&unopened_gauge, nullptr);
ELEMENT_STATIC_IMAGE stray_face = face_of(&stray_gauge, nullptr);
ELEMENT_STATIC_IMAGE missing_face = face_of(&missing_gauge, missing_next);

// A gauge header takes the address of a pointer to its first element, so each face needs a named
// pointer that lasts as long as the module. These are single pointers, not lists ended by null.
ELEMENT_HEADER* backwards_root = &backwards_face.header;
ELEMENT_HEADER* overturned_root = &overturned_face.header;
ELEMENT_HEADER* outside_root = &outside_face.header;
ELEMENT_HEADER* unclosed_root = &unclosed_face.header;
ELEMENT_HEADER* unopened_root = &unopened_face.header;
ELEMENT_HEADER* stray_root = &stray_face.header;
ELEMENT_HEADER* missing_root = &missing_face.header;

// A sound child area, covering pixels 2 to 5 both ways, well inside the gauge. In the list below,
// the missing parent end is therefore the one fault.
constexpr MOUSERECT CLICK_HERE = {.type = MOUSE_RECT_CHILD, .x = 2, .y = 2, .width = 4, .height = 4,
                                  .cursor = CURSOR_HAND, .mouse_flags = MOUSE_LEFTSINGLE, .event_id = 0x10000};
// The whole gauge's parent never closes.
constexpr MOUSERECT unclosed_areas[] = {WHOLE_GAUGE, CLICK_HERE, END_OF_LIST};
// One parent end too many.
constexpr MOUSERECT unopened_areas[] = {WHOLE_GAUGE, PARENT_END, PARENT_END, END_OF_LIST};
// A child far off the 16 x 16 gauge; a parent whose child pokes out of it.
constexpr MOUSERECT stray_areas[] = {
    WHOLE_GAUGE,
    {.type = MOUSE_RECT_CHILD, .x = 40, .y = 40, .width = 4, .height = 4, .cursor = CURSOR_HAND,
     .mouse_flags = MOUSE_LEFTSINGLE, .event_id = 0x10000},
    {.type = MOUSE_RECT_PARENT, .x = 2, .y = 2, .width = 8, .height = 8, .cursor = CURSOR_NONE, .help_id = 0x101},
    {.type = MOUSE_RECT_CHILD, .x = 4, .y = 4, .width = 8, .height = 8, .cursor = CURSOR_UPARROW,
     .mouse_flags = MOUSE_LEFTSINGLE, .event_id = 0x10001},
    PARENT_END,
    PARENT_END,
    END_OF_LIST};

}  // namespace

// The lint cases proper: each header joins one root element to one list of mouse areas, with the
// fault in one of the two.
GAUGEHDR backwards_gauge = {.version = 800, .name = "Backwards", .elements = &backwards_root, .mouse_rects = BALANCED};
GAUGEHDR overturned_gauge = {.version = 800, .name = "Overturned", .elements = &overturned_root, .mouse_rects = BALANCED};
GAUGEHDR outside_gauge = {.version = 800, .name = "Outside", .elements = &outside_root, .mouse_rects = BALANCED};
GAUGEHDR unclosed_gauge = {.version = 800, .name = "Unclosed", .elements = &unclosed_root, .mouse_rects = unclosed_areas};
GAUGEHDR unopened_gauge = {.version = 800, .name = "Unopened", .elements = &unopened_root, .mouse_rects = unopened_areas};
// Its parents are closed properly; the faults are in the rectangles. The first child starts at 40
// on a gauge 16 wide. The second, 8 wide from 4, ends at 12, past its parent's edge at 2 + 8 = 10.
GAUGEHDR stray_gauge = {.version = 800, .name = "Stray", .elements = &stray_root, .mouse_rects = stray_areas};
GAUGEHDR missing_gauge = {.version = 800, .name = "Missing", .elements = &missing_root, .mouse_rects = BALANCED};

extern "C" {
// C linkage keeps the two exported names unmangled, so they can be found as spelled. The entry
// with id 0 closes the import table.
BROKEN_EXPORT IMPORT_TABLE ImportTable = {.service = {.id = IMPORT_PANELS_ID, .panels = nullptr},
                                          .end = {.id = 0, .pointer = nullptr}};
// The 7 counts the gauges without the closing null, so the list holds eight pointers. A gauge
// added to the list needs the number raised with it.
BROKEN_EXPORT GAUGESLINKAGE_OF<7> Linkage = {
    .module_id = 2,
    .version = 0x900,
    .gauges = {&backwards_gauge, &overturned_gauge, &outside_gauge, &unclosed_gauge, &unopened_gauge,
               &stray_gauge, &missing_gauge, nullptr},
};
}
