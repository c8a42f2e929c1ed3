// The live page's files, compiled into the program (embed_assets.cmake
// writes them from host/live/page).
#pragma once

#include <cstddef>
#include <string_view>

struct LIVE_ASSET {
  const char* path;  // "/live.js"
  const char* type;
  std::string_view content;
};

extern const LIVE_ASSET LIVE_ASSETS[];
extern const size_t LIVE_ASSET_COUNT;

// Looked up by the request's path, compared whole: nothing else is served.
inline const LIVE_ASSET* live_asset_find(std::string_view path) {
  for (size_t i = 0; i < LIVE_ASSET_COUNT; ++i)
    if (LIVE_ASSETS[i].path == path) return &LIVE_ASSETS[i];
  return nullptr;
}
