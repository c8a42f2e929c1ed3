/*
 * Answers, for POSIX, where the program and its cache folder are, and reads the environment,
 * handing bytes on unconverted.
 */
#include "host/system/paths.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

extern char** environ;

std::string executable_directory() {
  char path[PATH_MAX];
  // readlink adds no terminating zero, so one byte is held back for the one set below.
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  path[length] = 0;
  return path_text(std::filesystem::path(path).parent_path());
}

std::string cache_directory() {
  // A relative XDG_CACHE_HOME is passed over, as it would depend on the working folder; an unset
  // or empty HOME leads to /tmp.
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/') return xdg;
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.cache";
  return "/tmp";
}

std::optional<std::string> environment_get(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

std::vector<std::string> environment_all() {
  std::vector<std::string> all;
  for (char** e = environ; *e; ++e) all.push_back(*e);
  return all;
}

const char* library_suffix() { return ".so"; }
