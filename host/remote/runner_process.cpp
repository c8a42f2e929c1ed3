/*
 * Starts a module's runner in a sandbox box, exchanges length-prefixed messages with it over two
 * pipes, and turns its failures into exceptions. The constructor finds the program, starts it and
 * waits for its HELLO, so requests can go out only after that. A request is a send() and then an
 * answer(), which reads through read_exactly(). When the runner is given up on, lost() closes the
 * pipes, reaps the box and throws; from then on send() and answer() report the runner as gone.
 */
#include "host/remote/runner_process.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>

#include "host/core/host_error.h"
#include "host/system/paths.h"

namespace fs = std::filesystem;

namespace {

// Read when options are made, so runner_sandbox_disable() has no effect on a RUNNER_OPTIONS that
// already exists.
bool sandbox_disabled = false;

// What the box lacks, said once for each lack.
void sandbox_warn(const RUNNER_SANDBOX& box, bool confined) {
  static std::set<std::string> said;
  std::string text;
  if (!confined)
    text = "--no-sandbox: the module runs with your rights: it can write your files, open a network and signal "
           "your processes";
  else if (!box.limits_missing().empty()) {
    for (const std::string& limit : box.limits_missing()) text += (text.empty() ? "" : ", ") + limit;
    text = "this system does not let the runner's sandbox have " + text +
           "; the rest of the sandbox holds (README: what a module can do in its runner)";
  }
  // The whole text is the key: the same lack is printed once per process, while a different set of
  // missing limits warns again.
  if (text.empty() || !said.insert(text).second) return;
  std::cerr << "gaugehost: warning: " << text << std::endl;
}

}  // namespace

std::string runner_code_text(bool windows, uint32_t code) {
  char text[128];
  if (!windows) {
    // The name is null for a code that has none, and then the comma goes too: signal 70 without a
    // name reads "signal 70".
    const char* name = process_signal_name(code);
    std::snprintf(text, sizeof text, "signal %u%s%s", code, name ? ", " : "", name ? name : "");
    return text;
  }
  const char* name = process_exception_name(code);
  std::snprintf(text, sizeof text, "exception 0x%08X%s%s", code, name ? ", " : "", name ? name : "");
  return text;
}

void runner_sandbox_disable() { sandbox_disabled = true; }

RUNNER_OPTIONS runner_options_from_environment() {
  RUNNER_OPTIONS options;
  options.sandbox = !sandbox_disabled;
  if (std::optional<std::string> text = environment_get("GAUGEHOST_RUNNER_DEADLINE_MS")) {
    // Text that is no number gives 0, which the range test drops. "250" is taken, while "50"
    // leaves the default of 10000.
    unsigned long value = std::strtoul(text->c_str(), nullptr, 10);
    if (value >= 100 && value <= 3600000) options.deadline_ms = static_cast<uint32_t>(value);
  }
  return options;
}

// The order matters, since runner_find() takes the first candidate that exists; the constructor
// lists them all when none does.
std::vector<std::string> runner_candidates(const MODULE_BUILD& build) {
  std::string file = "gaugehost-runner-" + build.name() + (build.system == MODULE_SYSTEM::WINDOWS ? ".exe" : "");
  std::vector<std::string> candidates;
  // In the system's own form, as a user would type it there.
  auto add = [&](const fs::path& folder, std::initializer_list<const char*> below) {
    fs::path path = folder;
    for (const char* part : below) path /= part;
    candidates.push_back(path_text((path / file).make_preferred()));
  };
  fs::path dir = path_of(executable_directory());
  if (!dir.empty()) {
    add(dir, {});
    // For an installed gaugehost: from /usr/bin this looks in /usr/lib/gaugehost.
    add(dir, {"..", "lib", "gaugehost"});
  }
  // In a build tree, the other builds' runners are in their own presets'
  // trees beside this one (the tests' programs are deeper in the tree).
#if defined(GAUGEHOST_BUILD_DIR)
  add(GAUGEHOST_BUILD_DIR, {});
  add(GAUGEHOST_BUILD_DIR, {"..", build.name().c_str()});
#elif defined(GAUGEHOST_BUILD_TREE)
  if (!dir.empty()) add(dir, {"..", build.name().c_str()});
#endif
  return candidates;
}

