/*
 * Supplies the map tests with GPS data and a drawing surface. The records are cleared and offered
 * by name through the host, positions are converted between metres and 64-bit words, and
 * MAP_SURFACE lends its device context and image to the map's element until it is detached.
 * map_predraw calls the gauge's callback, after which a test can look at the pixels.
 */
#include "tests/support/map_host.h"

#include <stdexcept>

void gps_records_clear(uint8_t fill) {
  GPS_RECORDS& r = gps_records();
  gps_records_reset(r);
  std::memset(r.request_plan, fill, sizeof r.request_plan);
}

void gps_records_reset(RECORDING_HOST& host, uint8_t fill) {
  gps_records_clear(fill);
  host.named[GPS_DATA_VARIABLE] = &gps_records().data;
  host.named[GPS_REQUEST_VARIABLE] = &gps_records().request;
}

int64_t lat_word(double north_m) { return std::llround(north_m * 4294967296.0); }

uint64_t lon_word(double east_m) {
  double circle = 18446744073709551616.0;  // 2^64
  // The full circle is 2^64 units, so a negative distance wraps to the top of the unsigned range.
  // Distances must stay under half a circle to fit llround's signed result.
  return static_cast<uint64_t>(std::llround(east_m / 40075000.0 * circle));
}

POSITION64 position_at(double east_m, double north_m) {
  return {lat_word(north_m), lon_word(east_m), 0};
}

double metres_east(uint64_t lon, uint64_t from) {
  // The unsigned difference wraps and the signed cast takes the shorter way round: 5 seen from
  // 2^64 - 5 is +10 units.
  return static_cast<double>(static_cast<int64_t>(lon - from)) / 18446744073709551616.0 * 40075000.0;
}

double metres_north(int64_t lat, int64_t from) {
  return static_cast<double>(lat - from) / 4294967296.0;
}

GPS_WAYPOINT drawn_waypoint(double east_m, double north_m, const char* ident) {
  GPS_WAYPOINT w = {};
  w.kind = 64;
  w.position = position_at(east_m, north_m);
  std::strncpy(w.ident, ident, sizeof w.ident - 1);
  return w;
}

void MAP_SURFACE::attach() {
  map_surface_element()->hdc = surface_.hdc();
  map_surface_element()->image = surface_.image();
}

void MAP_SURFACE::detach() {
  map_surface_element()->hdc = nullptr;
  map_surface_element()->image = nullptr;
}

void MAP_SURFACE::fill(uint32_t pixel) {
  uint32_t* bits = surface_.pixels();
  for (int i = 0; i < surface_.width() * surface_.height(); ++i) bits[i] = pixel;
}

MAP_SURFACE::BOX MAP_SURFACE::white_box(int x0, int y0, int x1, int y1) const {
  // Starts inside out, so the first white pixel replaces all four edges and an empty area keeps
  // left > right.
  BOX box = {x1, y1, x0 - 1, y0 - 1};
  for (int y = std::max(y0, 0); y < std::min(y1, surface_.height()); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, surface_.width()); ++x)
      if (white(x, y)) {
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
      }
  return box;
}

ELEMENT_STATIC_IMAGE* map_surface_element() {
  return gauge_element_as<ELEMENT_STATIC_IMAGE>("FlightMap", 1);
}

GAUGEHDR* map_gauge() { return tiveron_module().find_gauge("FlightMap"); }

void map_predraw(int32_t service_id) { map_gauge()->callback(map_gauge(), service_id, 0); }
