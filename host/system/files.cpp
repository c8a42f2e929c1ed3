#include "host/system/files.h"

#include <cctype>
#include <cstring>

// strerror's text, as the rest of a message reads: lower case.
std::string file_error_text(int error) {
  std::string text = std::strerror(error);
  // "No space left on device", but "I/O error" as it is.
  if (text.size() > 1 && std::isupper(static_cast<unsigned char>(text[0])) &&
      std::islower(static_cast<unsigned char>(text[1])))
    text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}