std::optional<std::string> runner_find(const MODULE_BUILD& build) {
  for (const std::string& candidate : runner_candidates(build)) {
    // With an error code, a candidate that cannot be examined counts as absent instead of throwing
    // and ending the search.
    std::error_code error;
    if (fs::is_regular_file(path_of(candidate), error)) return path_text(fs::weakly_canonical(path_of(candidate), error));
  }
  return std::nullopt;
}

RUNNER_PROCESS::RUNNER_PROCESS(const MODULE_BUILD& build, const RUNNER_OPTIONS& options) : options_(options) {
  // Asked before the search, so a module this system cannot run is reported as that and not as a
  // missing runner.
  if (std::optional<std::string> refusal = runner_launch_refusal(build))
    throw HOST_INPUT_ERROR(std::string(build.system == MODULE_SYSTEM::WINDOWS ? "a Windows" : "a Linux") +
                           " module " + *refusal);
  if (std::optional<std::string> found = runner_find(build)) program_ = *found;
  if (program_.empty()) {
    std::string tried;
    for (const std::string& c : runner_candidates(build)) tried += "\n  " + c;
    throw HOST_INPUT_ERROR("no runner for " + build.name() + " modules (gaugehost-runner-" + build.name() +
                           "), which is built by the " + build.name() + " preset; looked at:" + tried);
  }
  launch_ = runner_launch(build, program_);
  std::vector<std::string> args = launch_.arguments;
  // The runner's own watchdog gets the plain deadline; answer() waits longer, so a hung runner has
  // time to say so itself.
  args.push_back("--deadline-ms");
  args.push_back(std::to_string(options_.deadline_ms));
  try {
    PIPE_PAIR to = PIPE_PAIR::make(true), from = PIPE_PAIR::make(false);
    to_ = std::move(to.ours);
    from_ = std::move(from.ours);
    // The runner reads its input from the far end of to_ and writes its output to the far end of
    // from_; the near ends stay here.
    box_ = std::make_unique<RUNNER_SANDBOX>(RUNNER_SANDBOX_SPEC{.arguments = args, .environment = launch_.environment,
                                                                .input = to.theirs, .output = from.theirs,
                                                                .confined = options_.sandbox,
                                                                .writable = launch_.writable});
  } catch (const SYSTEM_ERROR& e) {
    // Both kinds of start failure leave as HOST_INPUT_ERROR, so a caller need not know the
    // system's or the sandbox's own errors.
    to_.close(), from_.close();
    throw HOST_INPUT_ERROR("cannot start " + args.front() + ": " + e.what());
  } catch (const RUNNER_SANDBOX_ERROR& e) {
    to_.close(), from_.close();
    throw HOST_INPUT_ERROR(e.what());
  }
  sandbox_warn(*box_, options_.sandbox);
  hello_wait();
  // The runner found for a build must be built for it.
  bool windows = build.system == MODULE_SYSTEM::WINDOWS;
  // The file's name proves nothing, so the HELLO is compared with the build. A 32-bit runner under
  // the linux64 name ends as "its runner is built for linux 32-bit modules, not linux64 ones".
  if (hello_.pointer_bits != static_cast<uint32_t>(build.bits) || hello_.platform != (windows ? "windows" : "linux"))
    lost("is built for " + hello_.platform + " " + std::to_string(hello_.pointer_bits) + "-bit modules, not " +
             build.name() + " ones (" + program_ + "), and was stopped",
         "its start");
}

// Waits for HELLO too, but compares it with no build. launch_ stays as constructed, so nothing is
// copied unless a module path is asked for.
RUNNER_PROCESS::RUNNER_PROCESS(int pid, SYSTEM_HANDLE to_runner, SYSTEM_HANDLE from_runner, const RUNNER_OPTIONS& options)
    : box_(std::make_unique<RUNNER_SANDBOX>(pid)), to_(to_runner), from_(from_runner), options_(options), program_("runner") {
  hello_wait();
}

// After lost() the pipes are closed and the box is gone, so nothing is left to do here. Otherwise
// the result of writing QUIT is ignored, since the runner may have died already.
RUNNER_PROCESS::~RUNNER_PROCESS() {
  if (to_.is_open()) {
    std::vector<uint8_t> bytes = wire_message(QUIT_REQUEST{});
    to_.write(bytes.data(), bytes.size());
    to_.close();
  }
  // Closed before the wait, so a runner still writing a reply gets an error instead of blocking on
  // a full pipe until the time is up.
  from_.close();
  // A moment to finish the module's own clean-up, then it goes anyway.
  if (box_) reap_within(2000);
}

