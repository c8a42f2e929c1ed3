// A contact sheet for people: every gauge composed from its element tree
// the way the host draws it, at rest and at one moment in flight, and
// every bitmap at full size on a checkerboard, so transparency shows.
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

// Each gauge at rest and in flight in PNGs of its own, `<gauge name>.png`
// and `<gauge name>-in-flight.png` in `folder`,
// and each bitmap as `<id>-<role>.png`,
// enlarged by `scale`.
void contact_sheet_write_gauges(const BITMAP_SOURCE& bitmaps, const std::string& folder, double scale);
