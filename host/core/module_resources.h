// The bitmaps and the version block a gauge module carries: Windows
// resources inside a DLL, or the same compiled resources in an ELF section
// of a Linux module. Hosts draw the gauges' elements from these bitmaps.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/core/module_library.h"  // MODULE_LIBRARY, MODULE_ERROR

// The ELF section a native module carries its compiled resource file in,
// named for any gauge module. TIVERON's first Linux builds named it
// .tiveron_res, which is read too.
constexpr const char* MODULE_RESOURCE_SECTION = ".gauge_res";
constexpr const char* MODULE_RESOURCE_SECTION_OLD = ".tiveron_res";

struct MODULE_BITMAP {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, rows top-down, width*height
};

class MODULE_RESOURCES {
 public:
  // The resources of a loaded module: on Windows through the resource API,
  // elsewhere from the file the module was loaded from.
  explicit MODULE_RESOURCES(const MODULE_LIBRARY& module);
  // A module file on disk, ELF .so or PE .dll, on any platform.
  explicit MODULE_RESOURCES(const std::string& file);

  std::vector<int32_t> bitmap_ids() const;  // ascending
  // No bitmap and no version block: a module built without resources.
  bool empty() const { return bitmaps_.empty() && !version_; }
  // Header, palette and rows, as stored (a BMP file without its file header).
  std::optional<std::vector<uint8_t>> bitmap_dib(int32_t id) const;
  // Decoded; throws MODULE_ERROR if the stored bitmap is malformed.
  std::optional<MODULE_BITMAP> bitmap(int32_t id) const;
  std::optional<std::vector<uint8_t>> version_block() const;  // the VS_VERSIONINFO bytes
  // A text of the version block's string table: "FileVersion" gives "1.0.0".
  std::optional<std::string> version_string(const std::string& key) const;

 private:
  std::string source_;  // the file, for messages
  std::map<int32_t, std::vector<uint8_t>> bitmaps_;
  std::optional<std::vector<uint8_t>> version_;
#if defined(_WIN32)
  // For a loaded module: what GetFileVersionInfo returned, for VerQueryValue.
  std::vector<uint8_t> file_version_info_;
#endif
};

// Decodes a stored bitmap (BITMAPINFOHEADER, palette, rows). `what` names
// the bitmap in the message of the MODULE_ERROR thrown when it is malformed.
MODULE_BITMAP module_bitmap_decode(const std::vector<uint8_t>& dib, const std::string& what);
