/*
 * Has the runner on Windows open a private copy of the module's file in place of the file itself.
 * runner_launch gives the command line and environment, runner_launch_module_path makes a copy
 * when a path is first asked for and records it in launch.modules, and runner_launch_end deletes
 * the recorded copies. The end must come after the runner's process is gone, since Windows does
 * not delete a DLL that is loaded.
 */
#include "host/remote/runner_launch.h"

#include <atomic>
#include <filesystem>

#include "host/system/paths.h"
#include "host/system/process.h"

namespace fs = std::filesystem;

namespace {

// %LOCALAPPDATA%\gaugehost\modules: a folder for each copy, named for the
// gaugehost that made it.
fs::path copies_folder() { return path_of(cache_directory()) / "gaugehost" / "modules"; }

// Copies that a gaugehost killed outright left.
void stale_copies_remove() {
  std::error_code error;
  for (fs::directory_iterator it(copies_folder(), error), end; !error && it != end; it.increment(error)) {
    std::string name = path_text(it->path().filename());
    size_t dash = name.find('-');
    // Only names of one to nine digits and then a dash pass, such as "1234-0"; nine digits fit an
    // int, so stoi cannot overflow. Without a dash, find gives npos, which is above 9.
    if (dash == 0 || dash > 9 || name.find_first_not_of("0123456789") != dash) continue;
    int pid = std::stoi(name.substr(0, dash));
    std::error_code ignored;
    if (pid != process_id() && !process_alive(pid)) fs::remove_all(it->path(), ignored);
  }
}

// Keeps folders apart within one process, "1234-0" and then "1234-1", so modules with the same
// file name do not collide.
std::atomic<unsigned> copies_made{0};

}  // namespace

std::vector<MODULE_BUILD> runner_launch_builds() { return {{MODULE_SYSTEM::WINDOWS, 32}, {MODULE_SYSTEM::WINDOWS, 64}}; }

std::optional<std::string> runner_launch_refusal(const MODULE_BUILD& build) {
  if (build.system == MODULE_SYSTEM::WINDOWS) return std::nullopt;
  return std::string("runs only on Linux, with the Linux gaugehost: on Windows gaugehost runs Windows DLLs, so give "
                     "it the module's DLL");
}

RUNNER_LAUNCH runner_launch(const MODULE_BUILD&, const std::string& program) {
  return {.arguments = {program}, .environment = environment_all()};
}

std::string runner_launch_module_path(RUNNER_LAUNCH& launch, const std::string& path) {
  if (auto known = launch.modules.find(path); known != launch.modules.end()) return known->second;
  stale_copies_remove();
  fs::path folder = copies_folder() / (std::to_string(process_id()) + "-" + std::to_string(copies_made++));
  fs::path copy = folder / path_of(path).filename();
  std::error_code error;
  fs::create_directories(folder, error);
  if (!error) fs::copy_file(path_of(path), copy, fs::copy_options::overwrite_existing, error);
  // A file that cannot be copied is opened as it is, and the runner says why it cannot.
  if (error) {
    // The path then maps to itself, which tells runner_launch_end that there is no folder to
    // delete.
    fs::remove_all(folder, error);
    return launch.modules[path] = path;
  }
  return launch.modules[path] = path_text(copy);
}

void runner_launch_end(RUNNER_LAUNCH& launch) {
  for (const auto& [path, opened] : launch.modules) {
    std::error_code ignored;
    if (opened != path) fs::remove_all(path_of(opened).parent_path(), ignored);
  }
  launch.modules.clear();
}
