// The bitmaps every gauge draws with: 8-bit palette bitmaps, language 0x0409,
// by numeric id. An element names the first id of what it shows; a sprite
// or moving image also shows through the next id (its mask), and an icon
// of n frames uses n consecutive ids.
#pragma once

#include <cstdint>
#include <iterator>

#include "platform/gauge_interface.h"

// The fixed underlying type matches BITMAP_ENTRY::id, so ids compare and count upward as plain
// 32-bit integers. Each value is written out, so the order of the lines is free, but renumbering
// must keep ids adjacent wherever an element reaches a neighbour by counting from its first id.
enum BITMAP_ID : int32_t {
  BMP_VSI_FACE = 256,
  BMP_VSI_NEEDLE = 257,
  BMP_ALTIMETER_FACE = 304,
  BMP_ALTIMETER_TEN_THOUSANDS = 305,
  BMP_ALTIMETER_THOUSANDS = 306,
  BMP_ALTIMETER_HUNDREDS = 307,
  BMP_ALTIMETER_BARO_DISK = 309,
  BMP_ALTIMETER_BARO_MASK = 310,
  BMP_TURN_FACE = 337,
  BMP_TURN_BALL = 338,
  BMP_TURN_FLAG_OFF = 339,
  BMP_TURN_FLAG_ON = 340,
  BMP_TURN_AIRPLANE = 341,
  BMP_VOR2_FACE = 352,
  BMP_VOR2_LUBBER = 353,
  BMP_VOR2_NEEDLE = 354,
  BMP_VOR2_TO = 356,
  BMP_VOR2_FROM = 357,
  BMP_VOR2_OFF = 358,
  BMP_VOR2_CARD = 360,
  BMP_VOR2_CARD_MASK = 361,
  BMP_ATTITUDE_FACE = 4096,
  // The mask has to stay at this id plus one: an element that shows a picture and mask from 4352
  // takes 4352 and 4353.
  BMP_ATTITUDE_CARD = 4352,
  BMP_ATTITUDE_CARD_MASK = 4353,
  BMP_ATTITUDE_RING = 4608,
  BMP_ATTITUDE_RING_MASK = 4609,
  BMP_CONTROLS_PANEL = 4864,
  BMP_CONTROLS_TRIM = 5120,
  BMP_CONTROLS_TOP = 5376,
  BMP_CONTROLS_MIDDLE = 5632,
  BMP_CONTROLS_BOTTOM = 5888,
  BMP_FUEL_FACE = 6144,
  BMP_FUEL_NEEDLE = 8192,
  // Four ids in a row, 8448 to 8451, so an icon of four frames starting here shows off, left, both
  // and right in that order. Swapping two values would swap the pictures without any error.
  BMP_FUEL_SELECTOR_OFF = 8448,
  BMP_FUEL_SELECTOR_LEFT = 8449,
  BMP_FUEL_SELECTOR_BOTH = 8450,
  BMP_FUEL_SELECTOR_RIGHT = 8451,
  BMP_OAT_PLATE = 8704,
  BMP_OAT_FAHRENHEIT = 8960,
  BMP_OAT_CELSIUS = 8961,
  BMP_COMPASS_BODY = 9216,
  BMP_COMPASS_STRIP = 9472,
  BMP_COMPASS_STRIP_MASK = 9473,
  BMP_MAP_FACE = 9728,
  // Its size in the table, 230 by 259, equals MAP_DESIGN_WIDTH by MAP_DESIGN_HEIGHT in
  // map/position.h; a change to one calls for the other, and for the map centre.
  BMP_MAP_SURFACE = 9729,
  BMP_VOR1_FACE = 9984,
  BMP_VOR1_NEEDLE = 9985,
  BMP_VOR1_TO = 9987,
  BMP_VOR1_FROM = 9988,
  BMP_VOR1_OFF = 9989,
  BMP_VOR1_GS_STRIPES = 9991,
  BMP_VOR1_GS_PLATE = 9992,
  BMP_VOR1_CARD = 9993,
  BMP_VOR1_CARD_MASK = 9994,
};

