// The Windows box: the runner starts in a job object of its own that
// ends with gaugehost (kill on close) and that it cannot leave, holding
// only its two pipe ends and its standard error, with no console. The
// job lets it start no process at all and keeps it from the desktop and
// the clipboard, and the runner runs on a token of low integrity, which
// may read the user's files but write none of them, nor the user's
// registry keys. What Windows offers no cheap and safe means for is the
// network: only an AppContainer keeps a process off it, and a runner in
// one could read no module but those given to it file by file; the README
// says so. --no-sandbox keeps the job, so the runner still ends whole, but
// not the rest.
#include "host/sandbox/runner_sandbox.h"

#include "host/system/process_windows.h"

struct RUNNER_SANDBOX::SYSTEM {
  WINDOWS_PROCESS started;
};

RUNNER_SANDBOX::RUNNER_SANDBOX(const RUNNER_SANDBOX_SPEC& spec) : system_(std::make_unique<SYSTEM>()) {
  PROCESS_SPEC program{.arguments = spec.arguments, .environment = spec.environment, .input = spec.input,
                       .output = spec.output};
  try {
    system_->started =
        windows_process_start(program, WINDOWS_LIMITS{.alone = spec.confined, .low_integrity = spec.confined});
  } catch (const SYSTEM_ERROR& e) {
    throw RUNNER_SANDBOX_ERROR("cannot start " + spec.arguments.front() + ": " + e.what());
  }
  missing_ = system_->started.refused;
}

RUNNER_SANDBOX::RUNNER_SANDBOX(int pid) : system_(std::make_unique<SYSTEM>()) {
  system_->started.process =
      OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
}

RUNNER_SANDBOX::~RUNNER_SANDBOX() { reap_within(0); }

SYSTEM_HANDLE RUNNER_SANDBOX::ended_handle() const {
  HANDLE process = system_->started.process;
  return process ? reinterpret_cast<SYSTEM_HANDLE>(process) : SYSTEM_HANDLE_NONE;
}

RUNNER_SANDBOX::REAPED RUNNER_SANDBOX::reap_within(int64_t ms) {
  REAPED reaped;
  if (!system_->started.process) return reaped;
  PROCESS_END end = windows_process_reap(system_->started, ms, reaped.killed);
  if (!reaped.killed) reaped.end = end;
  return reaped;
}
