// Positions of the GPS records and the heading-up map projection.
//
// Latitude is metres north of the equator × 2^32; longitude is a fraction of
// a full circle in 2^64 units, whose differences, taken modulo 2^64 and read
// as signed, run the shorter way round. Every conversion from a word first
// clears its low 16 bits, so positions resolve to 65536 units.
#pragma once

#include <cstdint>

#include "platform/gauge_interface.h"

uint64_t fixed_add(uint64_t a, uint64_t b);
uint64_t fixed_sub(uint64_t a, uint64_t b);
double fixed_to_real(uint64_t word);
int64_t real_to_fixed(double value);
double lat_fixed_to_radians(uint64_t word);
double lon_fixed_to_degrees(uint64_t difference);
uint64_t lon_degrees_to_fixed(double degrees);
double lon_degrees_to_metres(double degrees, double lat_radians);
double lon_metres_to_degrees(double metres, double lat_radians);

// Map geometry at design size: the drawing surface is 230 × 259 with the
// aircraft at (115, 130), 200 metres per pixel.
constexpr double MAP_DESIGN_WIDTH = 230.0;
constexpr double MAP_DESIGN_HEIGHT = 259.0;
constexpr double MAP_CENTRE_X = 115.0;
constexpr double MAP_CENTRE_Y = 130.0;
constexpr double MAP_PIXELS_PER_METRE = 0.005;

struct MAP_OFFSET {
  int32_t x;
  int32_t y;
};

struct MAP_POSITION {
  int64_t lat;
  uint64_t lon;
};

// The waypoint's pixel offset from the map centre on a surface scaled by
// (sx, sy). The map is heading-up: a point at bearing `heading` from the
// aircraft lands straight above the centre.
MAP_OFFSET map_offset(const POSITION64& aircraft, const POSITION64& waypoint, double heading,
                      double sx, double sy);

// The exact inverse of map_offset's turn: the position that map_offset draws
// at (px, py) design pixels from the centre.
MAP_POSITION map_point_to_position(double px, double py, double heading,
                                   const POSITION64& aircraft);
