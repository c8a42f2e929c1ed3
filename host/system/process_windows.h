// How gaugehost starts a program on Windows, for CHILD_PROCESS and for a
// runner's sandbox (host/sandbox/runner_sandbox_windows.cpp), which asks
// for more limits.
#pragma once

#include <windows.h>

#include "host/system/process.h"

struct WINDOWS_LIMITS {
  // The job lets it start no process of its own, nor reach the desktop,
  // the clipboard or other programs' windows.
  bool alone = false;
  // Started with a copy of gaugehost's token at low integrity, which
  // writes no file, folder or registry key of the user's.
  bool low_integrity = false;
};

struct WINDOWS_PROCESS {
  HANDLE process = nullptr;
  HANDLE job = nullptr;  // null where the system would not put it in one
  // What the system refused of the limits asked for, in words.
  std::vector<std::string> refused;
};

// Starts the program in a job that ends when gaugehost lets go of it or
// goes itself and that none of its processes can leave, holding only the
// handles of `spec` and without a console. Throws SYSTEM_ERROR. The
// spec's input and output are closed in gaugehost whatever happens.
WINDOWS_PROCESS windows_process_start(const PROCESS_SPEC& spec, const WINDOWS_LIMITS& limits);

// Waits up to `ms` for it to end, and past that ends it; then ends all
// else in its job and closes both handles. `killed`: it had to be ended.
PROCESS_END windows_process_reap(WINDOWS_PROCESS& started, int64_t ms, bool& killed);
