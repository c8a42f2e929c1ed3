// What a host gives the map: GPS records behind the two named variables and
// a drawing surface with a device context.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "host/core/gauge_surface.h"
#include "host/core/gps_records.h"
#include "platform/win32.h"
#include "tests/support/recording_host.h"

// The records are gaugehost's own (gps_records()), one pair for the whole
// test process: the module binds them once and keeps them.

// Empties both records as the host does, then fills the request's plan
// with `fill` bytes, so a test sees which entries the module wrote.
void gps_records_clear(uint8_t fill = 0);
// Empties them and offers them under their names.
void gps_records_reset(RECORDING_HOST& host, uint8_t fill = 0);

// Positions on the equator, from metres east and north of (0, 0).
POSITION64 position_at(double east_m, double north_m);
int64_t lat_word(double north_m);
uint64_t lon_word(double east_m);
// Metres east of `from` that a longitude word lies, on the equator.
double metres_east(uint64_t lon, uint64_t from);
double metres_north(int64_t lat, int64_t from);

// A plan entry the map draws.
GPS_WAYPOINT drawn_waypoint(double east_m, double north_m, const char* ident = "WPT");

// The map's drawing surface, made as gaugehost makes it.
class MAP_SURFACE {
 public:
  MAP_SURFACE(int width, int height) : surface_(width, height) {}
  ~MAP_SURFACE() { detach(); }

  // Hands the surface to the map's drawing element, as the host does.
  void attach();
  static void detach();

  uint32_t pixel(int x, int y) const { return surface_.pixels()[y * surface_.width() + x] & 0xFFFFFF; }
  bool white(int x, int y) const { return pixel(x, y) == 0xFFFFFF; }
  void fill(uint32_t pixel);
  const uint32_t* bits() const { return surface_.pixels(); }

  // The white pixels' bounding box inside [x0, x1) × [y0, y1).
  struct BOX {
    int left, top, right, bottom;  // right and bottom inclusive; left > right if none
  };
  BOX white_box(int x0, int y0, int x1, int y1) const;

 private:
  GAUGE_SURFACE surface_;
};

ELEMENT_STATIC_IMAGE* map_surface_element();
GAUGEHDR* map_gauge();
void map_predraw(int32_t service_id = 10);
