#include "host/remote/runner_launch.h"

#include "host/system/paths.h"

std::vector<MODULE_BUILD> runner_launch_builds() { return {{MODULE_SYSTEM::WINDOWS, 32}, {MODULE_SYSTEM::WINDOWS, 64}}; }

std::optional<std::string> runner_launch_refusal(const MODULE_BUILD& build) {
  if (build.system == MODULE_SYSTEM::WINDOWS) return std::nullopt;
  return std::string("runs only on Linux, with the Linux gaugehost: on Windows gaugehost runs Windows DLLs, so give "
                     "it the module's DLL");
}

RUNNER_LAUNCH runner_launch(const MODULE_BUILD&, const std::string& program) {
  return {.arguments = {program}, .environment = environment_all()};
}

std::string runner_launch_module_path(const RUNNER_LAUNCH&, const std::string& path) { return path; }
