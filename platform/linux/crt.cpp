// strcpy_s as the Windows C runtime has it: a copy that never runs past the
// destination's size. A copy that would not fit leaves an empty string.
#include <cerrno>
#include <cstring>

#include "platform/win32.h"

int strcpy_s(char* destination, size_t size, const char* source) {
  if (!destination || size == 0) return EINVAL;
  if (!source) {
    destination[0] = '\0';
    return EINVAL;
  }
  size_t length = std::strlen(source);
  if (length >= size) {
    destination[0] = '\0';
    return ERANGE;
  }
  std::memcpy(destination, source, length + 1);
  return 0;
}
