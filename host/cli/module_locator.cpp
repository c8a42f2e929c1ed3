/*
 * Turns an optional path into the path of the module to run, taking a path or $GAUGEHOST_MODULE as
 * given and otherwise searching a short list of places for a file that exists.
 */
#include "host/cli/module_locator.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "host/core/host_error.h"

namespace {

// readlink writes no terminating zero, hence the spare byte and the line that sets it. An empty
// result means the link could not be read.
std::string executable_directory() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  path[length] = 0;
  return std::filesystem::path(path).parent_path().string();
}

}  // namespace

std::vector<std::string> module_candidates() {
  std::vector<std::string> candidates;
  if (const char* environment = std::getenv("GAUGEHOST_MODULE"); environment && *environment)
    candidates.push_back(environment);
  std::string file = std::string(GAUGEHOST_MODULE_NAME) + ".so";
  if (std::string directory = executable_directory(); !directory.empty()) {
    candidates.push_back(directory + "/" + file);
    candidates.push_back(directory + "/../lib/gaugehost/" + file);
  }
  candidates.push_back(GAUGEHOST_BUILT_MODULE);
  return candidates;
}

// The search starts only when the variable is unset or empty, so module_candidates then yields
// just the paths around the executable and the build's own.
std::string module_locate(const std::optional<std::string>& given) {
  if (given) return *given;
  // Named on purpose: used as it is, even if it is not there.
  if (const char* environment = std::getenv("GAUGEHOST_MODULE"); environment && *environment)
    return environment;
  std::vector<std::string> candidates = module_candidates();
  for (const std::string& candidate : candidates) {
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  std::string tried;
  for (const std::string& candidate : candidates) tried += "\n  " + candidate;
  throw HOST_INPUT_ERROR("no gauge module given (--module), and none found at:" + tried);
}
