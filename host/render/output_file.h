// Files gaugehost writes, with the reason of a failure in the message
// ("no space left on device") rather than a library's "Write Error".
//
// A file the user names is replaced only through a temporary name beside
// it, renamed over it once complete, and only when it is a regular file
// the user may write, or does not exist yet. A character device or a pipe
// (/dev/stdout, a FIFO some program reads) is written in place, as asked:
// renaming over one would put a file where the device was. A symbolic
// link is followed, so the link stays and the file it names is replaced.
// Anything else is refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Throws HOST_INPUT_ERROR, "PATH: cannot write WHAT: REASON", when the
// path cannot take the output; a command calls it before its work, so a
// refused path costs nothing.
void output_file_check(const std::string& path, const std::string& what);

// Checks as above, then writes `bytes` to the path by the rules above.
void output_file_write(const std::string& path, std::string_view bytes, const std::string& what);

// Writes a new file straight to `path`, in a directory the caller owns;
// 0, or the errno of the failure (the file is then removed), for the
// caller's own message.
int output_file_write_new(const std::string& path, std::string_view bytes);

// strerror's text for `error`, as the rest of a message reads: lower case.
std::string output_error_text(int error);