// The table fills this by position, so the order of the fields matters: exchanging width and
// height would still compile. The two names point at string literals, so an entry owns nothing and
// can be copied freely.
struct BITMAP_ENTRY {
  int32_t id;
  int32_t width;
  int32_t height;
  const char* gauge;  // the gauge name that shows it
  const char* role;   // file-name part: "altimeter-face"
};

// Rows are grouped by gauge and not sorted by id (9729 is followed by 304), so a lookup has to
// scan. A mask has its own size, which may differ from its picture's: the compass strip is 651
// wide, its mask 75.
inline constexpr BITMAP_ENTRY bitmap_catalogue[] = {
    {BMP_ATTITUDE_FACE, 300, 309, "Attitude", "attitude-face"},
    {BMP_ATTITUDE_CARD, 256, 256, "Attitude", "attitude-horizon-card"},
    {BMP_ATTITUDE_CARD_MASK, 163, 163, "Attitude", "attitude-horizon-card-mask"},
    {BMP_ATTITUDE_RING, 256, 256, "Attitude", "attitude-bank-ring"},
    {BMP_ATTITUDE_RING_MASK, 245, 206, "Attitude", "attitude-bank-ring-mask"},
    {BMP_CONTROLS_PANEL, 136, 94, "Control_Surfaces", "controls-panel"},
    {BMP_CONTROLS_TRIM, 6, 10, "Control_Surfaces", "controls-trim-pointer"},
    {BMP_CONTROLS_TOP, 10, 6, "Control_Surfaces", "controls-top-pointer"},
    {BMP_CONTROLS_MIDDLE, 6, 10, "Control_Surfaces", "controls-middle-pointer"},
    {BMP_CONTROLS_BOTTOM, 10, 6, "Control_Surfaces", "controls-bottom-pointer"},
    {BMP_FUEL_FACE, 302, 302, "Fuel", "fuel-face"},
    {BMP_FUEL_NEEDLE, 112, 25, "Fuel", "fuel-needle"},
    {BMP_FUEL_SELECTOR_OFF, 39, 44, "Fuel_Selector", "fuel-selector-off"},
    {BMP_FUEL_SELECTOR_LEFT, 39, 44, "Fuel_Selector", "fuel-selector-left"},
    {BMP_FUEL_SELECTOR_BOTH, 39, 44, "Fuel_Selector", "fuel-selector-both"},
    {BMP_FUEL_SELECTOR_RIGHT, 39, 44, "Fuel_Selector", "fuel-selector-right"},
    {BMP_OAT_PLATE, 152, 59, "Temperature", "oat-plate"},
    {BMP_OAT_FAHRENHEIT, 25, 25, "Temperature", "oat-fahrenheit"},
    {BMP_OAT_CELSIUS, 25, 25, "Temperature", "oat-celsius"},
    {BMP_COMPASS_BODY, 118, 124, "Whiskey", "compass-body"},
    {BMP_COMPASS_STRIP, 651, 30, "Whiskey", "compass-strip"},
    {BMP_COMPASS_STRIP_MASK, 75, 30, "Whiskey", "compass-strip-mask"},
    {BMP_MAP_FACE, 276, 312, "FlightMap", "map-face"},
    {BMP_MAP_SURFACE, 230, 259, "FlightMap", "map-surface"},
    {BMP_ALTIMETER_FACE, 307, 311, "Altimetro", "altimeter-face"},
    {BMP_ALTIMETER_BARO_DISK, 261, 262, "Altimetro", "altimeter-baro-disk"},
    {BMP_ALTIMETER_BARO_MASK, 36, 53, "Altimetro", "altimeter-baro-mask"},
    {BMP_ALTIMETER_TEN_THOUSANDS, 81, 33, "Altimetro", "altimeter-ten-thousands-pointer"},
    {BMP_ALTIMETER_THOUSANDS, 104, 27, "Altimetro", "altimeter-thousands-hand"},
    {BMP_ALTIMETER_HUNDREDS, 174, 17, "Altimetro", "altimeter-hundreds-hand"},
    {BMP_VSI_FACE, 302, 302, "VSI", "vsi-face"},
    {BMP_VSI_NEEDLE, 159, 16, "VSI", "vsi-needle"},
    {BMP_TURN_FACE, 302, 302, "turn", "turn-face"},
    {BMP_TURN_FLAG_OFF, 25, 31, "turn", "turn-flag-off"},
    {BMP_TURN_FLAG_ON, 25, 31, "turn", "turn-flag-on"},
    {BMP_TURN_BALL, 27, 37, "turn", "turn-ball"},
    {BMP_TURN_AIRPLANE, 196, 50, "turn", "turn-airplane"},
    {BMP_VOR1_FACE, 302, 302, "vor1", "vor1-face"},
    {BMP_VOR1_CARD, 256, 256, "vor1", "vor1-card"},
    {BMP_VOR1_CARD_MASK, 267, 263, "vor1", "vor1-card-mask"},
    {BMP_VOR1_TO, 31, 28, "vor1", "vor1-to"},
    {BMP_VOR1_FROM, 31, 28, "vor1", "vor1-from"},
    {BMP_VOR1_OFF, 31, 28, "vor1", "vor1-off"},
    {BMP_VOR1_GS_STRIPES, 30, 22, "vor1", "vor1-gs-stripes"},
    {BMP_VOR1_GS_PLATE, 30, 22, "vor1", "vor1-gs-plate"},
    {BMP_VOR1_NEEDLE, 154, 7, "vor1", "vor1-needle"},
    {BMP_VOR2_FACE, 302, 302, "vor2", "vor2-face"},
    {BMP_VOR2_CARD, 256, 256, "vor2", "vor2-card"},
    {BMP_VOR2_CARD_MASK, 265, 265, "vor2", "vor2-card-mask"},
    {BMP_VOR2_TO, 31, 28, "vor2", "vor2-to"},
    {BMP_VOR2_FROM, 31, 28, "vor2", "vor2-from"},
    {BMP_VOR2_OFF, 31, 28, "vor2", "vor2-off"},
    {BMP_VOR2_NEEDLE, 154, 7, "vor2", "vor2-needle"},
    {BMP_VOR2_LUBBER, 19, 19, "vor2", "vor2-lubber"},
};

