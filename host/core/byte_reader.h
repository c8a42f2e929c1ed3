// Little-endian reads of a file's bytes that fail with a message naming the
// file and the part read, instead of running past the end of what was read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/core/module_library.h"

// Reads little-endian numbers, byte runs and text from a block of memory it does not own, so the
// block must outlive the reader, while the name in `what` is copied. The reads go through need,
// directly or by way of u32, and throw MODULE_ERROR when the range does not fit. Offsets are
// absolute and no position is kept, so reads can come in any order.
class BYTE_READER {
 public:
  BYTE_READER(const uint8_t* data, size_t size, const std::string& what)
      : data_(data), size_(size), what_(what) {}

  size_t size() const { return size_; }
  const uint8_t* data() const { return data_; }

  void need(uint64_t offset, uint64_t length, const char* part) const {
    // Subtracting after the first test avoids a sum that could wrap. With 10 bytes, offset 6 and
    // length 5 fail as 5 > 4; offset 10 with length 0 passes.
    if (offset > size_ || length > size_ - offset)
      throw MODULE_ERROR(what_ + ": " + part + " lies beyond the end of the data (" +
                         std::to_string(size_) + " bytes)");
  }
  uint16_t u16(uint64_t offset, const char* part) const {
    need(offset, 2, part);
    return static_cast<uint16_t>(data_[offset] | data_[offset + 1] << 8);
  }
  uint32_t u32(uint64_t offset, const char* part) const {
    need(offset, 4, part);
    return static_cast<uint32_t>(data_[offset]) | static_cast<uint32_t>(data_[offset + 1]) << 8 |
           static_cast<uint32_t>(data_[offset + 2]) << 16 |
           static_cast<uint32_t>(data_[offset + 3]) << 24;
  }
  int32_t s32(uint64_t offset, const char* part) const {
    return static_cast<int32_t>(u32(offset, part));
  }
  uint64_t u64(uint64_t offset, const char* part) const {
    return u32(offset, part) | static_cast<uint64_t>(u32(offset + 4, part)) << 32;
  }
  std::vector<uint8_t> bytes(uint64_t offset, uint64_t length, const char* part) const {
    need(offset, length, part);
    return std::vector<uint8_t>(data_ + offset, data_ + offset + length);
  }
  // A NUL-terminated text, at most `limit` characters.
  std::string c_string(uint64_t offset, size_t limit, const char* part) const {
    need(offset, 1, part);
    std::string text;
    // The end of the data also ends the text, so a missing NUL is no error; only a start at or
    // past the end throws.
    for (uint64_t at = offset; at < size_ && data_[at] && text.size() < limit; ++at)
      text += static_cast<char>(data_[at]);
    return text;
  }
  [[noreturn]] void fail(const std::string& problem) const { throw MODULE_ERROR(what_ + ": " + problem); }

 private:
  const uint8_t* data_;
  size_t size_;
  std::string what_;
};
