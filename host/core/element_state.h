// What the value stage leaves for the drawing stage: per element, whether
// it shows and where its moving parts stand. Every result is finite.
#pragma once

#include <cstdint>
#include <string>

struct ELEMENT_STATE {
  bool visible = true;
  uint32_t action = 0;  // the failure action taken
  // The values used, after callbacks and failures: needle, icon and string
  // in [0]; slider, moving image and sprite x, y, rotation in [0], [1], [2].
  double inputs[3] = {};
  double angle = 0;     // needle: degrees clockwise from straight up
  double x = 0, y = 0;  // slider: background pixels; sprite: texture pixels;
                        // moving image: fraction of the strip's travel, 0 to 1
  double rotation = 0;  // sprite: degrees, counterclockwise on screen
  int32_t frame = -1;   // icon: the frame shown, -1 for none
  std::string text;     // string: as the callback wrote it, Windows-1252
  // Field by field as numbers compare, so a NaN differs from itself;
  // element_state_same compares the doubles' bits.
  bool operator==(const ELEMENT_STATE&) const = default;
};

// Bitwise on the doubles, so a NaN input compares equal to itself.
bool element_state_same(const ELEMENT_STATE& a, const ELEMENT_STATE& b);
