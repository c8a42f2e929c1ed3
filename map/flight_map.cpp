// "FlightMap": a GPS moving map. A black screen with the aircraft at a fixed
// place, the plan's waypoints as circles joined by lines, the active one
// filled. It paints itself with GDI on the host's pre-draw notification.
#include "map/flight_map.h"

#include <iterator>

#include "map/gps.h"
#include "map/position.h"
#include "model/gauge_model.h"
#include "module/gauge_header.h"
#include "module/linkage.h"
#include "platform/win32.h"

namespace {

extern ELEMENT_STATIC_IMAGE flight_map_surface;

constinit ELEMENT_STATIC_IMAGE flight_map_face = {
    .header = {.kind = ELEMENT_TYPE_STATIC_IMAGE,
               .bitmap_id = BMP_MAP_FACE,
               .position = {0, 0},
               .gauge = &flight_map_gauge,
               .next = next_list<flight_map_surface>,
               .image_flags = 0x1},
};

// The host gives the surface a device context (0x20); the map paints all
// of it on every pre-draw notification.
constinit ELEMENT_STATIC_IMAGE flight_map_surface = {
    .header = {.kind = ELEMENT_TYPE_STATIC_IMAGE,
               .bitmap_id = BMP_MAP_SURFACE,
               .position = {25, 35},
               .gauge = &flight_map_gauge,
               .next = nullptr,
               .image_flags = 0x26},
};

ELEMENT_HEADER* flight_map_elements = &flight_map_face.header;

// Design pixels from the map centre, nose first and pointing up.
constexpr POINT flight_map_aircraft_shape[] = {
    {0, -6}, {2, -5},  {2, -2},  {6, 0},   {6, 2},   {2, 1},   {2, 4},  {4, 4},   {4, 6},
    {-4, 6}, {-4, 4},  {-2, 4},  {-2, 1},  {-6, 2},  {-6, 0},  {-2, -2}, {-2, -5},
};
constexpr int AIRCRAFT_POINTS = std::size(flight_map_aircraft_shape);

constexpr int WAYPOINT_RADIUS = 5;  // pixels, at every scale

void flight_map_draw(HDC hdc, int32_t width, int32_t height, double sx, double sy) {
  int32_t cx = truncate_to_i32(MAP_CENTRE_X * sx);
  int32_t cy = truncate_to_i32(MAP_CENTRE_Y * sy);

  SelectObject(hdc, GetStockObject(BLACK_BRUSH));
  SelectObject(hdc, GetStockObject(WHITE_PEN));
  Rectangle(hdc, 0, 0, width, height);

  POINT aircraft[AIRCRAFT_POINTS];
  for (int i = 0; i < AIRCRAFT_POINTS; ++i) {
    aircraft[i].x = wrapping_add_i32(truncate_to_i32(flight_map_aircraft_shape[i].x * sx), cx);
    aircraft[i].y = wrapping_add_i32(truncate_to_i32(flight_map_aircraft_shape[i].y * sy), cy);
  }
  SelectObject(hdc, GetStockObject(WHITE_BRUSH));
  SelectObject(hdc, GetStockObject(WHITE_PEN));
  Polygon(hdc, aircraft, AIRCRAFT_POINTS);

  if (!gps_data_usable() || !gps_data->waypoints) return;
  // The count is read afresh at every step: the record is the host's.
  bool drawn_before = false;
  POINT before = {};
  for (uint32_t j = 0; j < gps_data->waypoint_count; ++j) {
    const GPS_WAYPOINT& waypoint = gps_data->waypoints[j];
    if (waypoint.kind != GPS_WAYPOINT_KIND_DRAWN) continue;
    MAP_OFFSET offset = map_offset(gps_data->position, waypoint.position, gps_data->heading, sx, sy);
    POINT centre = {wrapping_add_i32(cx, offset.x), wrapping_add_i32(cy, offset.y)};
    // The active waypoint is filled whether or not the host calls it valid.
    SelectObject(hdc, GetStockObject(j == gps_data->active_waypoint ? WHITE_BRUSH : NULL_BRUSH));
    SelectObject(hdc, GetStockObject(WHITE_PEN));
    Ellipse(hdc, wrapping_add_i32(centre.x, -WAYPOINT_RADIUS),
            wrapping_add_i32(centre.y, -WAYPOINT_RADIUS), wrapping_add_i32(centre.x, WAYPOINT_RADIUS),
            wrapping_add_i32(centre.y, WAYPOINT_RADIUS));
    if (drawn_before) {
      MoveToEx(hdc, before.x, before.y, nullptr);
      LineTo(hdc, centre.x, centre.y);
    }
    before = centre;
    drawn_before = true;
  }
}

}  // namespace

