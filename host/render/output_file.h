// Files gaugehost writes, with the reason of a failure in the message
// ("no space left on device") rather than a library's "Write Error".
//
// The rules of replacing a file the user names are the system's
// (host/system/files.h): through a temporary name beside it, a device or
// a pipe written in place, a link followed, anything else refused.
#pragma once

#include <string>
#include <string_view>

// Throws HOST_INPUT_ERROR, "PATH: cannot write WHAT: REASON", when the
// path cannot take the output; a command calls it before its work, so a
// refused path costs nothing.
void output_file_check(const std::string& path, const std::string& what);

// Checks as above, then writes `bytes` to the path by the rules above.
void output_file_write(const std::string& path, std::string_view bytes, const std::string& what);
