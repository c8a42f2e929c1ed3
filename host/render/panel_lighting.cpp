/*
 * Turns a night level into three channel factors, then scales packed colours by them.
 */
#include "host/render/panel_lighting.h"

#include <algorithm>
#include <cmath>

PANEL_LIGHT panel_light_at(double night) {
  // A NaN is no darkness at all rather than a NaN colour.
  double dark = std::isnan(night) ? 0.0 : std::clamp(night, 0.0, 1.0);
  double lamps = dark * PANEL_LAMP_LEVEL, day = 1 - dark;
  auto tint = [](int shift) { return ((PANEL_LAMP_TINT >> shift) & 0xFF) / 255.0; };
  // At night 1 the factors are 0.72, about 0.621 and 0.508, so white 0xFFFFFF becomes 184, 158,
  // 130.
  return {day + lamps * tint(16), day + lamps * tint(8), day + lamps * tint(0)};
}

uint32_t panel_light_apply(const PANEL_LIGHT& light, uint32_t rgb) {
  // The top byte is dropped here too, as the channel path below drops it.
  if (light.full()) return rgb & 0xFFFFFF;
  auto channel = [&](int shift, double factor) {
    long c = std::lround(((rgb >> shift) & 0xFF) * factor);
    return static_cast<uint32_t>(std::clamp(c, 0L, 255L)) << shift;
  };
  return channel(16, light.r) | channel(8, light.g) | channel(0, light.b);
}
