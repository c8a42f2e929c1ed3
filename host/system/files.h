// Writing files by gaugehost's rules, in the system's own calls. A file
// the user names is replaced only through a temporary name beside it,
// renamed over it once whole, and only when it is a regular file the user
// may write, or is new. A device (a terminal, NUL or CON, /dev/stdout) or
// a pipe is written in place: renaming over one would put a file where
// the device was. A symbolic link is followed, so the link stays and the
// file it names is replaced. Anything else is refused, with the reason.
//
// Every function takes UTF-8 paths and returns "" or the reason it
// failed, in the system's words as the end of a message reads ("no space
// left on device", "access is denied").
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

enum class FILE_KIND { MISSING, REGULAR, DIRECTORY, DEVICE, OTHER };

// What is at `path`, a link followed; MISSING also when it cannot be told.
FILE_KIND file_kind(const std::string& path);

enum class FILE_OUTPUT_WAY { REPLACE, IN_PLACE, REFUSED };

struct FILE_OUTPUT {
  FILE_OUTPUT_WAY way = FILE_OUTPUT_WAY::REFUSED;
  std::string file;    // REPLACE: the file replaced (a link's file, not the link)
  std::string reason;  // REFUSED: why
};

// How `path` would take an output, by the rules above.
FILE_OUTPUT file_output_plan(const std::string& path);

// Writes `bytes` over the device or pipe at `path`.
std::string file_write_in_place(const std::string& path, std::string_view bytes);
// Writes a temporary file beside `file` and renames it over `file`; on a
// failure the temporary is gone again.
std::string file_replace(const std::string& file, std::string_view bytes);
// Writes `path` straight, in a folder the caller owns; on a failure the
// file is removed.
std::string file_write_new(const std::string& path, std::string_view bytes);

// Opens `path` to be written a piece at a time, new in a folder the
// caller owns (a file already there is refused); null with the reason in
// `failure`. A failed write through it leaves its errno, told in words by
// file_error_text.
std::FILE* file_open_new(const std::string& path, std::string& failure);
std::string file_error_text(int error);

// Everything below `root`, as "/"-separated paths relative to it, sorted;
// each entry by its own name, a link not followed, so it names itself.
// Empty when `root` cannot be read.
std::vector<std::string> directory_tree(const std::string& root);
// Removes the entries of `root` that directory_tree listed, deepest first
// so that each folder is empty when its turn comes, and then `root`;
// what cannot be removed stays.
void directory_tree_remove(const std::string& root, const std::vector<std::string>& names);

// Puts two folders in each other's place at once. False where the system
// or the file system cannot, with nothing changed.
bool directory_exchange(const std::string& a, const std::string& b);
