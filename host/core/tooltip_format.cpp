/*
 * Expands a tooltip message whose inserts look like %1 or %1!5.2f!, in the style of the Windows
 * FormatMessage function. tooltip_format walks the text once, copying plain characters and
 * resolving escapes. For an insert, conversion_parse splits the directive into a CONVERSION,
 * starred fields are filled from the arguments, and conversion_apply prints the value. An insert
 * that cannot be parsed or lacks an argument appears in the result as it was written.
 */
#include "host/core/tooltip_format.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "model/numeric.h"

namespace {

// One printf conversion, parsed so that only what was parsed is handed on.
struct CONVERSION {
  std::string flags;
  int width = -1;      // -1: none; -2: from the next argument
  int precision = -1;  // likewise
  bool wide = false;   // l, ll or I64: 64-bit integers
  char conversion = 0;
};

// Returns false and leaves `out` alone when no number stands at `at`, so the caller's default
// survives.
bool parse_number(std::string_view directive, size_t& at, int& out) {
  if (at < directive.size() && directive[at] == '*') {
    ++at;
    out = -2;
    return true;
  }
  if (at >= directive.size() || !std::isdigit(static_cast<unsigned char>(directive[at]))) return false;
  int value = 0;
  while (at < directive.size() && std::isdigit(static_cast<unsigned char>(directive[at]))) {
    value = value * 10 + (directive[at++] - '0');
    if (value > 4096) return false;  // no tooltip needs wider fields
  }
  out = value;
  return true;
}

// Reads flags, width, precision, size and one letter, in that order. For "-08.3lld" that gives
// flags "-0", width 8, precision 3, wide set and conversion 'd'.
bool conversion_parse(std::string_view directive, CONVERSION& out) {
  size_t at = 0;
  while (at < directive.size() && std::strchr("-+ #0", directive[at])) out.flags += directive[at++];
  parse_number(directive, at, out.width);
  if (at < directive.size() && directive[at] == '.') {
    ++at;
    // As in printf, a dot without digits means precision 0, not a missing precision.
    if (!parse_number(directive, at, out.precision)) out.precision = 0;
  }
  std::string_view rest = directive.substr(at);
  // Longer sizes must come before their own prefixes: if "l" were tried before "ll", "lld" would
  // leave "ld" and be refused.
  for (std::string_view size : {"I64", "ll", "hh", "l", "h", "w", "I32"})
    if (rest.substr(0, size.size()) == size) {
      out.wide = size == "I64" || size == "ll" || size == "l";
      rest.remove_prefix(size.size());
      break;
    }
  // Exactly one letter may remain. 'n' and 'p' are not in the list, so every accepted conversion
  // prints a number, a character or text.
  if (rest.size() != 1 || !std::strchr("diuxXocCsSfFeEgGaA", rest[0])) return false;
  out.conversion = rest[0];
  return true;
}

// %s of a number, as the formatter would see it printed.
std::string number_text(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

std::string conversion_apply(const CONVERSION& c, const TOOLTIP_VALUE& value) {
  // Built from parsed pieces only, so no text of the module reaches printf
  // as a format.
  std::string format = "%" + c.flags;
  if (c.width >= 0) format += std::to_string(c.width);
  if (c.precision >= 0) format += "." + std::to_string(c.precision);
  char conversion = c.conversion;
  // Text given to a numeric conversion counts as 0.
  double number = value.is_text ? 0.0 : value.number;
  // Leaves room for the widest field, 4096, or for the whole text. snprintf cuts anything longer
  // and still ends it with a NUL.
  std::vector<char> out(4200 + (value.is_text ? value.text.size() : 0));
  switch (conversion) {
    case 'd':
    case 'i':
      format += "lld";
      std::snprintf(out.data(), out.size(), format.c_str(),
                    static_cast<long long>(c.wide ? truncate_to_i64(number) : truncate_to_i32(number)));
      break;
    case 'u':
    case 'x':
    case 'X':
    case 'o': {
      // An argument slot read as unsigned: a negative 32-bit value wraps.
      unsigned long long bits = c.wide ? static_cast<uint64_t>(truncate_to_i64(number))
                                       : static_cast<uint32_t>(truncate_to_i32(number));
      // The value is already cut to its size, so one 64-bit format serves both: -1 under "x"
      // prints ffffffff, under "llx" sixteen f's.
      format += "ll";
      format += conversion;
      std::snprintf(out.data(), out.size(), format.c_str(), bits);
      break;
    }
    case 'c':
    case 'C':
      format += 'c';
      std::snprintf(out.data(), out.size(), format.c_str(),
                    static_cast<int>(static_cast<unsigned char>(truncate_to_i32(number))));
      break;
    case 's':
    case 'S': {
      std::string text = value.is_text ? value.text : number_text(value.number);
      format += 's';
      std::snprintf(out.data(), out.size(), format.c_str(), text.c_str());
      break;
    }
    default:
      format += conversion;
      std::snprintf(out.data(), out.size(), format.c_str(), number);
      break;
  }
  return out.data();
}

}  // namespace

std::string tooltip_format(std::string_view format, const std::vector<TOOLTIP_VALUE>& arguments) {
  std::string out;
  size_t i = 0;
  while (i < format.size()) {
    char ch = format[i];
    if (ch != '%' || i + 1 >= format.size()) {
      out += ch;
      ++i;
      continue;
    }
    char next = format[i + 1];
    switch (next) {
      case '0': return out;  // ends the message here
      case 'n': out += "\r\n"; i += 2; continue;
      case 'r': out += '\r'; i += 2; continue;
      case 't': out += '\t'; i += 2; continue;
      case '%':
      case '.':
      case '!':
      case ' ':
        out += next;
        i += 2;
        continue;
    }
    // An unknown escape yields just its percent sign; the next character is handled as plain text
    // on the next pass.
    if (next < '1' || next > '9') {
      out += ch;
      ++i;
      continue;
    }
    size_t at = i + 1;
    int number = 0;
    // Stops after two digits, so %123 is insert 12 followed by a plain "3".
    while (at < format.size() && std::isdigit(static_cast<unsigned char>(format[at])) && number < 10)
      number = number * 10 + (format[at++] - '0');
    std::string_view directive = "s";
    if (at < format.size() && format[at] == '!') {
      size_t close = format.find('!', at + 1);
      // Without a closing mark the directive has no end, so the rest of the message is copied
      // unchanged.
      if (close == std::string_view::npos) {
        out += format.substr(i);
        return out;
      }
      directive = format.substr(at + 1, close - at - 1);
      at = close + 1;
    }
    std::string_view written = format.substr(i, at - i);
    // Moving on before the insert is judged lets each later `continue` resume behind it.
    i = at;
    CONVERSION c;
    if (number < 1 || number > static_cast<int>(arguments.size()) || !conversion_parse(directive, c)) {
      out += written;
      continue;
    }
    // As in printf, a starred width and precision come first: %1!*.*s!
    // takes its width from insert 1, its precision from 2, its text from 3.
    size_t next_argument = static_cast<size_t>(number) - 1;
    auto starred = [&](int& field) {
      if (field != -2) return true;
      if (next_argument >= arguments.size()) return false;
      const TOOLTIP_VALUE& v = arguments[next_argument++];
      int64_t wanted = truncate_to_i32(v.is_text ? 0.0 : v.number);
      // Brings the field into 0 to 4096: -5 becomes 5 and 5000 becomes 903. The 64-bit type lets
      // the lowest 32-bit value be negated without overflow.
      field = static_cast<int>((wanted < 0 ? -wanted : wanted) % 4097);
      return true;
    };
    // Width must be taken before precision, as both advance next_argument, and the value comes
    // after them. With a single argument, %1!*d! spends it on the width and is copied as written.
    if (!starred(c.width) || !starred(c.precision) || next_argument >= arguments.size()) {
      out += written;
      continue;
    }
    out += conversion_apply(c, arguments[next_argument]);
  }
  return out;
}
