// wsprintfA: formatted text into a buffer the caller sizes, at most 1024
// characters and a NUL, as Windows' own. The conversions it shares with
// printf (%d, %u, %x, %X, %s, %c, with flags and widths) behave the same, so
// the C library formats them.
#include <cstdarg>
#include <cstdio>

#include "platform/win32.h"

int wsprintfA(char* buffer, const char* format, ...) {
  constexpr int LIMIT = 1024;
  va_list args;
  va_start(args, format);
  int written = std::vsnprintf(buffer, LIMIT + 1, format, args);
  va_end(args);
  if (written < 0) {
    buffer[0] = '\0';
    return 0;
  }
  return written > LIMIT ? LIMIT : written;
}
