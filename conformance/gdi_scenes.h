// Scenes of GDI primitives drawn into 32-bit DIB sections: the same list,
// drawn by Windows' GDI (under Wine) and by our own layer, must give the same
// pixels. They go where the map goes (circles of every size, the aircraft at
// every scale, lines of every slope) and well beyond it: figures half off the
// surface and coordinates near the ends of the 32-bit range.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32.h"

enum GDI_OP_KIND { GDI_RECTANGLE, GDI_ELLIPSE, GDI_POLYGON, GDI_LINE };

struct GDI_OP {
  GDI_OP_KIND kind;
  int brush;  // stock object numbers
  int pen;
  int32_t box[4];             // rectangle, ellipse: left, top, right, bottom; line: x0, y0, x1, y1
  std::vector<POINT> points;  // polygon
};

struct GDI_SCENE {
  std::string name;
  int width;
  int height;
  std::vector<GDI_OP> ops;
};

// The whole list, in a fixed order.
std::vector<GDI_SCENE> gdi_scenes();

// What the surface holds before a scene is drawn: neither black nor white,
// so that untouched pixels show.
constexpr uint32_t GDI_SCENE_BACKGROUND = 0x00203040;

// Draws the scene into a new DIB section and returns its pixels, top row
// first. Empty when the system refuses the surface.
std::vector<uint32_t> gdi_scene_draw(const GDI_SCENE& scene);
