// The containers a module's resources come in, read from the file: a
// compiled resource file (.res), the same carried in a section of an ELF
// shared object, or a PE file's resource directory. Every offset and count
// is checked against the file, so a hostile file is an error, not a read
// past its end.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

constexpr uint32_t RESOURCE_TYPE_BITMAP = 2;
constexpr uint32_t RESOURCE_TYPE_VERSION = 16;
constexpr uint32_t VERSION_RESOURCE_NAME = 1;
// The module's resources are US English, as the simulator looks them up.
constexpr uint32_t RESOURCE_LANGUAGE = 0x0409;

inline uint64_t resource_align4(uint64_t offset) { return (offset + 3) & ~uint64_t{3}; }

// The resources a host uses: the bitmaps by id and the version block.
struct RESOURCE_SET {
  std::map<int32_t, std::vector<uint8_t>> bitmaps;
  std::optional<std::vector<uint8_t>> version;
};

// The file's resources; throws MODULE_ERROR naming the file.
RESOURCE_SET module_file_parse(const std::string& file);
