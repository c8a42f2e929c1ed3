/*
 * Turns the text of a panel INI file into a PANEL_CONFIG, or throws HOST_INPUT_ERROR naming the
 * source and, where there is one, the line. panel_ini_read loads the file and passes it to
 * panel_ini_parse, which runs inih over it: inih pulls lines through ini_read_line and hands each
 * name=value pair to ini_pair. Both callbacks share one INI_READ, which holds the position, the
 * windows so far and the first error. They record errors instead of throwing, so the parse runs on
 * and panel_ini_parse throws afterwards.
 */
#include "host/cli/panel_ini.h"

#include <ini.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "host/core/host_error.h"

namespace {

std::string trim(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return std::string(text.substr(begin, end - begin));
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The loop runs one step past the last character so that the final piece is added too. Empty
// pieces are kept: "1,,2" gives three parts, "1," gives two and an empty text gives one, so a
// count of parts also catches stray commas.
std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at = 0; at <= text.size(); ++at)
    if (at == text.size() || text[at] == separator) {
      parts.push_back(trim(text.substr(start, at - start)));
      start = at + 1;
    }
  return parts;
}

// The whole text must be the number: "12px" stops before the end and is refused, as are "+5", an
// empty text and a value beyond 32 bits. "-5" is accepted, so callers check the range themselves.
std::optional<int32_t> integer(const std::string& text) {
  int32_t value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// "WindowNN" (any case) gives NN.
std::optional<int> numbered(std::string_view name, std::string_view prefix) {
  // `prefix` must be in lower case. "Window07" gives 7; "window" alone and "Window Titles" give
  // nothing. The limit of four digits keeps std::stoi within range, so it cannot throw.
  std::string low = lower(name);
  if (low.size() <= prefix.size() || low.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  std::string digits = low.substr(prefix.size());
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }) ||
      digits.size() > 4)
    return std::nullopt;
  return std::stoi(digits);
}

// A window while its section is being read. The gauges are keyed by number so that they come out
// in that order, whatever the order of their lines.
struct WINDOW_READ {
  PANEL_WINDOW_CONFIG window;
  bool has_size = false;
  std::map<int, PANEL_GAUGE_CONFIG> gauges;
  std::map<std::string, int> keys;  // key -> line, to find repeats
};

// `text` is a view, so the caller's text must outlive the parse. by_section points into `windows`,
// which is why that is a deque: adding a window at its end leaves the earlier ones where they are,
// while a vector could move them.
struct INI_READ {
  std::string source;
  std::string_view text;
  size_t at = 0;
  int line = 0;
  std::string error;  // the first one, with its line
  std::deque<WINDOW_READ> windows;  // keeps its elements in place
  std::map<std::string, WINDOW_READ*> by_section;

  std::string where(int at_line) const { return source + ":" + std::to_string(at_line); }
  void fail(const std::string& what) {
    if (error.empty()) error = where(line) + ": " + what;
  }
};

// inih's reader: one line per call, so the line count is where we are.
char* ini_read_line(char* buffer, int size, void* stream) {
  // Follows the contract of fgets: fills the buffer up to and including the newline, ends it with
  // a zero and returns null at the end of the text.
  auto* read = static_cast<INI_READ*>(stream);
  if (read->at >= read->text.size()) return nullptr;
  size_t end = read->text.find('\n', read->at);
  size_t stop = end == std::string_view::npos ? read->text.size() : end + 1;
  std::string_view line = read->text.substr(read->at, stop - read->at);
  read->at = stop;
  ++read->line;
  // One byte more for the terminating zero. The message also allows for "\r\n", so a buffer of 200
  // is reported as 197 characters. A line refused here is passed on as empty, which keeps inih's
  // line count in step with ours.
  if (line.size() + 1 > static_cast<size_t>(size)) {
    read->fail("the line is longer than " + std::to_string(size - 3) + " characters");
    line = line.substr(0, 0);
  }
  // inih reads C strings, so it would take the line as ending at the NUL and ignore the rest.
  if (line.find('\0') != std::string_view::npos) {
    read->fail("the line holds a NUL byte");
    line = line.substr(0, 0);
  }
  std::memcpy(buffer, line.data(), line.size());
  buffer[line.size()] = 0;
  return buffer;
}

