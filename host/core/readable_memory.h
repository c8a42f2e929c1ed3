// Reads of a module's records that cannot fault. A module's pointers are
// whatever its author left in them: before the host follows one, it asks
// the system whether the bytes behind it can be read, so a list without
// its end or a count past its table is an error rather than a crash.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

// Whether every byte of [address, address + size) can be read.
bool memory_readable(const void* address, size_t size);

template <typename RECORD>
bool record_readable(const RECORD* record, size_t count = 1) {
  return record && count <= SIZE_MAX / sizeof(RECORD) && memory_readable(record, count * sizeof(RECORD));
}

// The text at `text`, up to its NUL or `max` bytes; nullopt if it runs
// into memory that cannot be read first.
std::optional<std::string> memory_text(const char* text, size_t max);
