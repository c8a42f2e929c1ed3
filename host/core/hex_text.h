// Ids and flag words as gauge builders write them: "0x1015B".
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

inline std::string hex_text(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}
