// The records and operations of the simulator's 2D panel gauge interface, as
// a gauge module and its host share them.
//
// Every shared record is packed to 4 bytes in both builds: each field starts
// at the next 4-byte boundary, also an 8-byte pointer, double or integer.
// Pointer fields are 4 bytes wide on 32-bit hosts and 8 bytes on 64-bit
// hosts; every other field has one width. The listed fields come first, in
// the host's order; fields the host keeps for its own work follow them. The
// static_asserts at the end pin every layout for both pointer widths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// 32-bit hosts call every routine of a module, and offer every operation of
// theirs, with the Windows API convention; 64-bit code has one convention.
#if defined(__i386__) || defined(_M_IX86)
#define GAUGE_CALL __attribute__((stdcall))
#else
#define GAUGE_CALL
#endif

// Declared the way <windows.h> declares it, so both headers can meet.
struct HDC__;
typedef HDC__* HDC;

#pragma pack(push, 4)

struct GAUGEHDR;
struct ELEMENT_HEADER;

struct PIXPOINT {
  int32_t x;
  int32_t y;
};

// ---------------------------------------------------------------------------
// Token variables

// The value field: a double, or for an enumerated variable an integer in its
// low bytes. Read it through the accessors below, never through the union.
union MODULE_VAR_VALUE {
  double number;
  int32_t integer;
  uint8_t bytes[8];
};

enum MODULE_VAR_TYPE : uint32_t {
  MODULE_VAR_NUMBER = 0,  // value holds a double
  MODULE_VAR_ENUM = 1,    // value holds a 32-bit integer in its low half
};

struct MODULE_VAR {
  uint32_t token;  // 0: no variable
  void* variable;  // host: the variable's data (initialize_var_by_name)
  uint32_t type;   // host: MODULE_VAR_TYPE
  MODULE_VAR_VALUE value;
  MODULE_VAR_VALUE previous;
};

inline double module_var_number(const MODULE_VAR& var) {
  double v;
  std::memcpy(&v, var.value.bytes, sizeof v);
  return v;
}

inline int32_t module_var_integer(const MODULE_VAR& var) {
  int32_t v;
  std::memcpy(&v, var.value.bytes, sizeof v);
  return v;
}

inline uint16_t module_var_enum16(const MODULE_VAR& var) {
  return static_cast<uint16_t>(module_var_integer(var));
}

// ---------------------------------------------------------------------------
// Calibration, failures

struct NONLINEARITY {
  PIXPOINT point;  // the dial mark's background pixel for this value
  double value;
  double degrees;  // 0: the host aims the needle from its pivot at the point
};

enum FAILURE_ACTION : uint32_t {
  FAIL_ACTION_NONE = 0,
  FAIL_ACTION_FREEZE = 1,
  FAIL_ACTION_ZERO = 2,
  FAIL_ACTION_NO_DRAW = 3,
};

// The host's failing systems.
enum FAILURE_KEY : uint32_t {
  FAIL_PITOT_STATIC = 3,
  FAIL_ALTIMETER = 7,
  FAIL_ATTITUDE = 8,
  FAIL_FUEL_INDICATORS = 10,
  FAIL_COMPASS = 12,
  FAIL_NAV1 = 14,
  FAIL_NAV2 = 15,
  FAIL_TURN_COORDINATOR = 18,
  FAIL_VSI = 19,
  FAIL_PANEL_POWER = 20,
  FAIL_AVIONICS_POWER = 21,
};

struct FAILURE_RECORD {
  uint32_t key;  // 0 ends the list
  uint32_t action;
  void* reserved;
};

// ---------------------------------------------------------------------------
// Elements

enum ELEMENT_KIND : uint32_t {
  ELEMENT_TYPE_STATIC_IMAGE = 0,
  ELEMENT_TYPE_NEEDLE = 1,
  ELEMENT_TYPE_STRING = 2,
  ELEMENT_TYPE_SLIDER = 3,
  ELEMENT_TYPE_ICON = 4,
  ELEMENT_TYPE_MOVING_IMAGE = 5,
  ELEMENT_TYPE_SPRITE = 6,
};

