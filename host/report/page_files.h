// A page's files as the program carries them, compiled in at build time
// by gaugehost_page_files (cmake/page_files.cmake): the live view serves
// its page from them, and `run` writes the replay page from them.
#pragma once

#include <span>
#include <string_view>

struct PAGE_FILE {
  const char* path;  // "/live.js"
  const char* type;
  std::string_view content;
};

// Looked up by path, compared whole: nothing else is found.
inline const PAGE_FILE* page_file_find(std::span<const PAGE_FILE> files, std::string_view path) {
  for (const PAGE_FILE& file : files)
    if (file.path == path) return &file;
  return nullptr;
}
