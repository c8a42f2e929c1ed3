// The conformance trace: one line per observation, in a canonical text form
// that every build writes byte for byte the same when it behaves the same.
// Doubles are written in hexadecimal floating point by our own formatter,
// so no C library's rounding or spelling of infinities and NaNs shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// "0x1.8p+3", "-0x0p+0", "inf", "-inf", "nan(0x8000000000000)", "-nan(…)".
std::string hex_double(double value);
std::string hex_float(float value);
std::string hex_u64(uint64_t value);  // "0x2a"
std::string hex_bytes(const void* bytes, size_t count);  // "00ff…"
// Text in double quotes, with every byte outside printable ASCII, the quote
// and the backslash written \xNN.
std::string quoted(const char* text, size_t limit = 256);

class TRACE {
 public:
  void line(const std::string& text) { lines_.push_back(text); }
  const std::vector<std::string>& lines() const { return lines_; }
  // Writes all lines, through a temporary file renamed into place.
  bool write(const std::string& path, std::string* error) const;

 private:
  std::vector<std::string> lines_;
};

// The lines of a trace written earlier, or false with a message.
bool trace_read(const std::string& path, std::vector<std::string>* lines, std::string* error);
