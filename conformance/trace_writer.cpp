/*
 * Turns values into the text of trace lines, and saves and loads whole traces. The formatters
 * build their text digit by digit without the C library's number formatting. A trace is stored as
 * plain lines, each ended by a single newline, and reading splits it at the same character.
 */
#include "conformance/trace_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

std::string hex_u64(uint64_t value) {
  static const char digits[] = "0123456789abcdef";
  char text[24];
  int n = 0;
  // Digits come out lowest first and are reversed below: 0x2a yields 'a', then '2'. Testing at the
  // end lets zero still give one digit.
  do {
    text[n++] = digits[value & 0xF];
    value >>= 4;
  } while (value);
  std::string out = "0x";
  while (n) out += text[--n];
  return out;
}

// From the bits alone, so every build spells a value the same way.
std::string hex_double(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  std::string sign = bits >> 63 ? "-" : "";
  int exponent = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  if (exponent == 0x7FF) return sign + (fraction ? "nan(" + hex_u64(fraction) + ")" : "inf");
  if (exponent == 0 && fraction == 0) return sign + "0x0p+0";
  // Subnormals have a stored exponent of 0 but the scale of -1022, with a leading 0 in place of 1.
  // For 12.0 the stored exponent is 1026, giving +3.
  int power = exponent ? exponent - 1023 : -1022;
  std::string digits;
  static const char hex[] = "0123456789abcdef";
  // The mask covers this digit and all below it, so trailing zeros are dropped. For 12.0 the first
  // digit is 8, nothing remains, and the result is 0x1.8p+3.
  for (int shift = 48; shift >= 0 && (fraction & ((uint64_t{1} << (shift + 4)) - 1)); shift -= 4)
    digits += hex[(fraction >> shift) & 0xF];
  std::string out = sign + (exponent ? "0x1" : "0x0");
  if (!digits.empty()) out += "." + digits;
  out += "p";
  out += power < 0 ? "-" : "+";
  out += std::to_string(power < 0 ? -power : power);
  return out;
}

// Widening is exact, so a float prints as the double of equal value; even the smallest float
// becomes a normal 0x1p-149.
std::string hex_float(float value) { return hex_double(static_cast<double>(value)); }

std::string hex_bytes(const void* bytes, size_t count) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  const auto* b = static_cast<const uint8_t*>(bytes);
  for (size_t i = 0; i < count; ++i) {
    out += hex[b[i] >> 4];
    out += hex[b[i] & 0xF];
  }
  return out;
}

std::string quoted(const char* text, size_t limit) {
  if (!text) return "null";
  static const char hex[] = "0123456789abcdef";
  std::string out = "\"";
  // The limit counts input bytes, not escaped output, and is tested before the byte is read, so
  // text need not be terminated within it. A cut leaves no mark.
  for (size_t i = 0; i < limit && text[i]; ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

bool TRACE::write(const std::string& path, std::string* error) const {
  std::string temporary = path + ".part";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) {
    *error = "cannot write " + temporary + ": " + std::strerror(errno);
    return false;
  }
  bool ok = true;
  for (const std::string& line : lines_)
    ok = ok && std::fwrite(line.data(), 1, line.size(), file) == line.size() && std::fputc('\n', file) != EOF;
  // fclose comes first so that it runs even after a failed write; it can itself fail while
  // flushing.
  ok = std::fclose(file) == 0 && ok;
  if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(path.c_str());  // Windows renames over no existing file
    ok = std::rename(temporary.c_str(), path.c_str()) == 0;
  }
  if (!ok) {
    std::remove(temporary.c_str());
    *error = "cannot write " + path;
  }
  return ok;
}

bool trace_read(const std::string& path, std::vector<std::string>* lines, std::string* error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    *error = "cannot read " + path;
    return false;
  }
  // Lines are added to what the vector already holds. An empty file succeeds and adds none.
  for (std::string line; std::getline(file, line);) lines->push_back(line);
  return true;
}
