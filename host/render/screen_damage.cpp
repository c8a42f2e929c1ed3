/*
 * Intersects rectangles and builds the damage of a whole screen; touches relies on
 * screen_rect_meet to test a rectangle against those gathered.
 */
#include "host/render/screen_damage.h"

#include <algorithm>

SCREEN_RECT screen_rect_meet(const SCREEN_RECT& a, const SCREEN_RECT& b) {
  // In 64 bits: a rectangle's far edge may lie past INT32_MAX.
  int64_t x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  int64_t x1 = std::min(int64_t{a.x} + a.width, int64_t{b.x} + b.width);
  int64_t y1 = std::min(int64_t{a.y} + a.height, int64_t{b.y} + b.height);
  // Sharing only an edge is not meeting: spans 0 to 10 and 10 to 20 give x1 = x0 = 10.
  if (x1 <= x0 || y1 <= y0 || a.empty() || b.empty()) return {};
  return {static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 - x0),
          static_cast<int32_t>(y1 - y0)};
}

bool SCREEN_DAMAGE::touches(const SCREEN_RECT& rect) const {
  return std::any_of(rects.begin(), rects.end(), [&](const SCREEN_RECT& r) { return !screen_rect_meet(r, rect).empty(); });
}

SCREEN_DAMAGE screen_damage_whole(int32_t width, int32_t height) {
  SCREEN_DAMAGE damage;
  damage.add({0, 0, width, height});
  return damage;
}
