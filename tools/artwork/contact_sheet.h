// A contact sheet for people: every gauge drawn by gaugehost's own host
// and renderer over a built module, at rest, at the low and high ends of
// what it shows, at one moment in flight, and at that moment at night 0.5
// and 1; and every bitmap at full size on a checkerboard, so transparency
// shows.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "host/core/module_resources.h"

// Looks a bitmap up by id; nullopt when it is missing.
using BITMAP_SOURCE = std::function<std::optional<MODULE_BITMAP>(int32_t id)>;

// What a sheet is made from: the bitmaps it shows, and the native module
// whose gauges are run to compose them over those bitmaps.
struct SHEET_SOURCES {
  BITMAP_SOURCE bitmaps;
  std::string where;   // the bitmaps' origin, for messages
  std::string module;  // the module's file
};

// Writes the sheet as a PNG; throws std::runtime_error (MODULE_ERROR and
// HOST_INPUT_ERROR among them) on failure.
void contact_sheet_write(const SHEET_SOURCES& sources, const std::string& path);

// Each gauge in each of the sheet's poses in PNGs of its own in `folder`:
// `<gauge name>.png` at rest, then `-lowest`, `-highest`, `-in-flight`,
// `-night-0.5` and `-night-1` before `.png`; and each bitmap as
// `<id>-<role>.png`, enlarged by `scale`.
void contact_sheet_write_gauges(const SHEET_SOURCES& sources, const std::string& folder, double scale);