// Image flags a module or host acts on; the others pass through unchanged.
constexpr uint32_t IMAGE_TRANSPARENT = 0x1;      // pure black is see-through
constexpr uint32_t IMAGE_ERASE = 0x2;            // erase before redrawing
constexpr uint32_t IMAGE_BRIGHT = 0x4;           // unaffected by panel lighting
constexpr uint32_t IMAGE_CREATE_DC = 0x20;       // element gets a GDI surface
constexpr uint32_t IMAGE_HOST_STATE = 0x80000000;  // host's own state bit

struct ELEMENT_HEADER {
  uint32_t kind;  // ELEMENT_KIND
  int32_t bitmap_id;
  PIXPOINT position;
  PIXPOINT previous_position;
  PIXPOINT offset;  // needle: pivot in the bitmap; sprite: texture centre
  GAUGEHDR* gauge;
  ELEMENT_HEADER* previous;
  ELEMENT_HEADER* const* next;  // NULL, or element pointers ending in NULL
  const FAILURE_RECORD* failures;
  uint32_t image_flags;
  uint32_t special_flags;
  uint32_t reserved;
};

// The host's record of an element's current picture.
struct IMAGE {
  uint32_t format;
  uint32_t width;
  uint32_t height;
  uint32_t pitch;
  void* pixels;
};

struct ELEMENT_STATIC_IMAGE;
struct ELEMENT_NEEDLE;
struct ELEMENT_STRING;
struct ELEMENT_SLIDER;
struct ELEMENT_ICON;
struct ELEMENT_MOVING_IMAGE;
struct ELEMENT_SPRITE;

typedef double(GAUGE_CALL* NEEDLE_CALLBACK)(ELEMENT_NEEDLE*);
typedef double(GAUGE_CALL* STRING_CALLBACK)(ELEMENT_STRING*);
typedef double(GAUGE_CALL* SLIDER_CALLBACK)(ELEMENT_SLIDER*);
typedef double(GAUGE_CALL* ICON_CALLBACK)(ELEMENT_ICON*);
typedef double(GAUGE_CALL* MOVING_CALLBACK)(ELEMENT_MOVING_IMAGE*);
typedef double(GAUGE_CALL* SPRITE_CALLBACK)(ELEMENT_SPRITE*);

struct ELEMENT_STATIC_IMAGE {
  ELEMENT_HEADER header;
  // host working fields
  IMAGE* image;  // current picture
  HDC hdc;       // with image flag 0x20: the surface's device context
  void* host[2];
};

struct ELEMENT_NEEDLE {
  ELEMENT_HEADER header;
  MODULE_VAR source;
  const NONLINEARITY* calibration;
  uint32_t calibration_points;
  int32_t max_degrees_per_tick;  // 0: no limit
  NEEDLE_CALLBACK callback;
  // host working fields
  double angle;  // shown angle, degrees clockwise from straight up
  void* host[2];
};

struct ELEMENT_STRING {
  ELEMENT_HEADER header;
  MODULE_VAR source[3];
  int32_t box_width;
  int32_t box_height;
  uint32_t foreground;  // COLORREF 0x00BBGGRR
  uint32_t background;
  uint32_t highlight;
  char font_face[32];
  uint32_t font_weight;
  uint32_t charset;
  uint32_t draw_text_flags;
  uint32_t characters;
  STRING_CALLBACK callback;
  // host working fields
  char* text;  // buffer of at least characters + 1 bytes, filled by callback
  void* host[2];
};

struct ELEMENT_SLIDER {
  ELEMENT_HEADER header;
  MODULE_VAR source_x;
  double scale_x;
  MODULE_VAR source_y;
  double scale_y;
  SLIDER_CALLBACK callback_x;
  SLIDER_CALLBACK callback_y;
  // host working fields
  void* host[2];
};

struct ELEMENT_ICON {
  ELEMENT_HEADER header;
  MODULE_VAR source;
  uint32_t switch_type;
  double scale;
  int32_t offset;
  uint32_t frames;
  ICON_CALLBACK callback;
  // host working fields
  void* host[2];
};

struct ELEMENT_MOVING_IMAGE {
  ELEMENT_HEADER header;
  MODULE_VAR source_x;
  double min_x;
  double max_x;
  MODULE_VAR source_y;
  double min_y;
  double max_y;
  MOVING_CALLBACK callback_x;
  MOVING_CALLBACK callback_y;
  // host working fields
  void* host[2];
};

