#include "host/remote/runner_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>

#include "host/core/host_error.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Surfaces and layouts cross in one write rather than in pipe-sized
// pieces, and frames sent ahead of their replies fit many times over; the
// descriptor gaugehost reads from does not block, so that its wait can
// have a deadline.
void pipes_tune(int to, int from) {
  fcntl(to, F_SETPIPE_SZ, 1 << 20);
  fcntl(from, F_SETPIPE_SZ, 1 << 20);
  fcntl(from, F_SETFL, fcntl(from, F_GETFL) | O_NONBLOCK);
}

int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

std::string cache_directory() {
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/') return xdg;
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.cache";
  return "/tmp";
}

const char* signal_name(int s) {
  switch (s) {
    case SIGSEGV: return "SIGSEGV, a bad memory access";
    case SIGBUS: return "SIGBUS, a bad memory access";
    case SIGILL: return "SIGILL, an illegal instruction";
    case SIGFPE: return "SIGFPE, an arithmetic fault";
    case SIGABRT: return "SIGABRT, an abort";
    case SIGTRAP: return "SIGTRAP";
    case SIGSYS: return "SIGSYS";
    case SIGKILL: return "SIGKILL";
    case SIGTERM: return "SIGTERM";
    case SIGALRM: return "SIGALRM";
  }
  return nullptr;
}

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
  if (text.empty() || !said.insert(text).second) return;
  std::cerr << "gaugehost: warning: " << text << std::endl;
}

}  // namespace

std::optional<std::string> program_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (dir.empty()) dir = ".";
    std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return std::nullopt;
}

std::string wine_missing_text(const MODULE_BUILD& build) {
  return std::string("which is not installed: install the Debian packages wine and wine64") +
         (build.bits == 32 ? ", and wine32:i386 for 32-bit DLLs" : "");
}

// Wine's own settings for every program gaugehost runs under it: its
// private prefix, no debug output, no offer to install Mono or Gecko, and
// no display, since a runner opens no window.
std::vector<std::string> wine_environment(const std::string& prefix) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    for (const char* drop : {"WINEPREFIX=", "WINEDEBUG=", "WINEDLLOVERRIDES=", "DISPLAY=", "WAYLAND_DISPLAY="})
      if (entry.starts_with(drop)) entry.clear();
    if (!entry.empty()) env.push_back(entry);
  }
  env.push_back("WINEPREFIX=" + prefix);
  env.push_back("WINEDEBUG=-all");
  env.push_back("WINEDLLOVERRIDES=mscoree,mshtml=");
  return env;
}

