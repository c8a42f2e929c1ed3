#include "host/runner/runner_io.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/core/module_activity.h"
#include "host/runner/runner_messages.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <csignal>
#else
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#endif

namespace {

// The last words, made without allocating: their length, kind and fields.
using LAST_WORDS = WIRE_FIXED_WRITER<4 + 1 + wire_size_of_default<RUNNER_LAST_WORDS>()>;

void last_words_make(LAST_WORDS& out, uint32_t code) {
  RUNNER_LAST_WORDS words{.code = code,
                          .activity = {.step = module_activity.step,
                                       .routine = module_activity.routine,
                                       .gauge = module_activity.gauge,
                                       .element = module_activity.element}};
  WIRE_OUT_OF<LAST_WORDS> io(out);
  wire_fields(io, words);
}

uint32_t deadline = 0;

// Every read is a call into the system, and on Wine a pipe's is a round
// trip to its server. So a small read takes all the pipe holds, up to this
// much, and keeps the rest: a request's length comes with its body, and
// ticks sent ahead come in one read. (Each reply still goes as soon as it
// is made: a runner killed outright must have told the ticks before.)
uint8_t ahead[64 * 1024];
size_t ahead_from = 0, ahead_to = 0;

#if defined(_WIN32)

HANDLE pipe_in = INVALID_HANDLE_VALUE, pipe_out = INVALID_HANDLE_VALUE;
// The watchdog sleeps until the deadline it last saw, then looks again;
// with no request running it sleeps until one starts, which wakes it.
HANDLE watch_started = nullptr;
volatile LONG64 watch_until = 0;     // GetTickCount64 milliseconds; 0: not watching
volatile LONG watchdog_waiting = 0;  // for a request to start

bool write_all(const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (size) {
    DWORD wrote = 0;
    if (!WriteFile(pipe_out, p, static_cast<DWORD>(size), &wrote, nullptr) || wrote == 0) return false;
    p += wrote, size -= wrote;
  }
  return true;
}

// What the pipe holds, at least a byte and at most `size`; 0 at its end.
size_t read_some(void* data, size_t size) {
  DWORD got = 0;
  if (!ReadFile(pipe_in, data, static_cast<DWORD>(size), &got, nullptr)) return 0;
  return got;
}

[[noreturn]] void last_words(RUNNER_MESSAGE kind, uint32_t code) {
  LAST_WORDS words(kind);
  last_words_make(words, code);
  write_all(words.finish(), words.size());
  TerminateProcess(GetCurrentProcess(), 3);
  for (;;) {}
}

volatile DWORD loading_fault = 0;

// Sees an exception before the loader's own handler swallows it.
LONG CALLBACK loading_watch(EXCEPTION_POINTERS* info) {
  DWORD code = info->ExceptionRecord->ExceptionCode;
  if (module_activity.step == MODULE_STEP::LOADING && (code & 0xC0000000) == 0xC0000000) loading_fault = code;
  return EXCEPTION_CONTINUE_SEARCH;
}

LONG WINAPI fault_filter(EXCEPTION_POINTERS* info) {
  last_words(RUNNER_MESSAGE::CRASHED, info->ExceptionRecord->ExceptionCode);
}

void abort_handler(int) { last_words(RUNNER_MESSAGE::CRASHED, 0x40000015 /* STATUS_FATAL_APP_EXIT */); }

DWORD WINAPI watchdog(void*) {
  for (;;) {
    InterlockedExchange(&watchdog_waiting, 1);
    LONG64 until = InterlockedCompareExchange64(&watch_until, 0, 0);
    if (until) InterlockedExchange(&watchdog_waiting, 0);
    LONG64 now = static_cast<LONG64>(GetTickCount64());
    if (until && now > until) last_words(RUNNER_MESSAGE::HUNG, 0);
    WaitForSingleObject(watch_started, until ? static_cast<DWORD>(until - now + 1) : INFINITE);
  }
}

#else

int pipe_in = -1, pipe_out = -1;

bool write_all(const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (size) {
    ssize_t wrote = write(pipe_out, p, size);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    p += wrote, size -= static_cast<size_t>(wrote);
  }
  return true;
}

// Blocking: a runner waiting for gaugehost's next request takes no
// processor.
size_t read_some(void* data, size_t size) {
  for (;;) {
    ssize_t got = read(pipe_in, data, size);
    if (got >= 0) return static_cast<size_t>(got);
    if (errno != EINTR) return 0;
  }
}

// The runner holds its pipe and its standard error, and the module holds
// what it opens itself: anything else was handed on by mistake, and is
// closed before the module could reach it.
void descriptors_check() {
  DIR* fds = opendir("/proc/self/fd");
  if (!fds) return;
  std::vector<int> strays;
  while (dirent* entry = readdir(fds)) {
    char* end = nullptr;
    long fd = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end || fd <= 2 || fd == pipe_in || fd == pipe_out || fd == dirfd(fds)) continue;
    strays.push_back(static_cast<int>(fd));
  }
  closedir(fds);
  for (int fd : strays) {
    std::fprintf(stderr, "gaugehost-runner: it was started holding descriptor %d; closed\n", fd);
    close(fd);
  }
}

