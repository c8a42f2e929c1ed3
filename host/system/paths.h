// Paths and the user's folders, as this system has them. Inside gaugehost
// every path is UTF-8 text; it becomes the system's own form only here
// and in the other system interfaces beside this one, so a name of any
// script survives on Windows, whose file calls take UTF-16.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// UTF-8 text to the system's path, and back; on POSIX the bytes as they are.
inline std::filesystem::path path_of(std::string_view text) {
  return std::filesystem::path(std::u8string_view(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}
inline std::string path_text(const std::filesystem::path& path) {
  std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// The folder gaugehost's own program is in; empty when it cannot be told.
std::string executable_directory();

// The user's folder for files gaugehost may make again at any time:
// $XDG_CACHE_HOME (else ~/.cache) on POSIX, %LOCALAPPDATA% on Windows.
std::string cache_directory();

// An environment variable, in UTF-8; none when unset.
std::optional<std::string> environment_get(const char* name);
// Every variable, NAME=VALUE, for a program started with the same.
std::vector<std::string> environment_all();

// A shared library's file name ending here: ".so", ".dll".
const char* library_suffix();