// gaugehost's own Wine prefix, made on first use. Several gaugehosts may
// start at once: the first makes it while the others wait on the lock.
std::string wine_prefix_ready(const std::string& wine) {
  std::string root = cache_directory() + "/gaugehost";
  std::string prefix = root + "/wine";
  std::error_code error;
  fs::create_directories(root, error);
  if (error) throw HOST_INPUT_ERROR("cannot make " + root + " for gaugehost's Wine prefix: " + error.message());
  std::string marker = prefix + "/.gaugehost-ready";
  if (fs::exists(marker)) return prefix;
  int lock = open((root + "/wine.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lock >= 0) flock(lock, LOCK_EX);
  if (!fs::exists(marker)) {
    std::cerr << "gaugehost: making a Wine prefix for Windows modules in " << prefix << " (once; about 10 s)"
              << std::endl;
    fs::remove_all(prefix, error);
    std::vector<std::string> env = wine_environment(prefix);
    // wineboot makes the prefix; the registry is on disk once the Wine
    // server it started has finished.
    auto quietly = [&](std::vector<std::string> args) {
      std::vector<char*> argv = pointers(args), envp = pointers(env);
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
      posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
      // Wine's server stays after it; it holds nothing of gaugehost's.
      posix_spawn_file_actions_addclosefrom_np(&actions, 3);
      pid_t pid;
      int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
      posix_spawn_file_actions_destroy(&actions);
      int status = -1;
      if (spawned == 0) waitpid(pid, &status, 0);
      return spawned == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    std::string bin = fs::path(wine).parent_path().string();
    bool made = quietly({bin + "/wineboot", "--init"});
    quietly({bin + "/wineserver", "--wait"});
    if (!made || !fs::exists(prefix + "/system.reg")) {
      if (lock >= 0) close(lock);
      throw HOST_INPUT_ERROR("Wine could not make its prefix in " + prefix +
                             ": check that the Debian packages wine, wine64 and wine32:i386 are installed");
    }
    std::ofstream(marker).put('\n');
  }
  if (lock >= 0) close(lock);
  return prefix;
}

std::string executable_directory() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  path[length] = 0;
  return fs::path(path).parent_path().string();
}

std::string runner_code_text(bool windows, uint32_t code) {
  char text[96];
  if (!windows) {
    const char* name = signal_name(static_cast<int>(code));
    std::snprintf(text, sizeof text, "signal %u%s%s", code, name ? ", " : "", name ? name : "");
    return text;
  }
  const char* name = nullptr;
  switch (code) {
    case 0xC0000005: name = "an access violation"; break;
    case 0xC000001D: name = "an illegal instruction"; break;
    case 0xC0000094: name = "an integer division by zero"; break;
    case 0xC00000FD: name = "a stack overflow"; break;
    case 0xC0000096: name = "a privileged instruction"; break;
    case 0x80000003: name = "a breakpoint"; break;
    case 0x40000015: name = "an abort"; break;
  }
  std::snprintf(text, sizeof text, "exception 0x%08X%s%s", code, name ? ", " : "", name ? name : "");
  return text;
}

namespace {
bool sandbox_disabled = false;
}

void runner_sandbox_disable() { sandbox_disabled = true; }

RUNNER_OPTIONS runner_options_from_environment() {
  RUNNER_OPTIONS options;
  options.sandbox = !sandbox_disabled;
  if (const char* text = std::getenv("GAUGEHOST_RUNNER_DEADLINE_MS")) {
    unsigned long value = std::strtoul(text, nullptr, 10);
    if (value >= 100 && value <= 3600000) options.deadline_ms = static_cast<uint32_t>(value);
  }
  return options;
}

std::vector<std::string> runner_candidates(const MODULE_BUILD& build) {
  std::string file = "gaugehost-runner-" + build.name() + (build.system == MODULE_SYSTEM::WINDOWS ? ".exe" : "");
  std::vector<std::string> candidates;
  if (std::string dir = executable_directory(); !dir.empty()) {
    candidates.push_back(dir + "/" + file);
    candidates.push_back(dir + "/../lib/gaugehost/" + file);
  }
#if defined(GAUGEHOST_BUILD_DIR)
  // In a build tree, the other builds' runners are in their own presets'
  // trees beside this one.
  candidates.push_back(std::string(GAUGEHOST_BUILD_DIR) + "/" + file);
  candidates.push_back(std::string(GAUGEHOST_BUILD_DIR) + "/../" + build.name() + "/" + file);
#endif
  return candidates;
}

std::optional<std::string> runner_find(const MODULE_BUILD& build) {
  for (const std::string& candidate : runner_candidates(build)) {
    std::error_code error;
    if (fs::is_regular_file(candidate, error)) return fs::weakly_canonical(candidate, error).string();
  }
  return std::nullopt;
}

RUNNER_PROCESS::RUNNER_PROCESS(const MODULE_BUILD& build, const RUNNER_OPTIONS& options) : options_(options) {
  windows_ = build.system == MODULE_SYSTEM::WINDOWS;
  if (std::optional<std::string> found = runner_find(build)) program_ = *found;
  if (program_.empty()) {
    std::string tried;
    for (const std::string& c : runner_candidates(build)) tried += "\n  " + c;
    throw HOST_INPUT_ERROR("no runner for " + build.name() + " modules (gaugehost-runner-" + build.name() +
                           "), which is built by the " + build.name() + " preset; looked at:" + tried);
  }
  std::vector<std::string> args, env, writable;
  if (windows_) {
    std::optional<std::string> wine = program_on_path("wine");
    if (!wine) throw HOST_INPUT_ERROR("a Windows module runs under Wine, " + wine_missing_text(build));
    std::string prefix = wine_prefix_ready(*wine);
    args = {*wine, program_};
    env = wine_environment(prefix);
    // Wine writes its prefix, and its server's socket in a folder it makes
    // in /tmp: the box gives the runner throwaway copies of both, so its
    // Wine processes have a server of their own and leave nothing behind.
    writable = {prefix, "/tmp"};
  } else {
    args = {program_};
    for (char** e = environ; *e; ++e) env.push_back(*e);
  }
  args.push_back("--deadline-ms");
  args.push_back(std::to_string(options_.deadline_ms));

  int to[2], from[2];
  if (pipe2(to, O_CLOEXEC) != 0 || pipe2(from, O_CLOEXEC) != 0)
    throw HOST_INPUT_ERROR(std::string("cannot make pipes for the runner: ") + std::strerror(errno));
  RUNNER_SANDBOX_SPEC spec{.arguments = args, .environment = env, .input = to[0], .output = from[1],
                           .confined = options_.sandbox, .writable = writable};
  try {
    box_ = std::make_unique<RUNNER_SANDBOX>(spec);
  } catch (const RUNNER_SANDBOX_ERROR& e) {
    for (int fd : {to[0], to[1], from[0], from[1]}) close(fd);
    throw HOST_INPUT_ERROR(e.what());
  }
  close(to[0]);
  close(from[1]);
  to_ = to[1];
  from_ = from[0];
  pipes_tune(to_, from_);
  sandbox_warn(*box_, options_.sandbox);
  // A runner that has gone must not take gaugehost with it on a write.
  signal(SIGPIPE, SIG_IGN);
  hello_wait();
  // The runner found for a build must be built for it.
  if (hello_.pointer_bits != static_cast<uint32_t>(build.bits) || hello_.platform != (windows_ ? "windows" : "linux"))
    lost("is built for " + hello_.platform + " " + std::to_string(hello_.pointer_bits) + "-bit modules, not " +
             build.name() + " ones (" + program_ + "), and was stopped",
         "its start");
}

RUNNER_PROCESS::RUNNER_PROCESS(pid_t pid, int to_runner, int from_runner, const RUNNER_OPTIONS& options)
    : box_(std::make_unique<RUNNER_SANDBOX>(pid)), to_(to_runner), from_(from_runner), options_(options),
      program_("runner") {
  pipes_tune(to_, from_);
  signal(SIGPIPE, SIG_IGN);
  hello_wait();
}

RUNNER_PROCESS::~RUNNER_PROCESS() {
  if (to_ >= 0) {
    std::vector<uint8_t> bytes = wire_message(QUIT_REQUEST{});
    if (write(to_, bytes.data(), bytes.size()) < 0) {}
    close(to_);
  }
  if (from_ >= 0) close(from_);
  // A moment to finish the module's own clean-up, then it goes anyway.
  if (box_) reap_within(2000);
}

RUNNER_SANDBOX::REAPED RUNNER_PROCESS::reap_within(int64_t ms) {
  RUNNER_SANDBOX::REAPED reaped = box_->reap_within(ms);
  box_.reset();
  return reaped;
}

std::string RUNNER_PROCESS::module_path_for_runner(const std::string& path) const {
  if (!windows_) return path;
  std::error_code error;
  std::string absolute = fs::absolute(path, error).lexically_normal().string();
  // Wine's drive Z: is the Unix root.
  return "Z:" + absolute;
}

bool RUNNER_PROCESS::read_exactly(uint8_t* data, size_t size, int64_t deadline_ms) {
  // Asleep in poll until the reply comes or its deadline passes.
  while (size) {
    ssize_t got = read(from_, data, size);
    if (got > 0) {
      data += got, size -= static_cast<size_t>(got);
      continue;
    }
    if (got == 0) throw RUNNER_LOST("", std::nullopt);  // the end of the pipe
    if (errno == EINTR) continue;
    if (errno != EAGAIN) throw RUNNER_LOST("", std::nullopt);
    int64_t left = deadline_ms - now_ms();
    if (left <= 0) return false;
    // The runner's end is its pipe's end, unless something it started
    // holds the pipe: then its box says so.
    pollfd p[2] = {{from_, POLLIN, 0}, {box_ ? box_->ended_descriptor() : -1, POLLIN, 0}};
    int ready = poll(p, 2, static_cast<int>(std::min<int64_t>(left, INT_MAX)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return false;
    if ((p[1].revents & POLLIN) && !(p[0].revents & POLLIN)) throw RUNNER_LOST("", std::nullopt);
  }
  return true;
}

std::string RUNNER_PROCESS::ending() {
  if (!box_) return "ended";
  RUNNER_SANDBOX::REAPED reaped = reap_within(3000);
  if (reaped.killed) return "stopped answering and was stopped";
  if (!reaped.status) return "ended";
  int status = *reaped.status;
  if (WIFSIGNALED(status)) {
    int s = WTERMSIG(status);
    const char* name = signal_name(s);
    return "was killed by signal " + std::to_string(s) + (name ? std::string(" (") + name + ")" : "");
  }
  return "ended with exit status " + std::to_string(WEXITSTATUS(status));
}

void RUNNER_PROCESS::lost(const std::string& what, const std::string& during, std::optional<RUNNER_LAST_WORDS> words) {
  if (to_ >= 0) close(to_), to_ = -1;
  if (from_ >= 0) close(from_), from_ = -1;
  std::string end = what.empty() ? ending() : what;
  if (!what.empty() && box_) reap_within(0);
  throw RUNNER_LOST("its runner " + end + (during.empty() ? "" : " during " + during), words);
}

void RUNNER_PROCESS::hello_wait() {
  try {
    request({}, "its start", true);
  } catch (const RUNNER_LOST& e) {
    if (!windows_) throw;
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

void RUNNER_PROCESS::send(const std::vector<uint8_t>& message) {
  if (to_ < 0) throw RUNNER_LOST("its runner is gone", std::nullopt);
  const uint8_t* p = message.data();
  size_t left = message.size();
  while (left) {
    ssize_t wrote = write(to_, p, left);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) throw RUNNER_LOST("", std::nullopt);
    p += wrote, left -= static_cast<size_t>(wrote);
  }
}

std::vector<uint8_t> RUNNER_PROCESS::answer(const std::string& what, bool starting) {
  if (from_ < 0) throw RUNNER_LOST("its runner is gone", std::nullopt);
  int64_t deadline = now_ms() + (starting ? options_.start_deadline_ms : options_.deadline_ms + 2000);
  try {
    uint32_t length = 0;
    if (!read_exactly(reinterpret_cast<uint8_t*>(&length), 4, deadline))
      lost("stopped answering and was stopped", what);
    if (length == 0 || length > RUNNER_MESSAGE_MAX)
      lost("sent a message of " + std::to_string(length) + " bytes, and was stopped", what);
    std::vector<uint8_t> body(length);
    if (!read_exactly(body.data(), length, deadline)) lost("stopped answering mid-message and was stopped", what);
    WIRE_READER r(body.data(), body.size());
    switch (r.kind()) {
      case RUNNER_MESSAGE::HELLO: {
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
        return body;
      case RUNNER_MESSAGE::FAILED: {
        FAILED_REPLY failed = wire_read<FAILED_REPLY>(r);
        RUNNER_FAILURE kind = failed.failure;
        if (kind != RUNNER_FAILURE::INPUT && kind != RUNNER_FAILURE::MODULE && kind != RUNNER_FAILURE::INTERNAL)
          lost("sent a FAILED message of an unknown kind, and was stopped", what);
        throw RUNNER_FAILED(kind, failed.what);
      }
      case RUNNER_MESSAGE::CRASHED:
      case RUNNER_MESSAGE::HUNG: {
        RUNNER_LAST_WORDS words = wire_read<RUNNER_LAST_WORDS>(r);
        words.hung = r.kind() == RUNNER_MESSAGE::HUNG;
        // Last words are the runner's own, made by its fault handlers: a
        // code they could not have sent is not believed.
        bool linux = hello_.platform == "linux";
        if (linux && (words.code < 1 || words.code > 64))
          lost("sent last words with no signal in them (code " + std::to_string(words.code) + "), and was stopped",
               what);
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
    if (*e.what() || e.last_words) throw;
    lost("", what);  // the pipe's end: say how the runner ended
  }
}