struct ELEMENT_SPRITE {
  ELEMENT_HEADER header;
  MODULE_VAR source_x;
  double scale_x;
  MODULE_VAR source_y;
  double scale_y;
  MODULE_VAR source_rotation;
  double scale_rotation;
  float texture_scale_x;  // texture pixels per background pixel
  float texture_scale_y;
  SPRITE_CALLBACK callback_x;
  SPRITE_CALLBACK callback_y;
  SPRITE_CALLBACK callback_rotation;
  // host working fields
  void* host[2];
};

// ---------------------------------------------------------------------------
// Mouse areas and tooltips

enum MOUSE_RECT_TYPE : int32_t {
  MOUSE_RECT_EOL = 0,
  MOUSE_RECT_PARENT = 1,
  MOUSE_RECT_CHILD = 2,
  MOUSE_RECT_END_PARENT = 3,
  MOUSE_RECT_USER = 4,  // a tooltip with arguments
};

enum MOUSE_CURSOR : int32_t {
  CURSOR_NONE = -1,
  CURSOR_UPARROW = 1,
  CURSOR_DOWNARROW = 2,
  CURSOR_HAND = 5,
};

constexpr uint32_t MOUSE_LEFTSINGLE = 0x20000000;
constexpr uint32_t MOUSE_REPEAT = 0x00200000;

// The click record a mouse function receives: screen pixels from the
// top-left corner of the child's box.
struct MOUSE_CLICK {
  int32_t x;
  int32_t y;
  GAUGEHDR* gauge;
};

typedef int32_t(GAUGE_CALL* MOUSE_FUNCTION)(MOUSE_CLICK* click, uint32_t flags);

// A tooltip entry keeps its format text where a child keeps its function.
union MOUSE_ACTION {
  MOUSE_FUNCTION function;
  const char* tooltip_text;
};

struct MOUSERECT {
  int32_t type;  // MOUSE_RECT_TYPE
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
  int32_t cursor;  // MOUSE_CURSOR
  uint32_t help_id;
  uint32_t mouse_flags;
  uint32_t event_id;  // a tooltip's number of arguments
  MOUSE_ACTION action;
  const void* api_data;  // a tooltip's TOOLTIP_ARG array
};

// The host passes every tooltip callback a number, an id and three
// pointer-sized values of its own.
typedef double(GAUGE_CALL* TOOLTIP_NUMBER_CALLBACK)(double, int32_t, void*, void*, void*);
typedef const char*(GAUGE_CALL* TOOLTIP_TEXT_CALLBACK)(double, int32_t, void*, void*, void*);

struct TOOLTIP_ARG {
  MODULE_VAR source;
  TOOLTIP_NUMBER_CALLBACK number;
  TOOLTIP_TEXT_CALLBACK text;
};

// ---------------------------------------------------------------------------
// Gauge header, linkage, import table

constexpr uint32_t SERVICE_PRE_DRAW = 10;

typedef void(GAUGE_CALL* GAUGE_ROUTINE)(void);
typedef void(GAUGE_CALL* GAUGE_INSTALL_ROUTINE)(void* handle);
typedef void(GAUGE_CALL* GAUGE_GENERATE_ROUTINE)(uint32_t phase);
typedef void(GAUGE_CALL* GAUGE_CALLBACK)(GAUGEHDR* gauge, int32_t service_id, uint32_t extra);
typedef void(GAUGE_CALL* MODULE_ROUTINE)(void);

struct GAUGEHDR {
  uint32_t version;  // 800
  const char* name;
  ELEMENT_HEADER** elements;  // a single cell holding the root element
  GAUGE_ROUTINE query;
  GAUGE_INSTALL_ROUTINE install;
  GAUGE_ROUTINE initialize;
  GAUGE_ROUTINE update;
  GAUGE_GENERATE_ROUTINE generate;
  GAUGE_ROUTINE draw;
  GAUGE_ROUTINE kill;
  void* reserved1;
  uint32_t default_width;  // millimetres
  uint32_t default_height;
  float x_adjust;  // host: screen pixels per background pixel
  float y_adjust;
  void* reserved2;
  void* reserved3;
  PIXPOINT position;
  void* reserved4;
  const MOUSERECT* mouse_rects;
  GAUGE_CALLBACK callback;
  uint32_t user_data;
  // host working fields
  void* host[2];
};

