/*
 * Runs each build's runner with --version and puts the answers into one report. runner_version_ask
 * finds the program, checks that it can run on this system, runs it under a time limit and fills
 * in either its answer or the problem that prevented one. version_report asks on one thread per
 * build and joins the results in the order of runner_builds().
 */
#include "host/remote/runner_version.h"

#include <future>
#include <optional>

#include "host/core/build_version.h"
#include "host/core/host_error.h"
#include "host/remote/runner_launch.h"
#include "host/remote/runner_process.h"
#include "host/system/process.h"

namespace {

// Takes both line endings and drops empty lines: "a\r\n\r\nb" gives "a" and "b".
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

std::vector<MODULE_BUILD> runner_builds() { return runner_launch_builds(); }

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
  // Checked after the search, so the report still names a runner that is present but cannot run
  // here.
  if (std::optional<std::string> refusal = runner_launch_refusal(build)) {
    version.problem = "not run: it " + *refusal;
    return version;
  }
  RUNNER_LAUNCH launch;
  try {
    launch = runner_launch(build, version.program);
  } catch (const HOST_INPUT_ERROR& e) {
    version.problem = std::string("not run: ") + e.what();
    return version;
  }
  std::vector<std::string> args = launch.arguments;
  args.push_back("--version");
  // Wine's own start, the first after a while, takes seconds.
  PROCESS_OUTPUT out = process_output(args, launch.environment, launch.emulated ? 60000 : 10000);
  std::vector<std::string> lines = lines_of(out.text);
  // The space at the end makes the build's name match whole and is cut off with the rest of the
  // prefix.
  const std::string expected = "gaugehost-runner-" + build.name() + " ";
  // Every line is tried, because Wine or the loader may print its own before the runner's. A run
  // with a bad ending is not believed, even if it printed a version.
  for (const std::string& line : lines) {
    if (out.ending.empty() && line.starts_with(expected)) {
      version.answer = line.substr(expected.size());
      return version;
    }
  }
  version.problem = out.ending.empty() ? "did not say its version" : out.ending;
  // Only the first line, cut to 200 bytes, so long error output cannot flood the report.
  if (!lines.empty()) version.problem += ": " + lines.front().substr(0, 200);
  // The loader's words, or Wine's, rather than the runner's own.
  bool unloaded = !out.started || out.ending == "ended with exit status 127" ||
                  (!lines.empty() && lines.front().starts_with("wine"));
  if (unloaded && build.system == MODULE_SYSTEM::LINUX && build.bits == 32)
    version.problem += " (a 32-bit runner needs the Debian packages libc6-i386 and lib32stdc++6)";
  else if (unloaded && launch.emulated && build.bits == 32)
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
    // Waits in the order asked, so the report's order does not depend on which runner answers
    // first.
    RUNNER_VERSION runner = answer.get();
    // Pads the name to nine columns: "linux64" gets two spaces. A name must not be longer than
    // nine, since the subtraction is unsigned.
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