// Needs a box, which callers check first. The box goes before runner_launch_end(), because the
// module files made for the launch may be in use until the runner has ended.
RUNNER_SANDBOX::REAPED RUNNER_PROCESS::reap_within(int64_t ms) {
  RUNNER_SANDBOX::REAPED reaped = box_->reap_within(ms);
  box_.reset();
  runner_launch_end(launch_);
  return reaped;
}

std::string RUNNER_PROCESS::module_path_for_runner(const std::string& path) {
  return runner_launch_module_path(launch_, path);
}

// Fills the whole buffer, or returns false once the deadline has passed. The deadline is a point
// on system_now_ms()'s clock, not a duration. The pipe's end is thrown as a RUNNER_LOST with empty
// text, a marker that answer() replaces with how the runner ended.
bool RUNNER_PROCESS::read_exactly(uint8_t* data, size_t size, int64_t deadline_ms) {
  // The runner's end is its pipe's end, unless something it started
  // holds the pipe: then its box says so.
  switch (from_.read_exactly(data, size, deadline_ms, box_ ? box_->ended_handle() : SYSTEM_HANDLE_NONE)) {
    case PIPE_END::READ::DONE: return true;
    case PIPE_END::READ::LATE: return false;
    case PIPE_END::READ::ENDED: break;
  }
  throw RUNNER_LOST("", std::nullopt);  // the end of the pipe
}

std::string RUNNER_PROCESS::ending() {
  if (!box_) return "ended";
  // The pipe can end a little before the process does, so the process gets up to three seconds to
  // finish and leave its exit status.
  RUNNER_SANDBOX::REAPED reaped = reap_within(3000);
  if (reaped.killed) return "stopped answering and was stopped";
  if (!reaped.end) return "ended";
  return process_end_text(*reaped.end);
}

// An empty `what` means the runner went by itself, and ending() waits to learn how. With a reason
// given, the runner may still be running and is reaped with no wait. For example, lost("", "its
// start") can throw "its runner ended during its start".
void RUNNER_PROCESS::lost(const std::string& what, const std::string& during, std::optional<RUNNER_LAST_WORDS> words) {
  to_.close();
  from_.close();
  std::string end = what.empty() ? ending() : what;
  if (!what.empty() && box_) reap_within(0);
  throw RUNNER_LOST("its runner " + end + (during.empty() ? "" : " during " + during), words);
}

void RUNNER_PROCESS::hello_wait() {
  try {
    // The empty message sends nothing: the runner speaks first, and this only waits for its HELLO
    // under the longer start deadline.
    request({}, "its start", true);
  } catch (const RUNNER_LOST& e) {
    if (!launch_.emulated) throw;
    throw RUNNER_LOST(std::string(e.what()) +
                          " (a 32-bit Windows module needs Wine's 32-bit part: the Debian package wine32:i386)",
                      e.last_words);
  }
}

std::vector<uint8_t> RUNNER_PROCESS::request(const std::vector<uint8_t>& message, const std::string& what,
                                             bool starting) {
  if (!message.empty()) {
    try {
      send(message);
    } catch (const RUNNER_LOST&) {
      lost("", what);  // say how the runner ended
    }
  }
  return answer(what, starting);
}

// A failed write leaves both pipes open and does not call lost(), so replies to earlier requests,
// last words among them, can still be read with answer().
void RUNNER_PROCESS::send(const std::vector<uint8_t>& message) {
  if (!to_.is_open()) throw RUNNER_LOST("its runner is gone", std::nullopt);
  if (!to_.write(message.data(), message.size())) throw RUNNER_LOST("", std::nullopt);
}