// Stops the build when a row is added or dropped without updating the count. It sees only the
// number of rows, so a repeated id or an enumerator left without a row passes.
static_assert(std::size(bitmap_catalogue) == 54);

// Scans from the top and returns the first match, at most 54 comparisons. The pointer leads into
// the table itself, so it stays valid for the whole run and must not be freed.
constexpr const BITMAP_ENTRY* bitmap_catalogue_find(int32_t id) {
  for (const BITMAP_ENTRY& entry : bitmap_catalogue)
    if (entry.id == id) return &entry;
  // An id without a row, such as 308, ends here, so callers must test for null before reading a
  // size.
  return nullptr;
}

// The consecutive ids an element shows from its bitmap id on: one picture,
// a sprite's or moving image's picture and mask, an icon's frames; a string
// shows none.
constexpr uint32_t element_bitmap_count(const ELEMENT_HEADER& element) {
  // The count includes the first id: an element starting at id b uses b up to b + count - 1.
  switch (element.kind) {
    case ELEMENT_TYPE_STRING: return 0;
    case ELEMENT_TYPE_MOVING_IMAGE:
    case ELEMENT_TYPE_SPRITE: return 2;
    // The cast relies on the header being part of a whole ELEMENT_ICON, so kind must be right
    // before frames is read. A reinterpret_cast cannot be evaluated at compile time, so icons can
    // be counted only at run time, while the other kinds also work in constant expressions.
    case ELEMENT_TYPE_ICON: return reinterpret_cast<const ELEMENT_ICON&>(element).frames;
    // Any kind not named above counts as a single picture, so a new kind that uses several ids
    // needs its own case.
    default: return 1;
  }
}
