/*
 * Turns the text of an INI panel file into a PANEL_CONFIG in two passes. First lines_read cuts the
 * text into lines and hands the name=value pairs through pair_read to key_read, which stores them
 * as written in a WINDOW_READ, while a shared INI_READ carries the position, the first error and
 * the warnings. Then, if no error was recorded, window_resolve converts each window to pixels and
 * gauges_check looks for gauges out of sight. The passes are separate because keys may come in any
 * order, so a window's size and scale are known only once its section has been read. Mistakes in
 * the first pass are recorded and reading goes on; the second pass throws at once.
 */
#include "host/session/panel_ini.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <climits>
#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

#include "host/core/host_error.h"
#include "host/core/name_suggest.h"
#include "host/system/paths.h"

namespace {

// Lines this long and more are a mistake, not two lines.
constexpr size_t PANEL_LINE_MAX = 200;

// The casts matter: isspace is undefined for a negative char, which a UTF-8 byte can be. Text of
// blanks alone gives an empty string.
std::string trim(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return std::string(text.substr(begin, end - begin));
}

// Running one step past the end closes the last part, so n separators give n + 1 parts: "20,,5"
// has an empty middle part, and empty text gives one empty part.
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

// The number must fill the whole text: "12px", "1.5", "+5" and values beyond 32 bits all give
// nullopt.
std::optional<int32_t> integer(const std::string& text) {
  int32_t value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// "WindowNN" (any case): whether a number follows the prefix, and NN when
// it has at most four digits.
bool has_number(std::string_view name, std::string_view prefix) {
  std::string low = name_lower(name);
  // The bare prefix is refused here, because all_of below is true for an empty range.
  if (low.size() <= prefix.size() || low.compare(0, prefix.size(), prefix) != 0) return false;
  return std::all_of(low.begin() + static_cast<std::ptrdiff_t>(prefix.size()), low.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

std::optional<int> numbered(std::string_view name, std::string_view prefix) {
  // Four digits keep stoi in range and the number within NUMBER_MAX. The length counts, not the
  // value: "window0007" is 7, "window00007" is refused.
  if (!has_number(name, prefix) || name.size() - prefix.size() > 4) return std::nullopt;
  return std::stoi(std::string(name.substr(prefix.size())));
}

// The keys gaugehost reads in a window section, and those real panels
// carry that mean nothing to a picture of the panel.
const std::vector<std::string> WINDOW_KEYS = {"size",    "size_mm", "position", "window_pos", "window_size",
                                              "visible", "ident",   "background_color"};
// key_read compares these with a lower-cased key, so entries must be in lower case. A key listed
// here is dropped without a warning.
const char* const WINDOW_KEYS_UNUSED[] = {"nomenu",      "sizeable",          "zorder",     "child_3d",
                                          "render_3d_window", "type",         "alpha_blend", "window_size_ratio",
                                          "pixel_size",  "no_luminous",       "zoom",       "hidden",
                                          "always_visible", "draggable",      "child_3d_window"};

// Numbers gaugehost takes in [WindowNN] and gaugeNN; beyond them the line
// would be dropped, so it is named instead.
constexpr int NUMBER_MAX = 9999;

struct PAIR {
  double a = 0, b = 0;
  int line = 0;
};

// One window section as written, before any scaling. The optionals tell a key that was not given
// from one given as 0, which window_resolve needs to choose between them.
struct WINDOW_READ {
  PANEL_WINDOW_CONFIG window;
  std::optional<PAIR> size, size_mm, window_size, position, window_pos;
  std::optional<int> placement;  // position=N, 0-8
  int placement_line = 0;
  // Ordered by number, which becomes the drawing order: gauge02 comes before gauge10 wherever they
  // stand in the section.
  std::map<int, PANEL_GAUGE_CONFIG> gauges;
  std::map<std::string, int> keys;  // key -> line, to find repeats
};

// The state of one parse, passed by reference through the reading functions. The text is a view,
// so the caller's buffer must outlive the reading.
struct INI_READ {
  std::string source;
  std::string_view text;
  size_t at = 0;
  int line = 0;
  std::string error;  // the first one, with its line
  std::vector<std::string> warnings;
  std::deque<WINDOW_READ> windows;  // keeps its elements in place
  // Keyed by the lower-cased section name. The pointers lead into windows, whose elements stay put
  // as a deque grows at its end; a vector would leave them dangling.
  std::map<std::string, WINDOW_READ*> by_section;
  std::set<std::string> skipped;  // sections not ours, warned of once

  std::string where(int at_line) const { return source + ":" + std::to_string(at_line); }
  // Records and returns, it does not throw: callers may go on and even store a bad value, because
  // panel_ini_parse throws before any of it is used. Later errors are dropped.
  void fail(const std::string& what) {
    if (error.empty()) error = where(line) + ": " + what;
  }
  void warn(const std::string& what) { warnings.push_back(where(line) + ": " + what); }
};

// A comment runs from "//" or ";" to the end of the line; panel files put
// them after values as well as on lines of their own.
std::string_view comment_cut(std::string_view line) {
  // npos is the largest size_t, so min gives the earlier mark, or npos when there is neither.
  // Nothing quotes a mark, so a value cannot contain one.
  size_t cut = std::min(line.find("//"), line.find(';'));
  if (cut == std::string_view::npos) return line;
  return line.substr(0, cut);
}

// The line as a panel's reader takes it: without its comment, and
// empty when it cannot be read (the first such mistake is the file's).
std::string_view line_readable(INI_READ& read, std::string_view line) {
  // The size still includes the line ending and any comment. With CR LF, 197 bytes of text make
  // 199 and pass, and 198 make 200 and fail, hence the 3 taken off in the message.
  if (line.size() >= PANEL_LINE_MAX) {
    read.fail("the line is longer than " + std::to_string(PANEL_LINE_MAX - 3) + " characters");
    return {};
  }
  if (line.find('\0') != std::string_view::npos) {
    read.fail("the line holds a NUL byte");
    return {};
  }
  return comment_cut(line);
}

std::optional<double> decimal(const std::string& text) {
  double value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  // from_chars also accepts "inf" and "nan", so the finite test is needed to keep them out of the
  // scaling.
  if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

// "W,H" of whole numbers, or of fractions; `one` allows a lone first number.
std::optional<PAIR> read_pair(INI_READ& read, const std::string& key, const std::string& value, bool fractions,
                              bool one = false) {
  std::vector<std::string> parts = split(value, ',');
  std::optional<double> first, second;
  // With `one`, a missing second number is stored as 0, which window_resolve takes as a height to
  // be worked out. Any other count leaves both empty and ends in the message below.
  if (parts.size() == 2 || (one && parts.size() == 1)) {
    if (fractions) {
      first = decimal(parts[0]);
      second = parts.size() == 2 ? decimal(parts[1]) : std::optional<double>(0);
    } else {
      std::optional<int32_t> a = integer(parts[0]);
      std::optional<int32_t> b = parts.size() == 2 ? integer(parts[1]) : std::optional<int32_t>(0);
      if (a) first = *a;
      if (b) second = *b;
    }
  }
  if (!first || !second) {
    read.fail(key + " must be two " + (fractions ? "fractions of the screen, 0 to 1," : "whole numbers") +
              " separated by a comma, not \"" + value + "\"");
    return std::nullopt;
  }
  return PAIR{*first, *second, read.line};
}

// Fills a local gauge and stores it only when all of it has parsed. "TIVERON_GAUGE!Attitude, 20,
// 110, 150" gives the module, the gauge name, x 20, y 110 and width 150; the height keeps its
// default.
void read_gauge(INI_READ& read, WINDOW_READ& window, int number, const std::string& key,
                const std::string& value) {
  std::vector<std::string> parts = split(value, ',');
  PANEL_GAUGE_CONFIG gauge;
  gauge.source = read.where(read.line);
  size_t bang = parts.empty() ? std::string::npos : parts[0].find('!');
  if (parts.size() < 3 || parts.size() > 5 || bang == std::string::npos || bang == 0 ||
      bang + 1 == parts[0].size()) {
    read.fail(key + " must read MODULE!Gauge, x, y[, width[, height]], not \"" + value + "\"");
    return;
  }
  gauge.module = trim(parts[0].substr(0, bang));
  gauge.gauge = trim(parts[0].substr(bang + 1));
  // The check above allows at most five parts, so i - 1 stays within these four fields.
  int32_t* fields[] = {&gauge.x, &gauge.y, &gauge.width, &gauge.height};
  for (size_t i = 1; i < parts.size(); ++i) {
    std::optional<int32_t> n = integer(parts[i]);
    if (!n) {
      read.fail(key + ": \"" + parts[i] + "\" is not a whole number");
      return;
    }
    *fields[i - 1] = *n;
  }
  // The width is tested only when given, since leaving it out is how a panel asks for the face's
  // own size.
  if ((parts.size() > 3 && gauge.width <= 0) || gauge.height < 0) {
    read.fail(key + ": the width must be above 0 and the height 0 or more");
    return;
  }
  window.gauges[number] = std::move(gauge);
}

// "window" with up to two edits, before a number: a window section typed
// wrong, which would otherwise be skipped as not ours.
bool looks_like_window(const std::string& section) {
  // For "Windw01" the digits are stripped and "windw" is one edit from "window". A name that
  // doesn't end in a digit is never taken for a window, so ordinary sections stay quiet.
  std::string low = name_lower(section);
  size_t digits = low.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(low[digits - 1]))) --digits;
  if (digits == low.size()) return false;
  return name_edit_distance(low.substr(0, digits), "window") <= 2;
}

// Called for each pair in a foreign section; the set lets the first call through and silences the
// rest. The digit search in the last message finds one, because looks_like_window demands a digit
// at the end.
void section_skip(INI_READ& read, const std::string& section) {
  if (!read.skipped.insert(name_lower(section)).second) return;
  if (has_number(section, "window"))
    read.warn("[" + section + "]: window numbers run from 00 to " + std::to_string(NUMBER_MAX) +
              "; the section is skipped");
  else if (looks_like_window(section))
    read.warn("[" + section + "] is not a window section and is skipped" +
              name_did_you_mean(section, {"Window" + section.substr(section.find_first_of("0123456789"))}));
}

// Expects a trimmed, lower-cased key that pair_read has found to be new in its section. Values are
// checked and stored here, and nothing is converted to pixels yet.
void key_read(INI_READ& read, WINDOW_READ& window, const std::string& section, const std::string& key,
              const std::string& value) {
  PANEL_WINDOW_CONFIG& w = window.window;
  if (key == "size") {
    window.size = read_pair(read, key, value, false);
    if (window.size && (window.size->a <= 0 || window.size->b <= 0))
      read.fail("size must be above 0 in both directions");
  } else if (key == "size_mm") {
    window.size_mm = read_pair(read, key, value, false, true);
    if (window.size_mm && (window.size_mm->a <= 0 || window.size_mm->b < 0))
      read.fail("size_mm must be above 0 in both directions");
  } else if (key == "window_size" || key == "window_pos") {
    std::optional<PAIR>& pair = key == "window_size" ? window.window_size : window.window_pos;
    pair = read_pair(read, key, value, true);
    if (pair && !(pair->a >= 0 && pair->a <= 1 && pair->b >= 0 && pair->b <= 1))
      read.fail(key + " is a fraction of the screen, 0 to 1 in both directions, not \"" + value + "\"");
    if (pair && key == "window_size" && (pair->a == 0 || pair->b == 0))
      read.fail("window_size must be above 0 in both directions");
  } else if (key == "position") {
    // A lone whole number is a placement code. "0,0" fails integer() at the comma and is read as a
    // pair, as is plain nonsense, which then gets the message about two numbers.
    if (std::optional<int32_t> code = integer(value)) {
      if (*code < 0 || *code > 8)
        read.fail("position=N places the window on the screen by a code from 0 (top left) to 8 (bottom right), "
                  "not " + value);
      window.placement = *code;
      window.placement_line = read.line;
    } else {
      window.position = read_pair(read, key, value, false);
      if (window.position && (window.position->a < 0 || window.position->b < 0))
        read.fail("position must be 0 or more in both directions");
    }
  } else if (key == "visible") {
    if (value == "1" || name_lower(value) == "yes" || name_lower(value) == "true")
      w.visible = true;
    else if (value == "0" || name_lower(value) == "no" || name_lower(value) == "false")
      w.visible = false;
    else
      read.fail("visible must be 1 or 0, not \"" + value + "\"");
  } else if (key == "ident") {
    if (value.empty()) read.fail("ident is empty");
    w.ident = value;
  } else if (key == "background_color") {
    std::vector<std::string> parts = split(value, ',');
    uint32_t colour = 0;
    bool good = parts.size() == 3;
    // Red ends up in the high byte: 46,48,52 builds 0x2E, then 0x2E30, then 0x2E3034. The loop
    // stops at the first bad part, and never starts unless there are three.
    for (size_t i = 0; good && i < 3; ++i) {
      std::optional<int32_t> c = integer(parts[i]);
      good = c && *c >= 0 && *c <= 255;
      if (good) colour = colour << 8 | static_cast<uint32_t>(*c);
    }
    if (good)
      w.background = colour;
    else
      read.fail("background_color must be three numbers from 0 to 255 (red, green, blue), not \"" + value + "\"");
  } else if (std::optional<int> number = numbered(key, "gauge")) {
    read_gauge(read, window, *number, key, value);
  } else if (has_number(key, "gauge")) {
    read.warn(key + ": gauge numbers run from 00 to " + std::to_string(NUMBER_MAX) + "; the gauge is skipped");
  } else if (std::find(std::begin(WINDOW_KEYS_UNUSED), std::end(WINDOW_KEYS_UNUSED), key) ==
             std::end(WINDOW_KEYS_UNUSED)) {
    std::vector<std::string> known = WINDOW_KEYS;
    // The typed digits are joined to "gauge", so that "guage05" can be answered with "gauge05" and
    // not with a number the user never wrote.
    size_t digits = key.find_first_of("0123456789");
    known.push_back("gauge" + (digits == std::string::npos ? std::string("00") : key.substr(digits)));
    read.warn("unknown key \"" + key + "\" in [" + section + "] is skipped" + name_did_you_mean(key, known));
  }
}

// A window comes into being with its first pair, so a header with nothing under it makes none.
// Sections match in any case, and a repeated header continues the same window. Pairs before the
// first header have an empty section name and are skipped quietly.
void pair_read(INI_READ& read, const std::string& section, std::string_view name, std::string_view raw_value) {
  auto found = read.by_section.find(name_lower(section));
  if (found == read.by_section.end()) {
    std::optional<int> number = numbered(section, "window");
    if (!number) {
      section_skip(read, section);
      return;
    }
    // [Window1] and [Window01] differ as names but share the number 1, which the lookup by name
    // cannot notice.
    for (const WINDOW_READ& w : read.windows)
      if (w.window.number == *number) {
        read.fail("window " + std::to_string(*number) + " is configured twice");
        return;
      }
    WINDOW_READ& added = read.windows.emplace_back();
    added.window.number = *number;
    added.window.source = read.where(read.line);
    found = read.by_section.emplace(name_lower(section), &added).first;
  }
  WINDOW_READ& window = *found->second;
  std::string key = name_lower(trim(name));
  std::string value = trim(raw_value);
  // try_emplace leaves the first entry alone, so the message can give its line. The test runs
  // before the key is interpreted and so covers unknown keys too.
  if (auto [at, added] = window.keys.try_emplace(key, read.line); !added) {
    read.fail(key + " is given twice in [" + section + "] (first on line " + std::to_string(at->second) + ")");
    return;
  }
  key_read(read, window, section, key, value);
}

// Reads the file line by line, as panel files are written: "[Section]"
// headers, NAME=VALUE (or NAME: VALUE) lines, comments, blank lines, and
// a UTF-8 byte order mark at the start. Each line stands on its own, as
// the simulator reads it, however far it is indented. Returns the first
// line that is none of these, 0 when there is none.
int lines_read(INI_READ& read) {
  std::string section;
  // Kept apart from read.error so that a more exact error wins, even one from a later line.
  int wrong = 0;
  while (read.at < read.text.size()) {
    size_t end = read.text.find('\n', read.at);
    // The line keeps its newline, which the length check counts and trim removes. The last line
    // may lack one.
    size_t stop = end == std::string_view::npos ? read.text.size() : end + 1;
    std::string_view line = read.text.substr(read.at, stop - read.at);
    read.at = stop;
    ++read.line;
    // This must come before the text is examined, or a header on the first line would not begin
    // with "[".
    if (read.line == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
    std::string text = trim(line_readable(read, line));
    // Lines that line_readable refused also arrive empty and are passed over here, their error
    // already recorded. "#" marks a comment only at the start of a line.
    if (text.empty() || text[0] == '#') continue;
    if (text[0] == '[') {
      size_t close = text.find(']');
      if (close != std::string::npos)
        section = text.substr(1, close - 1);
      else if (!wrong)
        wrong = read.line;
      continue;
    }
    // The first of either sign divides the line, so "ident=a:b" has the value "a:b".
    size_t split = text.find_first_of("=:");
    if (split == std::string::npos) {
      if (!wrong) wrong = read.line;
      continue;
    }
    pair_read(read, section, std::string_view(text).substr(0, split), std::string_view(text).substr(split + 1));
  }
  return wrong;
}

// Has no range check: callers pass 32-bit whole numbers, or fractions from 0 to 1 of the screen's
// size. Halves round away from zero.
int32_t rounded(double v) { return static_cast<int32_t>(std::lround(v)); }

// A design length in screen pixels, which must stay a 32-bit number.
int32_t scaled_pixels(double design, double unit, const std::string& where) {
  double v = std::round(design * unit);
  // The test must precede the cast, as converting a double beyond the range of int32_t is
  // undefined.
  if (!(v >= INT32_MIN && v <= INT32_MAX))
    throw HOST_INPUT_ERROR(where + ": scaled from the window's design size it lies beyond any screen");
  return static_cast<int32_t>(v);
}

// A window's pixel size, place and design units, from whichever keys the
// file gives: window_size and window_pos (fractions of the screen) over
// size and position (pixels), a placement code over neither; size_mm the
// units its gauges are placed in, the pixel size when nothing else gives it.
void window_resolve(WINDOW_READ& r) {
  // Relies on key_read's checks having passed, so the sizes divided by below are above 0. The
  // order matters: the units and the placement code need the pixel size, and the gauges need the
  // units.
  PANEL_WINDOW_CONFIG& w = r.window;
  if (r.window_size) {
    // A tiny fraction can round to 0 pixels. At least 1 keeps the window visible and the width
    // usable as a divisor.
    w.width = std::max(1, rounded(r.window_size->a * PANEL_SCREEN_WIDTH));
    w.height = std::max(1, rounded(r.window_size->b * PANEL_SCREEN_HEIGHT));
  } else if (r.size) {
    w.width = rounded(r.size->a);
    w.height = rounded(r.size->b);
  } else if (r.size_mm && r.size_mm->b > 0) {
    w.width = rounded(r.size_mm->a);
    w.height = rounded(r.size_mm->b);
  } else {
    throw HOST_INPUT_ERROR(w.source + ": window " + std::to_string(w.number) +
                           " has no size: give size_mm=W,H (its design size), size=W,H (pixels) or "
                           "window_size=W,H (fractions of the screen)");
  }
  if (r.size_mm) {
    // One number gives the width; the height keeps the window's shape.
    double design_height = r.size_mm->b > 0 ? r.size_mm->b : r.size_mm->a * w.height / w.width;
    // With size=1000,440 and a lone size_mm=1024, the design height is 1024 * 440 / 1000 = 450.56,
    // so both units come to about 0.977 and gauges keep their proportions.
    w.unit_x = w.width / r.size_mm->a;
    w.unit_y = w.height / design_height;
  }
  if (r.window_pos) {
    w.x = rounded(r.window_pos->a * PANEL_SCREEN_WIDTH);
    w.y = rounded(r.window_pos->b * PANEL_SCREEN_HEIGHT);
  } else if (r.position) {
    w.x = rounded(r.position->a);
    w.y = rounded(r.position->b);
  } else if (r.placement) {
    // 0 1 2 across the top, 3 4 5 through the middle, 6 7 8 along the bottom.
    w.x = static_cast<int32_t>(std::max<int64_t>(0, (int64_t{PANEL_SCREEN_WIDTH} - w.width) * (*r.placement % 3) / 2));
    // The row takes 0, half or all of the free space: code 7 is row 2, column 1, so it sits at the
    // bottom centre. A window larger than the screen has negative free space and goes to 0. The
    // 64-bit product holds even for a huge window, where doubling would overflow 32 bits.
    w.y = static_cast<int32_t>(std::max<int64_t>(0, (int64_t{PANEL_SCREEN_HEIGHT} - w.height) * (*r.placement / 3) / 2));
  }
  // At 1000 pixels for 1024 units, x 20 becomes 19.53 and rounds to 20, and width 150 becomes
  // 146.48 and rounds to 146.
  for (auto& [number, gauge] : r.gauges) {
    gauge.x = scaled_pixels(gauge.x, w.unit_x, gauge.source);
    gauge.y = scaled_pixels(gauge.y, w.unit_y, gauge.source);
    // 0 means not given and must stay 0. A width that was given is held at 1 or more, so that
    // scaling cannot turn it into "not given".
    if (gauge.width > 0) gauge.width = std::max(1, scaled_pixels(gauge.width, w.unit_x, gauge.source));
    if (gauge.height > 0) gauge.height = std::max(1, scaled_pixels(gauge.height, w.unit_y, gauge.source));
  }
}

// A gauge that lies wholly outside its window is never seen.
void gauges_check(INI_READ& read, const WINDOW_READ& r) {
  const PANEL_WINDOW_CONFIG& w = r.window;
  for (const auto& [number, gauge] : r.gauges) {
    // Edges that only touch count as outside: x equal to the window's width, or x -150 with width
    // 150. Without a width or height the far edge is unknown, so that side is not judged. The sums
    // are 64-bit because a position plus a length can pass the 32-bit limit.
    bool outside = gauge.x >= w.width || gauge.y >= w.height ||
                   (gauge.width > 0 && gauge.x + static_cast<int64_t>(gauge.width) <= 0) ||
                   (gauge.height > 0 && gauge.y + static_cast<int64_t>(gauge.height) <= 0);
    if (outside)
      read.warnings.push_back(gauge.source + ": gauge \"" + gauge.gauge + "\" at " + std::to_string(gauge.x) +
                              ", " + std::to_string(gauge.y) + " lies outside its window (" +
                              std::to_string(w.width) + " x " + std::to_string(w.height) + " pixels)");
  }
}

}  // namespace

PANEL_CONFIG panel_ini_parse(std::string_view text, const std::string& source) {
  INI_READ read;
  read.source = source;
  read.text = text;
  int wrong = lines_read(read);
  // A line of unknown form is reported only if nothing more exact went wrong.
  if (read.error.empty() && wrong > 0) read.error = read.where(wrong) + ": not a section header or a name=value line";
  if (!read.error.empty()) throw HOST_INPUT_ERROR(read.error);

  PANEL_CONFIG config;
  config.source = source;
  // gauges_check needs the pixel values from window_resolve and must run before the gauges are
  // moved out. The warnings are moved after the loop, since it can still add to them.
  for (WINDOW_READ& w : read.windows) {
    window_resolve(w);
    gauges_check(read, w);
    for (auto& [number, gauge] : w.gauges) w.window.gauges.push_back(std::move(gauge));
    config.windows.push_back(std::move(w.window));
  }
  config.warnings = std::move(read.warnings);
  // Reached for an empty file, for one with foreign sections alone, and for window headers with no
  // pairs under them.
  if (config.windows.empty())
    throw HOST_INPUT_ERROR(source + ": no [WindowNN] section, so there is nothing to show");
  return config;
}

PANEL_CONFIG panel_ini_read(const std::string& path) {
  std::error_code ignored;
  // On some systems a directory opens like a file and fails only when read, so it is caught first
  // with a clearer message.
  if (std::filesystem::is_directory(path_of(path), ignored))
    throw HOST_INPUT_ERROR(path + ": is a directory, not a panel configuration");
  // Binary mode passes the bytes on unchanged; trim later removes the CR of a CR LF ending.
  std::ifstream file(path_of(path), std::ios::binary);
  if (!file) throw HOST_INPUT_ERROR(path + ": cannot read the panel configuration: " + std::strerror(errno));
  std::ostringstream text;
  text << file.rdbuf();
  if (file.bad()) throw HOST_INPUT_ERROR(path + ": cannot read the panel configuration");
  return panel_ini_parse(text.str(), path);
}
