#include "host/remote/runner_version.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <optional>

#include "host/core/build_version.h"
#include "host/core/host_error.h"
#include "host/remote/runner_process.h"

extern char** environ;

namespace {

struct PROGRAM_OUTPUT {
  std::string text;  // standard output and error together
  std::string ending;  // empty when it exited 0
};

// Runs a program with nothing on its input and both outputs on one pipe,
// killed past `deadline`. Output beyond a few kilobytes is no version.
PROGRAM_OUTPUT program_output(std::vector<std::string> args, std::vector<std::string> env,
                              std::chrono::milliseconds deadline) {
  PROGRAM_OUTPUT out;
  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) {
    out.ending = std::string("cannot make a pipe: ") + std::strerror(errno);
    return out;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 2);
  // Nothing of gaugehost's reaches it, nor a Wine server it starts.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  for (std::string& e : env) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  pid_t pid = -1;
  int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_ends[1]);
  if (spawned != 0) {
    close(pipe_ends[0]);
    out.ending = std::string("cannot start: ") + std::strerror(spawned);
    return out;
  }
  auto until = std::chrono::steady_clock::now() + deadline;
  bool late = false;
  char chunk[512];
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      late = true;
      break;
    }
    pollfd p{pipe_ends[0], POLLIN, 0};
    int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    ssize_t got = read(pipe_ends[0], chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    if (out.text.size() < 4096) out.text.append(chunk, static_cast<size_t>(got));
  }
  close(pipe_ends[0]);
  if (late) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  if (late)
    out.ending = "did not answer within " + std::to_string(deadline.count() / 1000) + " s and was stopped";
  else if (WIFSIGNALED(status))
    out.ending = "was killed by signal " + std::to_string(WTERMSIG(status));
  else if (WEXITSTATUS(status) != 0)
    out.ending = "ended with exit status " + std::to_string(WEXITSTATUS(status));
  return out;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::vector<MODULE_BUILD> runner_builds() {
  return {{MODULE_SYSTEM::LINUX, 64}, {MODULE_SYSTEM::LINUX, 32}, {MODULE_SYSTEM::WINDOWS, 32},
          {MODULE_SYSTEM::WINDOWS, 64}};
}

RUNNER_VERSION runner_version_ask(const MODULE_BUILD& build) {
  RUNNER_VERSION version{.build = build.name()};
  std::optional<std::string> program = runner_find(build);
  if (!program) {
    version.problem = "not found at";
    for (const std::string& candidate : runner_candidates(build))
      version.problem += (version.problem.ends_with("at") ? " " : ", ") + candidate;
    return version;
  }
  version.program = *program;
  std::vector<std::string> args, env;
  std::chrono::milliseconds deadline{10000};
  if (build.system == MODULE_SYSTEM::WINDOWS) {
    std::optional<std::string> wine = program_on_path("wine");
    if (!wine) {
      version.problem = "not run: it runs under Wine, " + wine_missing_text(build);
      return version;
    }
    try {
      env = wine_environment(wine_prefix_ready(*wine));
    } catch (const HOST_INPUT_ERROR& e) {
      version.problem = std::string("not run: ") + e.what();
      return version;
    }
    args = {*wine, version.program, "--version"};
    // Wine's own start, the first after a while, takes seconds.
    deadline = std::chrono::milliseconds{60000};
  } else {
    args = {version.program, "--version"};
    for (char** e = environ; *e; ++e) env.push_back(*e);
  }
  PROGRAM_OUTPUT out = program_output(args, env, deadline);
  std::vector<std::string> lines = lines_of(out.text);
  const std::string expected = "gaugehost-runner-" + build.name() + " ";
  for (const std::string& line : lines) {
    if (out.ending.empty() && line.starts_with(expected)) {
      version.answer = line.substr(expected.size());
      return version;
    }
  }
  version.problem = out.ending.empty() ? "did not say its version" : out.ending;
  if (!lines.empty()) version.problem += ": " + lines.front().substr(0, 200);
  // The loader's words, or Wine's, rather than the runner's own.
  bool unloaded = out.ending.starts_with("cannot start") || out.ending == "ended with exit status 127" ||
                  (!lines.empty() && lines.front().starts_with("wine"));
  if (unloaded && build.system == MODULE_SYSTEM::LINUX && build.bits == 32)
    version.problem += " (a 32-bit runner needs the Debian packages libc6-i386 and lib32stdc++6)";
  else if (unloaded && build.system == MODULE_SYSTEM::WINDOWS && build.bits == 32)
    version.problem += " (32-bit Windows programs need Wine's 32-bit part: the Debian package wine32:i386)";
  return version;
}

std::string version_report() {
  const std::string own = build_version_text();
  std::string report = "gaugehost " + own + "\nrunners:";
  // Asked at once: each Windows runner waits seconds for Wine to start.
  std::vector<std::future<RUNNER_VERSION>> asked;
  for (const MODULE_BUILD& build : runner_builds())
    asked.push_back(std::async(std::launch::async, runner_version_ask, build));
  for (std::future<RUNNER_VERSION>& answer : asked) {
    RUNNER_VERSION runner = answer.get();
    std::string line = "\n  " + runner.build + std::string(9 - runner.build.size(), ' ');
    if (!runner.answer.empty()) {
      line += runner.answer + (runner.answer == own ? "" : ", not gaugehost's build") + ": " + runner.program;
    } else {
      line += runner.problem + (runner.program.empty() ? "" : ": " + runner.program);
    }
    report += line;
  }
  return report;
}
