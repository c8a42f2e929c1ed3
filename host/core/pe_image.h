// A Windows image (PE file) read from its bytes: its sections, its data
// directories, and where in the file an address of the image lies. Every
// read is checked; a malformed file is a MODULE_ERROR naming it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/core/byte_reader.h"

struct PE_SECTION {
  std::string name;
  uint32_t address = 0;  // in the image
  uint32_t virtual_size = 0;
  uint32_t raw_offset = 0;  // in the file
  uint32_t raw_size = 0;
  uint32_t characteristics = 0;
};

constexpr uint32_t PE_DIRECTORY_EXPORTS = 0;
constexpr uint32_t PE_DIRECTORY_IMPORTS = 1;
constexpr uint32_t PE_DIRECTORY_RESOURCES = 2;

constexpr uint32_t PE_SECTION_CODE = 0x00000020;
constexpr uint32_t PE_SECTION_EXECUTE = 0x20000000;

class PE_IMAGE {
 public:
  explicit PE_IMAGE(const BYTE_READER& in);

  bool pe32_plus() const { return pe32_plus_; }
  const std::vector<PE_SECTION>& sections() const { return sections_; }
  // The address of a data directory, 0 when the image has none.
  uint32_t directory(uint32_t index) const { return index < directories_.size() ? directories_[index] : 0; }
  // The section holding an address, or NULL.
  const PE_SECTION* section_of(uint64_t address) const;
  // Where `length` bytes at an address lie in the file; they must lie in
  // the file bytes of one section.
  uint64_t offset_of(uint64_t address, uint64_t length, const char* part) const;

 private:
  const BYTE_READER& in_;
  bool pe32_plus_ = false;
  std::vector<uint32_t> directories_;
  std::vector<PE_SECTION> sections_;
};
