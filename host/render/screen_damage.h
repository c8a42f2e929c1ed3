// What a draw changed on the screen, so that the stages after it (the
// recording, the live view's stream) look only there: rectangles in screen
// pixels, which may overlap, outside of which every pixel is as the draw
// before left it.
#pragma once

#include <cstdint>
#include <vector>

struct SCREEN_RECT {
  int32_t x = 0, y = 0, width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
  bool operator==(const SCREEN_RECT&) const = default;
};

// The part of `a` inside `b`; empty when they do not meet.
SCREEN_RECT screen_rect_meet(const SCREEN_RECT& a, const SCREEN_RECT& b);

struct SCREEN_DAMAGE {
  std::vector<SCREEN_RECT> rects;

  // An empty rectangle adds nothing.
  void add(const SCREEN_RECT& rect) {
    if (!rect.empty()) rects.push_back(rect);
  }
  bool empty() const { return rects.empty(); }
  bool touches(const SCREEN_RECT& rect) const;
};

SCREEN_DAMAGE screen_damage_whole(int32_t width, int32_t height);
