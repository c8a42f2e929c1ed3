// Panel lighting, as a cockpit's works. By day a face shows its own
// colours. As the daylight fades (night 0 to 1) the panel's lamps come up,
// warm like incandescent post lights: a face at night is dimmer and takes
// the lamps' tint, but stays readable. What a gauge marks lit (image flag
// 0x4: a display's digits, the map's screen) makes its own light and shows
// as by day.
#pragma once

#include <cstdint>

// The factor each colour channel of an unlit element is multiplied by.
struct PANEL_LIGHT {
  double r = 1, g = 1, b = 1;
  bool full() const { return r >= 1 && g >= 1 && b >= 1; }
  bool operator==(const PANEL_LIGHT&) const = default;
};

// At full night the lamps light a face to this fraction of its day
// brightness, in this tint (0xRRGGBB).
constexpr double PANEL_LAMP_LEVEL = 0.72;
constexpr uint32_t PANEL_LAMP_TINT = 0xFFDCB4;

// Night L (clamped to 0..1): daylight 1 - L, white, plus the lamps at
// L times their level, in their tint.
PANEL_LIGHT panel_light_at(double night);

// A colour, 0xRRGGBB, under that light.
uint32_t panel_light_apply(const PANEL_LIGHT& light, uint32_t rgb);
