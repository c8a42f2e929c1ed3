/*
 * Finds gauge libraries on disk in two ways: the module gaugehost runs by default, and the library
 * a panel line names. The first returns an explicit choice without looking at the disk, and
 * otherwise takes the first regular file from a fixed list of candidates. The second goes folder
 * by folder, and a match in an earlier folder ends the search even if a later folder holds a
 * closer one. Both return path text and load nothing.
 */
#include "host/session/module_locator.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "host/core/gauge_host.h"
#include "host/core/host_error.h"
#include "host/core/name_suggest.h"
#include "host/remote/runner_process.h"
#include "host/system/paths.h"

// Called from module_locate, this list holds no environment entry, since a value that is not empty
// has been returned there already.
std::vector<std::string> module_candidates() {
  std::vector<std::string> candidates;
  std::optional<std::string> environment = environment_get("GAUGEHOST_MODULE");
  if (environment && !environment->empty()) candidates.push_back(*environment);
  std::string file = std::string(GAUGEHOST_MODULE_NAME) + library_suffix();
  // With an empty directory the joined path would start at the root of the file system, so both
  // entries are left out.
  if (std::string directory = executable_directory(); !directory.empty()) {
    candidates.push_back(directory + "/" + file);
    candidates.push_back(directory + "/../lib/gaugehost/" + file);
  }
#if defined(GAUGEHOST_BUILT_MODULE)
  candidates.push_back(GAUGEHOST_BUILT_MODULE);
#endif
  return candidates;
}

std::string module_locate(const std::optional<std::string>& given) {
  if (given) return *given;
  // Named on purpose: used as it is, even if it is not there.
  if (std::optional<std::string> environment = environment_get("GAUGEHOST_MODULE"); environment && !environment->empty())
    return *environment;
  std::vector<std::string> candidates = module_candidates();
  for (const std::string& candidate : candidates) {
    std::error_code error;
    if (std::filesystem::is_regular_file(path_of(candidate), error)) return candidate;
  }
  std::string tried;
  for (const std::string& candidate : candidates) tried += "\n  " + candidate;
  throw HOST_INPUT_ERROR("no gauge module given (--module), and none found at:" + tried);
}

std::optional<std::string> module_find_by_name(const std::string& name, const std::string& panel_file,
                                                const std::vector<std::string>& gauge_folders) {
  namespace fs = std::filesystem;
  // A name that walks out of its folder names no library in it.
  if (name.empty() || name.find_first_of("/\\") != std::string::npos || name == "." || name == "..")
    return std::nullopt;
  std::vector<fs::path> folders;
  // A bare file name has an empty parent path, which the loop below turns into ".".
  folders.push_back(path_of(panel_file).parent_path());
  for (const std::string& folder : gauge_folders) folders.push_back(path_of(folder));
  if (std::string directory = executable_directory(); !directory.empty()) folders.push_back(path_of(directory));
  for (const fs::path& folder : folders) {
    fs::path here = folder.empty() ? fs::path(".") : folder;
    std::error_code error;
    // The exact spelling is probed before the folder is listed, so an exact .dll wins over a .so
    // in another case.
    for (const char* extension : {".so", ".dll"})
      if (fs::is_regular_file(here / path_of(name + extension), error)) return path_text(here / path_of(name + extension));
    // The name in another case before its other build, a .so before a
    // .dll, and then by file name: the same choice whatever order the
    // folder lists.
    std::vector<std::pair<int, std::string>> matches;
    for (fs::directory_iterator it(here, error), end; !error && it != end; it.increment(error)) {
      const fs::path& file = it->path();
      std::string extension = name_lower(path_text(file.extension()));
      std::error_code type_error;
      if ((extension == ".so" || extension == ".dll") && fs::is_regular_file(file, type_error) &&
          module_name_matches(name, path_text(file)))
        matches.push_back({(name_equal_any_case(path_text(file.stem()), name) ? 0 : 2) + (extension == ".dll"),
                           path_text(file)});
    }
    // Pairs compare by rank, then by path. The rank is 0 or 1 for the same name as .so or .dll,
    // and 2 or 3 for the looser match, so gauge.dll (1) beats GAUGEx64.so (2) for GAUGE.
    if (!matches.empty()) return std::min_element(matches.begin(), matches.end())->second;
  }
  return std::nullopt;
}