constexpr uint32_t GAUGE_HEADER_VERSION = 800;

// The linkage record: six fixed fields, then the gauge table, as many
// header pointers as the module has gauges and a NULL after them. A module
// declares the record for its own count.
template <int GAUGES>
struct GAUGESLINKAGE_OF {
  uint32_t module_id;
  MODULE_ROUTINE module_init;
  MODULE_ROUTINE module_deinit;
  uint32_t flags;
  uint32_t priority;
  uint32_t version;
  GAUGEHDR* gauges[GAUGES + 1];  // ends with NULL
};

// A host cannot know a module's count before it reads the table: it reads
// every module's record as this one, the longest table it walks, and stops
// at the first NULL; a table with no NULL among these entries is broken.
constexpr int GAUGE_TABLE_MAX = 256;
using GAUGESLINKAGE = GAUGESLINKAGE_OF<GAUGE_TABLE_MAX - 1>;

// ---------------------------------------------------------------------------
// The host's service table. Slot n is the n-th operation pointer after the
// 16-byte leading header.

typedef void(GAUGE_CALL* ELEMENT_LIST_ROUTINE)(ELEMENT_HEADER* root);
typedef void(GAUGE_CALL* ELEMENT_LIST_INSTALL)(ELEMENT_HEADER* root, void* handle);
typedef void(GAUGE_CALL* ELEMENT_LIST_GENERATE)(ELEMENT_HEADER* root, uint32_t phase);
typedef int32_t(GAUGE_CALL* PANEL_WINDOW_TOGGLE)(uint32_t window_id);
typedef void(GAUGE_CALL* TRIGGER_KEY_EVENT)(uint32_t event_id, uint32_t value);
typedef void(GAUGE_CALL* INITIALIZE_VAR_BY_NAME)(MODULE_VAR* var, const char* name);
typedef void(GAUGE_CALL* LOOKUP_VAR)(MODULE_VAR* var);

constexpr int PANELS_SLOTS = 40;

struct PANELS {
  uint32_t header[4];  // the host's own: id, version, reserved
  void* slot_0_19[20];
  ELEMENT_LIST_ROUTINE element_list_query;        // 20
  ELEMENT_LIST_INSTALL element_list_install;      // 21
  ELEMENT_LIST_ROUTINE element_list_initialize;   // 22
  ELEMENT_LIST_ROUTINE element_list_update;       // 23
  ELEMENT_LIST_GENERATE element_list_generate;    // 24
  ELEMENT_LIST_ROUTINE element_list_draw;         // 25
  void* slot_26;
  ELEMENT_LIST_ROUTINE element_list_kill;         // 27
  void* slot_28_30[3];
  PANEL_WINDOW_TOGGLE panel_window_toggle;        // 31
  TRIGGER_KEY_EVENT trigger_key_event;            // 32
  void* slot_33_34[2];
  INITIALIZE_VAR_BY_NAME initialize_var_by_name;  // 35
  LOOKUP_VAR lookup_var;                          // 36
  void* slot_37_39[PANELS_SLOTS - 37];
};

constexpr uint32_t IMPORT_PANELS_ID = 0x0000000F;

struct IMPORT_TABLE {
  struct {
    uint32_t id;      // 0x0000000F
    PANELS* panels;   // the host stores its service table here
  } service;
  struct {
    uint32_t id;      // 0
    void* pointer;    // NULL: end of table
  } end;
};

#pragma pack(pop)

// ---------------------------------------------------------------------------
// GPS exchange records. These keep the host's natural 8-byte alignment of
// the array pointer, so the 64-bit record has a gap the 32-bit one lacks.

#pragma pack(push, 4)

struct POSITION64 {
  int64_t lat;   // metres north of the equator × 2^32
  uint64_t lon;  // a full circle is 2^64; differences are read as signed
  int64_t alt;   // metres × 2^32
};

struct GPS_WAYPOINT {
  uint32_t kind;  // 64: a drawn, named plan entry
  uint8_t unused4[4];
  POSITION64 position;
  uint8_t extra1[8];
  uint8_t extra2[8];
  double altitude;  // metres
  char ident[8];    // NUL-terminated inside the 8 bytes
};