// `a` and `b` are written only when both numbers are good, so a bad line leaves the window's
// values as they were.
bool read_pair(INI_READ& read, const std::string& key, const std::string& value, int32_t& a,
               int32_t& b) {
  std::vector<std::string> parts = split(value, ',');
  std::optional<int32_t> first = parts.size() == 2 ? integer(parts[0]) : std::nullopt;
  std::optional<int32_t> second = parts.size() == 2 ? integer(parts[1]) : std::nullopt;
  if (!first || !second) {
    read.fail(key + " must be two whole numbers separated by a comma, not \"" + value + "\"");
    return false;
  }
  a = *first;
  b = *second;
  return true;
}

// Reads "TIVERON_GAUGE!Fuel, 800, 110, 150" as module, gauge, x, y and width; without a fifth part
// the height keeps its default. The gauge is stored only once every check has passed.
void read_gauge(INI_READ& read, WINDOW_READ& window, int number, const std::string& key,
                const std::string& value) {
  std::vector<std::string> parts = split(value, ',');
  PANEL_GAUGE_CONFIG gauge;
  gauge.source = read.where(read.line);
  size_t bang = parts.empty() ? std::string::npos : parts[0].find('!');
  if (parts.size() < 4 || parts.size() > 5 || bang == std::string::npos || bang == 0 ||
      bang + 1 == parts[0].size()) {
    read.fail(key + " must read MODULE!Gauge, x, y, width[, height], not \"" + value + "\"");
    return;
  }
  gauge.module = trim(parts[0].substr(0, bang));
  gauge.gauge = trim(parts[0].substr(bang + 1));
  // In the order of the parts after the name: parts[1] goes to x and parts[4], if given, to the
  // height. The count check above keeps the index within these four.
  int32_t* fields[] = {&gauge.x, &gauge.y, &gauge.width, &gauge.height};
  for (size_t i = 1; i < parts.size(); ++i) {
    std::optional<int32_t> n = integer(parts[i]);
    if (!n) {
      read.fail(key + ": \"" + parts[i] + "\" is not a whole number");
      return;
    }
    *fields[i - 1] = *n;
  }
  if (gauge.width <= 0 || gauge.height < 0) {
    read.fail(key + ": the width must be above 0 and the height 0 or more");
    return;
  }
  window.gauges[number] = std::move(gauge);
}