void fault_handler(int signal_number) {
  LAST_WORDS words(signal_number == SIGALRM ? RUNNER_MESSAGE::HUNG : RUNNER_MESSAGE::CRASHED);
  last_words_make(words, static_cast<uint32_t>(signal_number));
  write_all(words.finish(), words.size());
  // Die of the signal itself, so the exit status says it too.
  signal(signal_number, SIG_DFL);
  raise(signal_number);
  _exit(128 + signal_number);
}

#endif

bool read_all(void* data, size_t size) {
  auto* p = static_cast<uint8_t*>(data);
  while (size) {
    if (ahead_from == ahead_to) {
      if (size >= sizeof ahead) {
        size_t got = read_some(p, size);
        if (got == 0) return false;
        p += got, size -= got;
        continue;
      }
      ahead_from = 0, ahead_to = read_some(ahead, sizeof ahead);
      if (ahead_to == 0) return false;
    }
    size_t take = std::min(size, ahead_to - ahead_from);
    std::memcpy(p, ahead + ahead_from, take);
    ahead_from += take;
    p += take, size -= take;
  }
  return true;
}

}  // namespace

void runner_io_start(uint32_t deadline_ms) {
  deadline = deadline_ms;
#if defined(_WIN32)
  HANDLE process = GetCurrentProcess();
  DuplicateHandle(process, GetStdHandle(STD_INPUT_HANDLE), process, &pipe_in, 0, FALSE, DUPLICATE_SAME_ACCESS);
  DuplicateHandle(process, GetStdHandle(STD_OUTPUT_HANDLE), process, &pipe_out, 0, FALSE, DUPLICATE_SAME_ACCESS);
  SetStdHandle(STD_OUTPUT_HANDLE, GetStdHandle(STD_ERROR_HANDLE));
  SetStdHandle(STD_INPUT_HANDLE, INVALID_HANDLE_VALUE);
  _dup2(2, 1);
  _close(0);
  // No dialog may wait for a user who is not there.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter(fault_filter);
  AddVectoredExceptionHandler(1, loading_watch);
  // Ctrl-C is gaugehost's to answer: it stops between frames and then
  // ends its runner.
  SetConsoleCtrlHandler(nullptr, TRUE);
  signal(SIGABRT, abort_handler);
  watch_started = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  CreateThread(nullptr, 0, watchdog, nullptr, 0, nullptr);
#else
  pipe_in = fcntl(0, F_DUPFD_CLOEXEC, 3);
  pipe_out = fcntl(1, F_DUPFD_CLOEXEC, 3);
  dup2(2, 1);
  close(0);
  descriptors_check();
  signal(SIGPIPE, SIG_IGN);
  // Ctrl-C is gaugehost's to answer: it stops between frames and then
  // ends its runner.
  signal(SIGINT, SIG_IGN);
  static char alternate_stack[64 * 1024];
  stack_t stack = {};
  stack.ss_sp = alternate_stack;
  stack.ss_size = sizeof alternate_stack;
  sigaltstack(&stack, nullptr);
  struct sigaction action = {};
  action.sa_handler = fault_handler;
  action.sa_flags = SA_ONSTACK | SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int s : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS, SIGALRM}) sigaction(s, &action, nullptr);
#endif
}

bool runner_io_read(std::vector<uint8_t>& message) {
  uint32_t length = 0;
  if (!read_all(&length, 4)) return false;
  if (length == 0 || length > RUNNER_MESSAGE_MAX)
    throw PROTOCOL_ERROR("gaugehost sent a message of " + std::to_string(length) + " bytes");
  message.resize(length);
  if (!read_all(message.data(), length)) return false;
  return true;
}

void runner_io_write(const std::vector<uint8_t>& message) { write_all(message.data(), message.size()); }

void runner_io_watch() {
  if (!deadline) return;
#if defined(_WIN32)
  // Woken only when it waits for no deadline at all: one set earlier
  // wakes it soon enough to look at this one.
  InterlockedExchange64(&watch_until, static_cast<LONG64>(GetTickCount64() + deadline));
  if (InterlockedExchange(&watchdog_waiting, 0)) SetEvent(watch_started);
#else
  itimerval timer = {};
  timer.it_value.tv_sec = deadline / 1000;
  timer.it_value.tv_usec = (deadline % 1000) * 1000;
  setitimer(ITIMER_REAL, &timer, nullptr);
#endif
}

void runner_io_unwatch() {
  if (!deadline) return;
#if defined(_WIN32)
  InterlockedExchange64(&watch_until, 0);
#else
  itimerval timer = {};
  setitimer(ITIMER_REAL, &timer, nullptr);
#endif
}

uint32_t runner_io_loading_fault() {
#if defined(_WIN32)
  return loading_fault;
#else
  return 0;  // a fault there reaches the fault handler
#endif
}

void runner_io_crashed(uint32_t code) {
#if defined(_WIN32)
  last_words(RUNNER_MESSAGE::CRASHED, code);
#else
  LAST_WORDS words(RUNNER_MESSAGE::CRASHED);
  last_words_make(words, code);
  write_all(words.finish(), words.size());
  _exit(128 + static_cast<int>(code));
#endif
}

uint32_t runner_pointer_bits() { return sizeof(void*) * 8; }

const char* runner_platform() {
#if defined(_WIN32)
  return "windows";
#else
  return "linux";
#endif
}
