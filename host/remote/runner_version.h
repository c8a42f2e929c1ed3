// gaugehost --version: its own build, and what each build's runner that it
// finds says of its own, asked with --version (a Windows one under Wine),
// so that a report names every program that could have drawn a picture.
#pragma once

#include <string>
#include <vector>

#include "host/remote/module_build.h"

struct RUNNER_VERSION {
  std::string build;    // "linux64"
  std::string program;  // the runner found; empty if none
  std::string answer;   // its version, "1.0.0 (commit ...)"; empty when it gave none
  std::string problem;  // why there is no answer: not found, no Wine, did not start or answer
};

RUNNER_VERSION runner_version_ask(const MODULE_BUILD& build);

// The four builds gaugehost has runners for, in the order it names them.
std::vector<MODULE_BUILD> runner_builds();

// gaugehost's line, then a line for each build's runner.
std::string version_report();