// Returns 1 even after a failure, because 0 would make inih report the line as a syntax error of
// its own; the real message is already in INI_READ.
int ini_pair(void* user, const char* section_name, const char* name, const char* raw_value) {
  auto* read = static_cast<INI_READ*>(user);
  std::string section = section_name ? section_name : "";
  auto found = read->by_section.find(lower(section));
  if (found == read->by_section.end()) {
    std::optional<int> number = numbered(section, "window");
    if (!number) return 1;  // not ours
    // Section names are matched as text, so [Window1] and [Window01] arrive here as two sections,
    // but both number 1.
    for (const WINDOW_READ& w : read->windows)
      if (w.window.number == *number) {
        read->fail("window " + std::to_string(*number) + " is configured twice");
        return 1;
      }
    // The window is created by the first pair of its section, so its source line is that pair's
    // and not the header's.
    WINDOW_READ& added = read->windows.emplace_back();
    added.window.number = *number;
    added.window.source = read->where(read->line);
    found = read->by_section.emplace(lower(section), &added).first;
  }
  WINDOW_READ& window = *found->second;
  std::string key = lower(trim(name ? name : ""));
  std::string value = trim(raw_value ? raw_value : "");
  // try_emplace leaves an existing entry alone, so `at` still holds the line where the key first
  // stood.
  if (auto [at, added] = window.keys.try_emplace(key, read->line); !added) {
    read->fail(key + " is given twice in [" + section + "] (first on line " +
               std::to_string(at->second) + ")");
    return 1;
  }
  PANEL_WINDOW_CONFIG& w = window.window;
  if (key == "size") {
    if (read_pair(*read, key, value, w.width, w.height)) {
      window.has_size = true;
      if (w.width <= 0 || w.height <= 0) read->fail("size must be above 0 in both directions");
    }
  } else if (key == "position") {
    if (read_pair(*read, key, value, w.x, w.y) && (w.x < 0 || w.y < 0))
      read->fail("position must be 0 or more in both directions");
  } else if (key == "visible") {
    if (value == "1" || lower(value) == "yes" || lower(value) == "true")
      w.visible = true;
    else if (value == "0" || lower(value) == "no" || lower(value) == "false")
      w.visible = false;
    else
      read->fail("visible must be 1 or 0, not \"" + value + "\"");
  } else if (key == "ident") {
    if (value.empty()) read->fail("ident is empty");
    w.ident = value;
  } else if (key == "background_color") {
    std::vector<std::string> parts = split(value, ',');
    uint32_t colour = 0;
    bool good = parts.size() == 3;
    for (size_t i = 0; good && i < 3; ++i) {
      std::optional<int32_t> c = integer(parts[i]);
      good = c && *c >= 0 && *c <= 255;
      // Packs red, green and blue into one number, red highest: 46,48,52 becomes 0x2E3034.
      if (good) colour = colour << 8 | static_cast<uint32_t>(*c);
    }
    if (good)
      w.background = colour;
    else
      read->fail("background_color must be three numbers from 0 to 255 (red, green, blue), not \"" +
                 value + "\"");
  } else if (std::optional<int> number = numbered(key, "gauge")) {
    read_gauge(*read, window, *number, key, value);
  }
  // A key that matches no branch is passed over without an error.
  return 1;
}

}  // namespace

PANEL_CONFIG panel_ini_parse(std::string_view text, const std::string& source) {
  INI_READ read;
  read.source = source;
  read.text = text;
  int result = ini_parse_stream(ini_read_line, &read, ini_pair, &read);
  // ini_pair never returns 0, so a positive result is the number of a line inih itself could not
  // read. An error already recorded is kept in preference to it.
  if (read.error.empty() && result > 0)
    read.error = read.where(result) + ": not a section header or a name=value line";
  if (read.error.empty() && result < 0) read.error = source + ": cannot be read";
  if (!read.error.empty()) throw HOST_INPUT_ERROR(read.error);

  PANEL_CONFIG config;
  config.source = source;
  // Windows keep the order of the file. A missing size can only be told now, since the line may
  // stand anywhere in the section.
  for (WINDOW_READ& w : read.windows) {
    if (!w.has_size)
      throw HOST_INPUT_ERROR(w.window.source + ": window " + std::to_string(w.window.number) +
                             " has no size");
    for (auto& [number, gauge] : w.gauges) w.window.gauges.push_back(std::move(gauge));
    config.windows.push_back(std::move(w.window));
  }
  if (config.windows.empty())
    throw HOST_INPUT_ERROR(source + ": no [WindowNN] section, so there is nothing to show");
  return config;
}

PANEL_CONFIG panel_ini_read(const std::string& path) {
  // Takes the error instead of letting is_directory throw; a path that is not there falls through
  // to the open below, which gives the system's reason.
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored))
    throw HOST_INPUT_ERROR(path + ": is a directory, not a panel configuration");
  std::ifstream file(path, std::ios::binary);
  if (!file) throw HOST_INPUT_ERROR(path + ": cannot read the panel configuration: " + std::strerror(errno));
  std::ostringstream text;
  text << file.rdbuf();
  if (file.bad()) throw HOST_INPUT_ERROR(path + ": cannot read the panel configuration");
  return panel_ini_parse(text.str(), path);
}
