// The core places gauges and sizes drawing surfaces from bitmap sizes alone;
// whoever runs it says where they come from (the module's resources, or a
// catalogue in tests).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

struct BITMAP_SIZE {
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const BITMAP_SIZE&) const = default;
};

using BITMAP_SIZE_LOOKUP = std::function<std::optional<BITMAP_SIZE>(int32_t id)>;
