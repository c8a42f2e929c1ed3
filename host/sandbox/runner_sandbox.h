// A runner's sandbox, as a browser keeps its plugins: the runner and
// everything its module starts live in a box that holds its two pipe ends
// and its standard error, reads what it needs, writes no file, opens no
// network, sees and signals no process outside, and ends whole when the
// runner ends or gaugehost goes.
//
// On Linux the box is new user, PID, network, IPC and mount namespaces
// with a Landlock ruleset (a seccomp filter where the kernel has no
// Landlock); where the kernel refuses a part, the rest still holds and
// `limits` says what is missing. On Windows it is a job object that ends
// with gaugehost and lets the runner start no process, and a token of low
// integrity, which writes none of the user's files (see
// runner_sandbox_windows.cpp). This is the one interface both go behind.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/system/process.h"

struct RUNNER_SANDBOX_SPEC {
  std::vector<std::string> arguments;  // the program first
  std::vector<std::string> environment;
  // Become the runner's standard input and output; gaugehost's copies
  // are closed once the runner has them.
  SYSTEM_HANDLE input = SYSTEM_HANDLE_NONE, output = SYSTEM_HANDLE_NONE;
  // False (--no-sandbox): the runner has the user's rights; it still
  // holds no descriptor of gaugehost's, and whatever it starts still ends
  // with it.
  bool confined = true;
  // Folders the runner's processes must write, as Wine writes its prefix
  // and its server's socket folder: each is a throwaway copy inside the
  // box where the system allows it, else left writable as it is.
  std::vector<std::string> writable;
};

// The box could not be made, or the program not started in it.
class RUNNER_SANDBOX_ERROR : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class RUNNER_SANDBOX {
 public:
  explicit RUNNER_SANDBOX(const RUNNER_SANDBOX_SPEC& spec);
  // A process already started (tests' stand-in runners): reaped as one.
  explicit RUNNER_SANDBOX(int pid);
  // Ends whatever is left in the box.
  ~RUNNER_SANDBOX();
  RUNNER_SANDBOX(const RUNNER_SANDBOX&) = delete;
  RUNNER_SANDBOX& operator=(const RUNNER_SANDBOX&) = delete;

  // Ready once the runner has ended, whoever still holds its pipe (see
  // PIPE_END::read_some); NONE where the system has none.
  SYSTEM_HANDLE ended_handle() const;

  struct REAPED {
    bool killed = false;             // it had to be ended
    std::optional<PROCESS_END> end;  // how the runner ended, when it ended itself
  };
  // Waits up to `ms` for the runner to end and ends the box past that;
  // afterwards nothing of the box is left.
  REAPED reap_within(int64_t ms);

  // What the system did not let the box hold, in words ("a network of its
  // own"): empty when the box is whole or was not asked for.
  const std::vector<std::string>& limits_missing() const { return missing_; }

 private:
  struct SYSTEM;
  std::unique_ptr<SYSTEM> system_;
  std::vector<std::string> missing_;
};
