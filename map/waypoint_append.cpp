// A click on the map appends a waypoint to the host's flight plan there. The
// module cannot change the plan itself: it writes the current plan plus the
// new entry into the host's request record, and that write is the request.
#include <cstring>

#include "map/flight_map.h"
#include "map/gps.h"
#include "map/position.h"
#include "platform/win32.h"

namespace {

constexpr uint32_t PLAN_LIMIT = 32;  // entries after an append
constexpr uint32_t REQUEST_NEW_PLAN = 2;

}  // namespace

int32_t GAUGE_CALL flight_map_click_mouse(MOUSE_CLICK* click, uint32_t) {
  // Screen pixels to design pixels from the map centre; the host's adjust
  // factors take the place of the surface scale.
  double px = static_cast<double>(static_cast<float>(click->x) / click->gauge->x_adjust) - MAP_CENTRE_X;
  double py = static_cast<double>(static_cast<float>(click->y) / click->gauge->y_adjust) - MAP_CENTRE_Y;

  gps_bind(&gps_data, GPS_DATA_NAME);
  gps_bind(&gps_request, GPS_REQUEST_NAME);
  if (!gps_data_usable() || !gps_request) return 0;
  if (!gps_data->waypoints || !gps_request->waypoints || gps_data->waypoint_count < 2) return 0;

  gps_request->request_code = REQUEST_NEW_PLAN;
  gps_request->position = gps_data->position;
  gps_request->request_flag = 1;
  gps_request->request_option = 0;
  gps_request->active_waypoint = gps_data->active_waypoint;
  gps_request->waypoint_count = gps_data->waypoint_count;
  // Rebuilt from the host's current plan on every click.
  for (uint32_t i = 0; i < gps_data->waypoint_count; ++i)
    std::memmove(&gps_request->waypoints[i], &gps_data->waypoints[i], sizeof(GPS_WAYPOINT));

  uint32_t n = gps_request->waypoint_count;
  if (n >= PLAN_LIMIT) return 0;
  gps_request->waypoint_count = n + 1;
  GPS_WAYPOINT& added = gps_request->waypoints[n];
  const GPS_WAYPOINT& model = gps_request->waypoints[n - 1];
  added.kind = GPS_WAYPOINT_KIND_DRAWN;
  MAP_POSITION clicked = map_point_to_position(px, py, gps_data->heading, gps_data->position);
  added.position.lat = clicked.lat;
  added.position.lon = clicked.lon;
  added.position.alt = real_to_fixed(model.altitude);
  std::memcpy(added.extra1, model.extra1, sizeof added.extra1);
  std::memcpy(added.extra2, model.extra2, sizeof added.extra2);
  added.altitude = model.altitude;
  strcpy_s(added.ident, sizeof added.ident, "???");
  return 0;
}
