/*
 * Starts programs on Linux, carries bytes to and from them through pipes, and collects how they
 * ended. A pipe pair comes first: its far end goes into a PROCESS_SPEC, and the CHILD_PROCESS
 * constructor closes that end here once it has tried to start the program. Reads can then watch
 * the pipe and the program's ended_handle together, against one deadline. A child is reaped once,
 * by reap_within or else by the destructor, which kills whatever still runs.
 */
#include "host/system/process.h"

#include <fcntl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <memory>
#include <thread>

extern char** environ;

namespace {

// The result points into `strings`, which must outlive it unchanged; the closing null is how exec
// finds the end of the list.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

// A program that returns 3 gives {EXITED, 3}; one killed by SIGKILL gives {SIGNAL, 9}.
PROCESS_END process_end_of_status(int status) {
  if (WIFSIGNALED(status)) return {PROCESS_END::HOW::SIGNAL, static_cast<uint32_t>(WTERMSIG(status))};
  return {PROCESS_END::HOW::EXITED, static_cast<uint32_t>(WEXITSTATUS(status))};
}

// Empty because poll needs no state kept between reads.
struct PIPE_END::WAITING {};

PIPE_END::PIPE_END(SYSTEM_HANDLE handle) : handle_(handle) {
  // The descriptor gaugehost reads from does not block, so that its wait
  // can have a deadline.
  fcntl(static_cast<int>(handle_), F_SETFL, fcntl(static_cast<int>(handle_), F_GETFL) | O_NONBLOCK);
  // A program that has gone must not take gaugehost with it on a write.
  signal(SIGPIPE, SIG_IGN);
}

PIPE_END::~PIPE_END() { close(); }

void PIPE_END::close() {
  // The :: picks the system's call over this method. Forgetting the handle afterwards lets the
  // destructor follow an explicit close without closing a reused descriptor.
  if (handle_ != SYSTEM_HANDLE_NONE) ::close(static_cast<int>(handle_));
  handle_ = SYSTEM_HANDLE_NONE;
  ahead_drop();
}

bool PIPE_END::write(const void* data, size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  while (size) {
    ssize_t wrote = ::write(static_cast<int>(handle_), p, size);
    if (wrote < 0 && errno == EINTR) continue;
    // A full pipe on a non-blocking descriptor: sleep until there is room, without a deadline. A
    // reader that goes away also wakes poll, and the next write then fails with EPIPE.
    if (wrote < 0 && errno == EAGAIN) {
      pollfd out{static_cast<int>(handle_), POLLOUT, 0};
      poll(&out, 1, -1);
      continue;
    }
    if (wrote <= 0) return false;
    p += wrote, size -= static_cast<size_t>(wrote);
  }
  return true;
}

PIPE_END::READ PIPE_END::read_system(void* data, size_t size, size_t& got, int64_t deadline_ms,
                                     SYSTEM_HANDLE ended) {
  // Asleep in poll until there is something to read or the deadline passes.
  for (;;) {
    // Reading comes before the clock is looked at, so data already in the pipe is returned even
    // when the deadline has passed.
    ssize_t read = ::read(static_cast<int>(handle_), data, size);
    if (read > 0) {
      got = static_cast<size_t>(read);
      return READ::DONE;
    }
    if (read == 0) return READ::ENDED;
    if (errno == EINTR) continue;
    if (errno != EAGAIN) return READ::ENDED;
    int64_t left = deadline_ms - system_now_ms();
    if (left <= 0) return READ::LATE;
    // With a deadline of 1000 and a clock at 970, poll sleeps at most 30 ms. When `ended` is NONE
    // only the first entry is polled, and the second keeps its revents of 0 for the test below.
    pollfd p[2] = {{static_cast<int>(handle_), POLLIN, 0}, {static_cast<int>(ended), POLLIN, 0}};
    int ready = poll(p, ended == SYSTEM_HANDLE_NONE ? 1 : 2, static_cast<int>(std::min<int64_t>(left, INT_MAX)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return READ::LATE;
    // The program's end, with nothing left to read: whatever holds the
    // pipe now is not the program.
    if ((p[1].revents & POLLIN) && !(p[0].revents & (POLLIN | POLLHUP))) return READ::ENDED;
  }
}

PIPE_PAIR PIPE_PAIR::make(bool to_program) {
  int ends[2];
  // Close-on-exec keeps both ends out of other programs started meanwhile; the dup2 in the child
  // clears it on the copy it is meant to have.
  if (pipe2(ends, O_CLOEXEC) != 0) throw SYSTEM_ERROR(std::string("cannot make a pipe: ") + std::strerror(errno));
  // Surfaces and layouts cross in one write rather than in pipe-sized
  // pieces, and frames sent ahead of their replies fit many times over.
  fcntl(ends[0], F_SETPIPE_SZ, 1 << 20);
  PIPE_PAIR pair;
  pair.ours = PIPE_END(to_program ? ends[1] : ends[0]);
  // The PIPE_END constructor has just made this end non-blocking. Only reads have a deadline, so a
  // writing end goes back to sleeping in write itself.
  if (to_program) fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) & ~O_NONBLOCK);
  pair.theirs = to_program ? ends[0] : ends[1];
  return pair;
}

void system_handle_close(SYSTEM_HANDLE handle) {
  if (handle != SYSTEM_HANDLE_NONE) close(static_cast<int>(handle));
}

struct CHILD_PROCESS::SYSTEM {
  pid_t pid = -1;
  // Turns readable when the program ends, which is what lets read_system poll it beside a pipe.
  int ended = -1;  // a pidfd
  bool reaped = false;
};

CHILD_PROCESS::CHILD_PROCESS(const PROCESS_SPEC& spec) : system_(std::make_unique<SYSTEM>()) {
  std::vector<std::string> args = spec.arguments, env = spec.environment.empty() ? std::vector<std::string>() : spec.environment;
  // An empty environment in the spec means a copy of gaugehost's own, not a program without
  // variables.
  if (env.empty())
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (spec.input != SYSTEM_HANDLE_NONE)
    posix_spawn_file_actions_adddup2(&actions, static_cast<int>(spec.input), 0);
  else
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (spec.output != SYSTEM_HANDLE_NONE)
    posix_spawn_file_actions_adddup2(&actions, static_cast<int>(spec.output), 1);
  else
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // Must follow the actions for 1: they run in order, and 2 copies whatever 1 is by then.
  if (spec.errors == PROCESS_SPEC::ERRORS::TO_OUTPUT) posix_spawn_file_actions_adddup2(&actions, 1, 2);
  if (spec.errors == PROCESS_SPEC::ERRORS::DISCARDED)
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // Nothing else of gaugehost's reaches it, nor a Wine server it starts.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  std::vector<char*> argv = pointers(args), envp = pointers(env);
  int spawned = posix_spawn(&system_->pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // Closed before the throw, so the caller never has to. Keeping the output's write end open here
  // would also stop our reads from ever seeing the pipe end.
  system_handle_close(spec.input);
  system_handle_close(spec.output);
  // posix_spawn returns its error number rather than setting errno.
  if (spawned != 0) throw SYSTEM_ERROR(std::strerror(spawned));
  // The pid cannot have passed to another process yet, since an ended child keeps it until it is
  // reaped.
  system_->ended = static_cast<int>(syscall(SYS_pidfd_open, system_->pid, 0));
}

CHILD_PROCESS::~CHILD_PROCESS() {
  if (system_ && !system_->reaped) reap_within(0);
  if (system_ && system_->ended >= 0) close(system_->ended);
}

SYSTEM_HANDLE CHILD_PROCESS::ended_handle() const { return system_->ended; }

// Checks every 2 ms until the time is up, then kills. With `ms` 0 there is one check and no sleep.
// A killed program yields the default PROCESS_END, as does any second call.
PROCESS_END CHILD_PROCESS::reap_within(int64_t ms) {
  if (system_->reaped || system_->pid <= 0) return {};
  system_->reaped = true;
  int status = 0;
  int64_t until = system_now_ms() + ms;
  pid_t done;
  while ((done = waitpid(system_->pid, &status, WNOHANG)) == 0 && system_now_ms() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  if (done == system_->pid) return process_end_of_status(status);
  if (done == 0) {
    kill(system_->pid, SIGKILL);
    // SIGKILL cannot be ignored, so this wait is for the kernel to finish; without it the child
    // would stay a zombie.
    while (waitpid(system_->pid, &status, 0) < 0 && errno == EINTR) {}
  }
  return {};
}

void process_memory_tune() {
#if defined(__GLIBC__)
  // Blocks of 1 MiB and more get mappings of their own, which go back to the system when freed.
  // Setting the threshold also stops glibc from raising it by itself.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

int process_id() { return static_cast<int>(getpid()); }

// Signal 0 only tests for existence. EPERM still means alive: the process is there but belongs to
// another user.
bool process_alive(int pid) { return kill(pid, 0) == 0 || errno != ESRCH; }

std::string browser_open(const std::string& url) {
  // The desktop's own choice, as a file manager opens a link; it is left
  // to finish on its own.
  try {
    auto opener = std::make_shared<CHILD_PROCESS>(
        PROCESS_SPEC{.arguments = {"/usr/bin/xdg-open", url}, .errors = PROCESS_SPEC::ERRORS::DISCARDED});
    // The thread's copy of the pointer keeps the CHILD_PROCESS alive; were it destroyed on return,
    // its destructor would kill the opener at once. One still running after 60 seconds is killed.
    std::thread([opener] { opener->reap_within(60000); }).detach();
    return {};
  } catch (const SYSTEM_ERROR& e) {
    return std::string("cannot start xdg-open: ") + e.what() + " (the Debian package xdg-utils has it)";
  }
}