// Acts on the pre-draw notification only. The data record is bound before
// the surface is tested, so binding happens even when nothing can be drawn.
void GAUGE_CALL flight_map_gauge_callback(GAUGEHDR* gauge, int32_t service_id, uint32_t) {
  if (service_id != static_cast<int32_t>(SERVICE_PRE_DRAW)) return;
  ELEMENT_HEADER* root = *gauge->elements;
  ELEMENT_HEADER* surface_header = root && root->next ? root->next[0] : nullptr;
  gps_bind(&gps_data, GPS_DATA_NAME);
  if (!surface_header) return;
  auto* surface = reinterpret_cast<ELEMENT_STATIC_IMAGE*>(surface_header);
  if (!surface->hdc || !surface->image) return;
  int32_t width = static_cast<int32_t>(surface->image->width);
  int32_t height = static_cast<int32_t>(surface->image->height);
  flight_map_draw(surface->hdc, width, height, surface->image->width / MAP_DESIGN_WIDTH,
                  surface->image->height / MAP_DESIGN_HEIGHT);
  surface->header.image_flags &= ~IMAGE_HOST_STATE;
}

namespace {

// Tooltip inserts: knots, degrees, the next waypoint's identifier, nautical
// miles. Until the map has been drawn or clicked once the record is unbound
// and they answer with neutral values.
double GAUGE_CALL flight_map_ground_speed_cb(double, int32_t, void*, void*, void*) {
  return gps_data_usable() ? gps_data->ground_speed * 1.943844 : 0.0;
}

double GAUGE_CALL flight_map_track_cb(double, int32_t, void*, void*, void*) {
  return gps_data_usable() ? gps_data->track * 57.29578 : 0.0;
}

double GAUGE_CALL flight_map_distance_cb(double, int32_t, void*, void*, void*) {
  return gps_data_usable() && gps_data->waypoint_valid ? gps_data->waypoint_distance * 5.39957e-4
                                                       : 0.0;
}

const char* GAUGE_CALL flight_map_next_waypoint_cb(double, int32_t, void*, void*, void*) {
  if (!gps_data_usable() || !gps_data->waypoint_valid) return "---";
  if (gps_data->active_waypoint >= gps_data->waypoint_count || !gps_data->waypoints) return "---";
  GPS_WAYPOINT& active = gps_data->waypoints[gps_data->active_waypoint];
  return active.kind == GPS_WAYPOINT_KIND_DRAWN ? active.ident : "---";
}

const TOOLTIP_ARG flight_map_tooltip_args[] = {
    {.source = NO_TOKEN, .number = flight_map_ground_speed_cb, .text = nullptr},
    {.source = NO_TOKEN, .number = flight_map_track_cb, .text = nullptr},
    {.source = NO_TOKEN, .number = nullptr, .text = flight_map_next_waypoint_cb},
    {.source = NO_TOKEN, .number = flight_map_distance_cb, .text = nullptr},
};
constexpr uint32_t TOOLTIP_ARGS = std::size(flight_map_tooltip_args);

// In the ANSI code page, where the degree sign is the byte 0xB0.
constexpr char flight_map_tooltip_text[] =
    "Ground Speed: %1!d! knots, Track: %2!d!\xB0"
    ", Next Waypoint: %3!s!, Distance: %4!.1f! nm";

// The tooltip names its text and argument array; the click area covers
// exactly the drawing surface.
const MOUSERECT flight_map_mouse_rects[] = {
    mouse_parent(WHOLE_GAUGE, 0),
    {.type = MOUSE_RECT_USER,
     .cursor = CURSOR_NONE,
     .event_id = TOOLTIP_ARGS,
     .action = {.tooltip_text = flight_map_tooltip_text},
     .api_data = flight_map_tooltip_args},
    mouse_child_function({25, 35, 230, 259}, CURSOR_HAND, MOUSE_LEFTSINGLE, flight_map_click_mouse),
    MOUSE_END_PARENT,
    MOUSE_END,
};

}  // namespace

constinit GAUGEHDR flight_map_gauge = gauge_header({
    .name = "FlightMap",
    .default_width = 276,
    .elements = &flight_map_elements,
    .mouse_rects = flight_map_mouse_rects,
    .callback = flight_map_gauge_callback,
});
