// gaugehost's end of a runner: the process started with pipes on its
// standard input and output, under Wine for a Windows module, and the
// messages exchanged with it. Every wait has a deadline; a runner that
// dies, hangs or says something malformed ends in RUNNER_LOST, which says
// what became of it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/remote/module_build.h"
#include "host/remote/runner_launch.h"
#include "host/runner/runner_messages.h"
#include "host/sandbox/runner_sandbox.h"
#include "host/system/process.h"

class RUNNER_LOST : public std::runtime_error {
 public:
  RUNNER_LOST(const std::string& what, std::optional<RUNNER_LAST_WORDS> words)
      : std::runtime_error(what), last_words(words) {}
  std::optional<RUNNER_LAST_WORDS> last_words;  // when it said what it was running
};

struct RUNNER_OPTIONS {
  uint32_t deadline_ms = 10000;  // per request, and the runner's own watchdog
  uint32_t start_deadline_ms = 120000;  // start and load, Wine's start among them
  bool sandbox = true;  // false: --no-sandbox
};

// From $GAUGEHOST_RUNNER_DEADLINE_MS, where set, and --no-sandbox.
RUNNER_OPTIONS runner_options_from_environment();
// --no-sandbox, for every runner this process starts.
void runner_sandbox_disable();

class RUNNER_PROCESS {
 public:
  // Finds the runner for the build and starts it; for a Windows build,
  // under Wine in gaugehost's own prefix. Throws HOST_INPUT_ERROR when the
  // runner or Wine is missing (with what to install), RUNNER_LOST when it
  // does not start.
  RUNNER_PROCESS(const MODULE_BUILD& build, const RUNNER_OPTIONS& options);
  // For tests: a process already started on these pipes.
  RUNNER_PROCESS(int pid, SYSTEM_HANDLE to_runner, SYSTEM_HANDLE from_runner, const RUNNER_OPTIONS& options);
  ~RUNNER_PROCESS();
  RUNNER_PROCESS(const RUNNER_PROCESS&) = delete;
  RUNNER_PROCESS& operator=(const RUNNER_PROCESS&) = delete;

  const RUNNER_HELLO& hello() const { return hello_; }
  const RUNNER_OPTIONS& options() const { return options_; }
  // What the runner must be told of a module path: a Windows path for
  // Wine; on Windows, a copy's (see runner_launch_module_path).
  std::string module_path_for_runner(const std::string& path);

  // Sends a request and waits for its reply: DONE's message, FAILED as
  // RUNNER_FAILED, anything else as RUNNER_LOST. `what` names the request
  // in messages.
  std::vector<uint8_t> request(const std::vector<uint8_t>& message, const std::string& what, bool starting = false);
  // The same in two steps, for requests sent ahead of their replies: the
  // runner answers in the order it was asked. A runner gone before a send
  // is RUNNER_LOST with no words; its last words are in the replies
  // before.
  void send(const std::vector<uint8_t>& message);
  std::vector<uint8_t> answer(const std::string& what, bool starting = false);

 private:
  void hello_wait();
  bool read_exactly(uint8_t* data, size_t size, int64_t deadline_ms);
  [[noreturn]] void lost(const std::string& what, const std::string& during,
                         std::optional<RUNNER_LAST_WORDS> words = std::nullopt);
  std::string ending();
  // Waits up to `ms` for the runner to end, and ends its box past that.
  RUNNER_SANDBOX::REAPED reap_within(int64_t ms);

  std::unique_ptr<RUNNER_SANDBOX> box_;
  PIPE_END to_, from_;
  RUNNER_OPTIONS options_;
  RUNNER_LAUNCH launch_;
  std::string program_;
  RUNNER_HELLO hello_;
};

// FAILED: what the runner's core threw.
class RUNNER_FAILED : public std::runtime_error {
 public:
  RUNNER_FAILED(RUNNER_FAILURE kind, const std::string& what) : std::runtime_error(what), kind(kind) {}
  RUNNER_FAILURE kind;
};

// Where gaugehost looks for a build's runner, in order, and the first
// that is there.
std::vector<std::string> runner_candidates(const MODULE_BUILD& build);
std::optional<std::string> runner_find(const MODULE_BUILD& build);

// "SIGSEGV, a bad memory access"; for Windows, the exception's name.
std::string runner_code_text(bool windows, uint32_t code);
