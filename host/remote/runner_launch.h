// How this system starts a build's runner. On Linux a native runner runs
// as it is and a Windows one under Wine, in gaugehost's own prefix; on
// Windows both Windows runners run as they are, and a Linux module cannot
// run at all. The one place where gaugehost's two systems part on this.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/remote/module_build.h"

struct RUNNER_LAUNCH {
  std::vector<std::string> arguments;    // what runs the runner, and the runner, without its options
  std::vector<std::string> environment;  // NAME=VALUE, all of it
  std::vector<std::string> writable;     // folders its processes must write (Wine's prefix)
  bool emulated = false;                 // under Wine: module paths are Windows paths
  // Each module's path and the file the runner opens for it (Windows: a
  // copy, removed by runner_launch_end).
  std::map<std::string, std::string> modules;
};

// The builds whose runners gaugehost starts on this system, in the
// order --version names them.
std::vector<MODULE_BUILD> runner_launch_builds();

// Why a build's runner cannot run here, as a message about a module of
// that build goes on ("a Windows module runs under Wine, which is not
// installed: ...", "it runs only on Linux ..."); none when it can.
std::optional<std::string> runner_launch_refusal(const MODULE_BUILD& build);

// Throws HOST_INPUT_ERROR when the runner's means (Wine and its prefix)
// cannot be made ready.
RUNNER_LAUNCH runner_launch(const MODULE_BUILD& build, const std::string& program);

// A module's path as the runner started so opens it, the same each time
// for the same path. On Windows the runner opens a copy, made here the
// first time: a DLL that is loaded cannot be replaced there, and a gauge
// developer rebuilds theirs while gaugehost runs it.
std::string runner_launch_module_path(RUNNER_LAUNCH& launch, const std::string& path);
// Once the runner has ended: removes the copies.
void runner_launch_end(RUNNER_LAUNCH& launch);
