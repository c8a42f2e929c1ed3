// wsprintfA: formatted text into a buffer the caller sizes, at most 1024
// characters and a NUL, as Windows' own. It knows Windows' small set of
// conversions: %c %d %i %u %x %X %s and %%, with the flags - 0 #, a width, a
// precision for numbers (minimum digits) and for texts (maximum length), and
// the size prefixes l and h. No floating point, as on Windows. Numbers go
// through std::to_chars: the module formats one on every frame.
#include <charconv>
#include <cstdarg>
#include <cstring>

#include "platform/win32.h"

namespace {

constexpr int WSPRINTF_LIMIT = 1024;

struct OUTPUT {
  char* buffer;
  int length = 0;

  void put(char c, int count = 1) {
    for (; count > 0 && length < WSPRINTF_LIMIT; --count) buffer[length++] = c;
  }
  void put(const char* text, int count) {
    for (int i = 0; i < count && length < WSPRINTF_LIMIT; ++i) buffer[length++] = text[i];
  }
};

struct CONVERSION {
  bool left = false, zero = false, alternate = false;
  int width = 0, precision = -1;
};

// Pads `body` (with its sign or prefix kept in front of zero padding).
void put_field(OUTPUT& out, const CONVERSION& conversion, const char* prefix, int prefix_length, const char* body,
               int body_length) {
  int digits = conversion.precision > body_length ? conversion.precision : body_length;
  int padding = conversion.width - prefix_length - digits;
  if (!conversion.left && !conversion.zero) out.put(' ', padding);
  out.put(prefix, prefix_length);
  if (!conversion.left && conversion.zero) out.put('0', padding);
  out.put('0', digits - body_length);
  out.put(body, body_length);
  if (conversion.left) out.put(' ', padding);
}

void put_number(OUTPUT& out, const CONVERSION& conversion, char type, va_list& args) {
  char digits[24];
  const char* prefix = "";
  int prefix_length = 0;
  std::to_chars_result end;
  if (type == 'd' || type == 'i') {
    int32_t value = va_arg(args, int32_t);
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    if (value < 0) prefix = "-", prefix_length = 1;
    end = std::to_chars(digits, digits + sizeof digits, magnitude);
  } else {
    uint32_t value = va_arg(args, uint32_t);
    end = std::to_chars(digits, digits + sizeof digits, value, type == 'u' ? 10 : 16);
    if (type == 'X')
      for (char* c = digits; c < end.ptr; ++c)
        if (*c >= 'a' && *c <= 'f') *c = static_cast<char>(*c - 'a' + 'A');
    if (conversion.alternate && type != 'u' && value != 0)
      prefix = type == 'X' ? "0X" : "0x", prefix_length = 2;
  }
  put_field(out, conversion, prefix, prefix_length, digits, static_cast<int>(end.ptr - digits));
}

}  // namespace

int wsprintfA(char* buffer, const char* format, ...) {
  va_list args;
  va_start(args, format);
  OUTPUT out{buffer};
  for (const char* f = format; *f && out.length < WSPRINTF_LIMIT; ++f) {
    if (*f != '%') {
      out.put(*f);
      continue;
    }
    CONVERSION conversion;
    const char* start = f++;
    for (;; ++f) {
      if (*f == '-') conversion.left = true;
      else if (*f == '0') conversion.zero = true;
      else if (*f == '#') conversion.alternate = true;
      else break;
    }
    while (*f >= '0' && *f <= '9') conversion.width = conversion.width * 10 + (*f++ - '0');
    if (*f == '.') {
      conversion.precision = 0;
      while (*++f >= '0' && *f <= '9') conversion.precision = conversion.precision * 10 + (*f - '0');
    }
    if (*f == 'l' || *f == 'h') ++f;  // every integer is 32 bits wide here
    switch (*f) {
      case 'd': case 'i': case 'u': case 'x': case 'X':
        put_number(out, conversion, *f, args);
        break;
      case 'c': {
        char c = static_cast<char>(va_arg(args, int));
        put_field(out, CONVERSION{conversion.left, false, false, conversion.width, -1}, "", 0, &c, 1);
        break;
      }
      case 's': {
        const char* text = va_arg(args, const char*);
        if (!text) text = "(null)";
        int length = static_cast<int>(strnlen(text, WSPRINTF_LIMIT));
        if (conversion.precision >= 0 && conversion.precision < length) length = conversion.precision;
        put_field(out, CONVERSION{conversion.left, false, false, conversion.width, -1}, "", 0, text, length);
        break;
      }
      case '%':
        out.put('%');
        break;
      default:
        // An unknown conversion is copied as it stands.
        if (!*f) --f;
        out.put(start, static_cast<int>(f - start + 1));
        break;
    }
  }
  va_end(args);
  buffer[out.length] = '\0';
  return out.length;
}