constexpr uint32_t GPS_WAYPOINT_KIND_DRAWN = 64;

struct GPS_DATA_BLOCK {
  uint32_t size;
  uint32_t request_code;
  POSITION64 position;
  uint8_t unused32[8];
  double ground_speed;  // metres per second
  double heading;       // radians
  double track;         // radians
  uint32_t request_flag;
  uint32_t waypoint_valid;
  uint32_t request_option;
  uint32_t active_waypoint;
  uint8_t unused80[48];
  double waypoint_distance;  // metres
  uint8_t unused136[32];
  uint32_t waypoint_count;
#if UINTPTR_MAX > 0xFFFFFFFFu
  uint32_t pointer_gap;
#endif
  GPS_WAYPOINT* waypoints;
};

#pragma pack(pop)

// ---------------------------------------------------------------------------
// Layouts. A slip here would misread every record the host hands over.

#if UINTPTR_MAX > 0xFFFFFFFFu
#define GAUGE_LAYOUT(size32, size64) (size64)
#else
#define GAUGE_LAYOUT(size32, size64) (size32)
#endif

static_assert(sizeof(void*) == GAUGE_LAYOUT(4, 8));
static_assert(sizeof(MODULE_VAR) == GAUGE_LAYOUT(28, 32));
static_assert(offsetof(MODULE_VAR, value) == GAUGE_LAYOUT(12, 16));
static_assert(sizeof(NONLINEARITY) == 24);
static_assert(sizeof(FAILURE_RECORD) == GAUGE_LAYOUT(12, 16));
static_assert(sizeof(ELEMENT_HEADER) == GAUGE_LAYOUT(60, 76));
static_assert(offsetof(ELEMENT_HEADER, gauge) == 32);
static_assert(offsetof(ELEMENT_HEADER, next) == GAUGE_LAYOUT(40, 48));
static_assert(offsetof(ELEMENT_HEADER, image_flags) == GAUGE_LAYOUT(48, 64));
static_assert(offsetof(ELEMENT_STATIC_IMAGE, image) == sizeof(ELEMENT_HEADER));
static_assert(offsetof(ELEMENT_STATIC_IMAGE, hdc) == GAUGE_LAYOUT(64, 84));
static_assert(offsetof(IMAGE, width) == 4 && offsetof(IMAGE, height) == 8);
static_assert(offsetof(ELEMENT_NEEDLE, source) == sizeof(ELEMENT_HEADER));
static_assert(offsetof(ELEMENT_NEEDLE, calibration) == GAUGE_LAYOUT(88, 108));
static_assert(offsetof(ELEMENT_NEEDLE, callback) == GAUGE_LAYOUT(100, 124));
static_assert(offsetof(ELEMENT_STRING, box_width) == GAUGE_LAYOUT(144, 172));
static_assert(offsetof(ELEMENT_STRING, font_face) == GAUGE_LAYOUT(164, 192));
static_assert(offsetof(ELEMENT_STRING, callback) == GAUGE_LAYOUT(212, 240));
static_assert(offsetof(ELEMENT_SLIDER, scale_x) == GAUGE_LAYOUT(88, 108));
static_assert(offsetof(ELEMENT_SLIDER, callback_y) == GAUGE_LAYOUT(136, 164));
static_assert(offsetof(ELEMENT_ICON, switch_type) == GAUGE_LAYOUT(88, 108));
static_assert(offsetof(ELEMENT_ICON, scale) == GAUGE_LAYOUT(92, 112));
static_assert(offsetof(ELEMENT_ICON, callback) == GAUGE_LAYOUT(108, 128));
static_assert(offsetof(ELEMENT_MOVING_IMAGE, max_x) == GAUGE_LAYOUT(96, 116));
static_assert(offsetof(ELEMENT_MOVING_IMAGE, callback_y) == GAUGE_LAYOUT(152, 180));
static_assert(offsetof(ELEMENT_SPRITE, scale_rotation) == GAUGE_LAYOUT(160, 188));
static_assert(offsetof(ELEMENT_SPRITE, texture_scale_x) == GAUGE_LAYOUT(168, 196));
static_assert(offsetof(ELEMENT_SPRITE, callback_rotation) == GAUGE_LAYOUT(184, 220));
static_assert(sizeof(MOUSERECT) == GAUGE_LAYOUT(44, 52));
static_assert(offsetof(MOUSERECT, action) == 36);
static_assert(sizeof(MOUSE_CLICK) == GAUGE_LAYOUT(12, 16));
static_assert(sizeof(TOOLTIP_ARG) == GAUGE_LAYOUT(36, 48));
static_assert(offsetof(GAUGEHDR, query) == GAUGE_LAYOUT(12, 20));
static_assert(offsetof(GAUGEHDR, kill) == GAUGE_LAYOUT(36, 68));
static_assert(offsetof(GAUGEHDR, default_width) == GAUGE_LAYOUT(44, 84));
static_assert(offsetof(GAUGEHDR, x_adjust) == GAUGE_LAYOUT(52, 92));
static_assert(offsetof(GAUGEHDR, position) == GAUGE_LAYOUT(68, 116));
static_assert(offsetof(GAUGEHDR, mouse_rects) == GAUGE_LAYOUT(80, 132));
static_assert(offsetof(GAUGEHDR, callback) == GAUGE_LAYOUT(84, 140));
static_assert(offsetof(GAUGEHDR, user_data) == GAUGE_LAYOUT(88, 148));
static_assert(offsetof(GAUGESLINKAGE, gauges) == GAUGE_LAYOUT(24, 32));
static_assert(offsetof(GAUGESLINKAGE_OF<1>, gauges) == offsetof(GAUGESLINKAGE, gauges));
static_assert(sizeof(GAUGESLINKAGE_OF<1>) == GAUGE_LAYOUT(32, 48));
static_assert(sizeof(GAUGESLINKAGE) == GAUGE_LAYOUT(24, 32) + GAUGE_TABLE_MAX * sizeof(GAUGEHDR*));
static_assert(sizeof(IMPORT_TABLE) == GAUGE_LAYOUT(16, 24));
static_assert(offsetof(IMPORT_TABLE, service.panels) == 4);
static_assert(offsetof(PANELS, element_list_query) == 16 + 20 * sizeof(void*));
static_assert(offsetof(PANELS, element_list_kill) == 16 + 27 * sizeof(void*));
static_assert(offsetof(PANELS, panel_window_toggle) == 16 + 31 * sizeof(void*));
static_assert(offsetof(PANELS, trigger_key_event) == 16 + 32 * sizeof(void*));
static_assert(offsetof(PANELS, initialize_var_by_name) == 16 + 35 * sizeof(void*));
static_assert(offsetof(PANELS, lookup_var) == 16 + 36 * sizeof(void*));
static_assert(sizeof(POSITION64) == 24);
static_assert(sizeof(GPS_WAYPOINT) == 64);
static_assert(offsetof(GPS_WAYPOINT, position) == 8);
static_assert(offsetof(GPS_WAYPOINT, extra1) == 32);
static_assert(offsetof(GPS_WAYPOINT, altitude) == 48);
static_assert(offsetof(GPS_WAYPOINT, ident) == 56);
static_assert(offsetof(GPS_DATA_BLOCK, position) == 8);
static_assert(offsetof(GPS_DATA_BLOCK, ground_speed) == 40);
static_assert(offsetof(GPS_DATA_BLOCK, heading) == 48);
static_assert(offsetof(GPS_DATA_BLOCK, track) == 56);
static_assert(offsetof(GPS_DATA_BLOCK, request_flag) == 64);
static_assert(offsetof(GPS_DATA_BLOCK, waypoint_valid) == 68);
static_assert(offsetof(GPS_DATA_BLOCK, request_option) == 72);
static_assert(offsetof(GPS_DATA_BLOCK, active_waypoint) == 76);
static_assert(offsetof(GPS_DATA_BLOCK, waypoint_distance) == 128);
static_assert(offsetof(GPS_DATA_BLOCK, waypoint_count) == 168);
static_assert(offsetof(GPS_DATA_BLOCK, waypoints) == GAUGE_LAYOUT(172, 176));
static_assert(sizeof(GPS_DATA_BLOCK) == GAUGE_LAYOUT(176, 184));

#undef GAUGE_LAYOUT
