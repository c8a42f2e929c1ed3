#include "host/remote/runner_launch.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>

#include "host/core/host_error.h"
#include "host/system/paths.h"
#include "host/system/process.h"

namespace {

namespace fs = std::filesystem;

// A program on the PATH, as the shell would find it.
std::optional<std::string> program_on_path(const std::string& name) {
  std::string dirs = environment_get("PATH").value_or("/usr/bin:/bin");
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (dir.empty()) dir = ".";
    std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return std::nullopt;
}

// Wine's own settings for every program gaugehost runs under it: its
// private prefix, no debug output, no offer to install Mono or Gecko, and
// no display, since a runner opens no window.
std::vector<std::string> wine_environment(const std::string& prefix) {
  std::vector<std::string> env;
  for (std::string entry : environment_all()) {
    for (const char* drop : {"WINEPREFIX=", "WINEDEBUG=", "WINEDLLOVERRIDES=", "DISPLAY=", "WAYLAND_DISPLAY="})
      if (entry.starts_with(drop)) entry.clear();
    if (!entry.empty()) env.push_back(entry);
  }
  env.push_back("WINEPREFIX=" + prefix);
  env.push_back("WINEDEBUG=-all");
  env.push_back("WINEDLLOVERRIDES=mscoree,mshtml=");
  return env;
}

// gaugehost's own Wine prefix, made on first use. Several gaugehosts may
// start at once: the first makes it while the others wait on the lock.
std::string wine_prefix_ready(const std::string& wine) {
  std::string root = cache_directory() + "/gaugehost";
  std::string prefix = root + "/wine";
  std::error_code error;
  fs::create_directories(root, error);
  if (error) throw HOST_INPUT_ERROR("cannot make " + root + " for gaugehost's Wine prefix: " + error.message());
  std::string marker = prefix + "/.gaugehost-ready";
  if (fs::exists(marker)) return prefix;
  int lock = open((root + "/wine.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lock >= 0) flock(lock, LOCK_EX);
  if (!fs::exists(marker)) {
    std::cerr << "gaugehost: making a Wine prefix for Windows modules in " << prefix << " (once; about 10 s)"
              << std::endl;
    fs::remove_all(prefix, error);
    std::vector<std::string> env = wine_environment(prefix);
    // wineboot makes the prefix; the registry is on disk once the Wine
    // server it started has finished.
    auto quietly = [&](std::vector<std::string> args) {
      try {
        CHILD_PROCESS child(PROCESS_SPEC{.arguments = args, .environment = env,
                                         .errors = PROCESS_SPEC::ERRORS::DISCARDED});
        PROCESS_END end = child.reap_within(300000);
        return end.how == PROCESS_END::HOW::EXITED && end.code == 0;
      } catch (const SYSTEM_ERROR&) {
        return false;
      }
    };
    std::string bin = fs::path(wine).parent_path().string();
    bool made = quietly({bin + "/wineboot", "--init"});
    quietly({bin + "/wineserver", "--wait"});
    if (!made || !fs::exists(prefix + "/system.reg")) {
      if (lock >= 0) close(lock);
      throw HOST_INPUT_ERROR("Wine could not make its prefix in " + prefix +
                             ": check that the Debian packages wine, wine64 and wine32:i386 are installed");
    }
    std::ofstream(marker).put('\n');
  }
  if (lock >= 0) close(lock);
  return prefix;
}

}  // namespace

std::vector<MODULE_BUILD> runner_launch_builds() {
  return {{MODULE_SYSTEM::LINUX, 64}, {MODULE_SYSTEM::LINUX, 32}, {MODULE_SYSTEM::WINDOWS, 32},
          {MODULE_SYSTEM::WINDOWS, 64}};
}

std::optional<std::string> runner_launch_refusal(const MODULE_BUILD& build) {
  if (build.system == MODULE_SYSTEM::LINUX || program_on_path("wine")) return std::nullopt;
  return std::string("runs under Wine, which is not installed: install the Debian packages wine and wine64") +
         (build.bits == 32 ? ", and wine32:i386 for 32-bit DLLs" : "");
}

RUNNER_LAUNCH runner_launch(const MODULE_BUILD& build, const std::string& program) {
  if (build.system == MODULE_SYSTEM::LINUX) return {.arguments = {program}, .environment = environment_all()};
  std::string wine = program_on_path("wine").value_or("wine");
  std::string prefix = wine_prefix_ready(wine);
  // Wine writes its prefix, and its server's socket in a folder it makes
  // in /tmp.
  return {.arguments = {wine, program}, .environment = wine_environment(prefix), .writable = {prefix, "/tmp"},
          .emulated = true};
}

std::string runner_launch_module_path(RUNNER_LAUNCH& launch, const std::string& path) {
  if (!launch.emulated) return path;
  std::error_code error;
  std::string absolute = fs::absolute(path, error).lexically_normal().string();
  // Wine's drive Z: is the Unix root.
  return "Z:" + absolute;
}

// Linux lets a mapped file be replaced: the runner opens the module itself.
void runner_launch_end(RUNNER_LAUNCH&) {}
