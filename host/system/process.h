// Programs gaugehost starts, and the pipes to them: a runner asked for
// its version, Wine making its prefix, the browser. (A runner that runs a
// module starts in its sandbox, host/sandbox, on these pipes.) Every wait
// has a deadline, and a program is ended whole: on Windows it runs in a
// job object that ends with it, so nothing it started outlives it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A handle of the system's: a descriptor on POSIX, a HANDLE on Windows.
using SYSTEM_HANDLE = intptr_t;
inline constexpr SYSTEM_HANDLE SYSTEM_HANDLE_NONE = -1;

// What the system refused: a pipe, a program's start. The message says why.
class SYSTEM_ERROR : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Milliseconds of a steady clock, for deadlines.
int64_t system_now_ms();

// gaugehost's end of a pipe to or from a program it started.
class PIPE_END {
 public:
  PIPE_END() = default;
  // Takes over a handle already open (tests' stand-in runners).
  explicit PIPE_END(SYSTEM_HANDLE handle);
  ~PIPE_END();
  PIPE_END(PIPE_END&& other) noexcept;
  PIPE_END& operator=(PIPE_END&& other) noexcept;
  PIPE_END(const PIPE_END&) = delete;
  PIPE_END& operator=(const PIPE_END&) = delete;

  bool is_open() const { return handle_ != SYSTEM_HANDLE_NONE; }
  void close();

  // Writes all of it; false once the other end is gone.
  bool write(const void* data, size_t size);

  enum class READ { DONE, LATE, ENDED };
  // Reads up to `size` bytes, at least one, by `deadline_ms`. ENDED: the
  // other end is closed, or `ended` (a program's end, see CHILD_PROCESS)
  // came first, whoever still holds the pipe.
  READ read_some(void* data, size_t size, size_t& got, int64_t deadline_ms, SYSTEM_HANDLE ended = SYSTEM_HANDLE_NONE);
  // Exactly `size` bytes.
  READ read_exactly(void* data, size_t size, int64_t deadline_ms, SYSTEM_HANDLE ended = SYSTEM_HANDLE_NONE);

 private:
  friend struct PIPE_PAIR;
  // The system's read, straight into `data`.
  READ read_system(void* data, size_t size, size_t& got, int64_t deadline_ms, SYSTEM_HANDLE ended);
  void ahead_drop();

  SYSTEM_HANDLE handle_ = SYSTEM_HANDLE_NONE;
  struct WAITING;  // what the system needs to wait on a read; owned
  WAITING* waiting_ = nullptr;
  // A small read takes all the pipe holds, up to this much, and keeps the
  // rest: a reply's length comes with its body, and replies sent back to
  // back come in one read. Every read is a call into the system, and on
  // Wine a pipe's is a round trip to its server.
  static constexpr size_t AHEAD_SIZE = 64 * 1024;
  unsigned char* ahead_ = nullptr;  // AHEAD_SIZE bytes, owned, made at the first small read
  size_t ahead_from_ = 0, ahead_to_ = 0;
};

// A new pipe: gaugehost's end, and the program's end to hand to
// CHILD_PROCESS, which closes it once the program has it.
struct PIPE_PAIR {
  PIPE_END ours;
  SYSTEM_HANDLE theirs = SYSTEM_HANDLE_NONE;
  // `to_program`: gaugehost writes, the program reads. Throws SYSTEM_ERROR.
  static PIPE_PAIR make(bool to_program);
};

void system_handle_close(SYSTEM_HANDLE handle);

struct PROCESS_SPEC {
  std::vector<std::string> arguments;    // the program first, UTF-8
  std::vector<std::string> environment;  // NAME=VALUE; empty: gaugehost's own
  // The program's ends of pipes, or NONE for the null device. `input` and
  // `output` are closed in gaugehost once the program has them.
  SYSTEM_HANDLE input = SYSTEM_HANDLE_NONE, output = SYSTEM_HANDLE_NONE;
  enum class ERRORS { INHERITED, TO_OUTPUT, DISCARDED } errors = ERRORS::INHERITED;
};

// How a program ended.
struct PROCESS_END {
  enum class HOW { EXITED, SIGNAL, EXCEPTION, ENDED } how = HOW::ENDED;
  uint32_t code = 0;  // exit status, signal number or exception code
};

class CHILD_PROCESS {
 public:
  // Throws SYSTEM_ERROR when the program cannot be started.
  explicit CHILD_PROCESS(const PROCESS_SPEC& spec);
  // Ends whatever is left of it.
  ~CHILD_PROCESS();
  CHILD_PROCESS(const CHILD_PROCESS&) = delete;
  CHILD_PROCESS& operator=(const CHILD_PROCESS&) = delete;

  // Ready (POSIX: readable; Windows: signalled) once the program ended.
  SYSTEM_HANDLE ended_handle() const;
  // Waits up to `ms` for the program to end, and past that ends it and
  // all it started; how it ended (ENDED when it had to be ended).
  PROCESS_END reap_within(int64_t ms);

 private:
  struct SYSTEM;
  std::unique_ptr<SYSTEM> system_;
};

// A POSIX wait status, as how the program ended.
PROCESS_END process_end_of_status(int status);

// A program's output (standard output and error together, the first few
// kilobytes) with nothing on its input, ended past `deadline_ms`.
struct PROCESS_OUTPUT {
  std::string text;
  std::string ending;  // empty when it exited 0; else "did not answer within 10 s ...", "was killed by signal 9"
  bool started = true;
};
PROCESS_OUTPUT process_output(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                              int64_t deadline_ms);

// "ended with exit status 3", "was killed by signal 11 (SIGSEGV, a bad
// memory access)", "ended with exception 0xC0000005 (an access violation)".
std::string process_end_text(const PROCESS_END& end);

// The pictures of a large panel are tens of MB each, made and freed as a
// flight goes, some on the frame writer's threads: each is mapped and
// given back whole, rather than kept by the allocator in every thread's
// own heap. (Windows' heap does so by itself.)
void process_memory_tune();

int process_id();
// Whether a process of that id may still be running (true when it cannot be told).
bool process_alive(int pid);

// Opens `url` in the user's browser; "" or why it could not.
std::string browser_open(const std::string& url);

// A Linux signal's name and what it means ("SIGSEGV, a bad memory
// access"), by Linux's numbers whatever system this is; and a Windows
// exception's meaning ("an access violation"). Null when not known.
const char* process_signal_name(uint32_t signal);
const char* process_exception_name(uint32_t code);
