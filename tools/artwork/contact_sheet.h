// A contact sheet for people: every bitmap at full size on a checkerboard
// (so transparency shows), and every gauge composed at rest from its
// element tree, drawn the way the host draws it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "host/core/module_resources.h"

// Looks a bitmap up by id; nullopt when it is missing.
using BITMAP_SOURCE = std::function<std::optional<MODULE_BITMAP>(int32_t id)>;

// Writes the sheet as a PNG; throws std::runtime_error on failure.
void contact_sheet_write(const BITMAP_SOURCE& bitmaps, const std::string& path);

// Each gauge at rest in a PNG of its own, `<gauge name>.png` in `folder`,
// and each bitmap as `<id>-<role>.png`,
// enlarged by `scale`.
void contact_sheet_write_gauges(const BITMAP_SOURCE& bitmaps, const std::string& folder, double scale);