std::vector<uint8_t> RUNNER_PROCESS::answer(const std::string& what, bool starting) {
  if (!from_.is_open()) throw RUNNER_LOST("its runner is gone", std::nullopt);
  // One deadline covers the length and the body together: by default 120000 ms at the start and
  // 10000 + 2000 = 12000 ms for a request.
  int64_t deadline = system_now_ms() + (starting ? options_.start_deadline_ms : options_.deadline_ms + 2000);
  try {
    uint32_t length = 0;
    if (!read_exactly(reinterpret_cast<uint8_t*>(&length), 4, deadline))
      lost("stopped answering and was stopped", what);
    // Checked before the body is allocated, because the length is whatever the runner sent.
    if (length == 0 || length > RUNNER_MESSAGE_MAX)
      lost("sent a message of " + std::to_string(length) + " bytes, and was stopped", what);
    std::vector<uint8_t> body(length);
    if (!read_exactly(body.data(), length, deadline)) lost("stopped answering mid-message and was stopped", what);
    WIRE_READER r(body.data(), body.size());
    switch (r.kind()) {
      case RUNNER_MESSAGE::HELLO: {
        // HELLO belongs to the start alone, and DONE is refused during it, so replies cannot slip
        // out of step with requests.
        if (!starting) lost("said HELLO again, and was stopped", what);
        hello_ = wire_read<RUNNER_HELLO>(r);
        if (hello_.magic != RUNNER_MAGIC) lost("is not a gaugehost runner, and was stopped", what);
        if (hello_.version != RUNNER_PROTOCOL_VERSION)
          lost("speaks protocol version " + std::to_string(hello_.version) + ", where this gaugehost speaks " +
                   std::to_string(RUNNER_PROTOCOL_VERSION) + ": rebuild both from the same sources; it was stopped",
               what);
        return {};
      }
      case RUNNER_MESSAGE::DONE:
        if (starting) lost("answered before it said HELLO, and was stopped", what);
        // The whole body, its kind included, for the caller to parse.
        return body;
      case RUNNER_MESSAGE::FAILED: {
        FAILED_REPLY failed = wire_read<FAILED_REPLY>(r);
        RUNNER_FAILURE kind = failed.failure;
        // The value comes off the wire, so it can be one that the enum does not name.
        if (kind != RUNNER_FAILURE::INPUT && kind != RUNNER_FAILURE::MODULE && kind != RUNNER_FAILURE::INTERNAL)
          lost("sent a FAILED message of an unknown kind, and was stopped", what);
        // RUNNER_FAILED is not a RUNNER_LOST, so it passes the handlers below with the pipes still
        // open, and the runner can take further requests.
        throw RUNNER_FAILED(kind, failed.what);
      }
      case RUNNER_MESSAGE::CRASHED:
      case RUNNER_MESSAGE::HUNG: {
        RUNNER_LAST_WORDS words = wire_read<RUNNER_LAST_WORDS>(r);
        // Set from the message's kind, whatever the body says.
        words.hung = r.kind() == RUNNER_MESSAGE::HUNG;
        // Last words are the runner's own, made by its fault handlers: a
        // code they could not have sent is not believed.
        bool linux = hello_.platform == "linux";
        // Linux signals run from 1 to 64, so code 0 or 65 is refused.
        if (linux && (words.code < 1 || words.code > 64))
          lost("sent last words with no signal in them (code " + std::to_string(words.code) + "), and was stopped",
               what);
        // The casts turn a negative value into a huge one, so one comparison covers both ends.
        // MODULE_DEINIT and TOOLTIP_TEXT serve as the highest values: a step or routine kind added
        // after them is refused until these bounds move.
        if (static_cast<uint32_t>(words.activity.step) > static_cast<uint32_t>(MODULE_STEP::MODULE_DEINIT) ||
            static_cast<uint32_t>(words.activity.routine) > static_cast<uint32_t>(MODULE_ROUTINE_KIND::TOOLTIP_TEXT))
          lost("sent last words naming no step of a module's, and was stopped", what);
        lost("", what, words);
      }
      default:
        lost("sent a message of kind " + std::to_string(static_cast<int>(r.kind())) + ", and was stopped", what);
    }
  } catch (const PROTOCOL_ERROR& e) {
    lost(std::string("sent a malformed message (") + e.what() + "), and was stopped", what);
  } catch (const RUNNER_LOST& e) {
    // The calls to lost() above land here as well. Those with text or last words go on unchanged;
    // only read_exactly()'s empty marker falls through to the next line.
    if (*e.what() || e.last_words) throw;
    lost("", what);  // the pipe's end: say how the runner ended
  }
}
