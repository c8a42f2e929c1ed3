/*
 * Holds the parts of pipes and child processes that are the same on every system: read-ahead on a
 * pipe, words for how a program ended, and a run that collects a program's output. Reads pass
 * through read_some, which serves small ones from a buffer and leaves the waiting to read_system.
 * process_output ties it together: it starts the child on a pipe, reads until the end or the
 * deadline, closes the pipe, reaps the child and puts the result in words.
 */
#include "host/system/process.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <utility>

int64_t system_now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The members' initial values make this an empty end first, so the assignment finds nothing of its
// own to close.
PIPE_END::PIPE_END(PIPE_END&& other) noexcept { *this = std::move(other); }

// Closes what this end held, then takes the handle, the wait state and any bytes read ahead but
// not yet handed out. The other end is left empty, so nothing has two owners.
PIPE_END& PIPE_END::operator=(PIPE_END&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = std::exchange(other.handle_, SYSTEM_HANDLE_NONE);
    waiting_ = std::exchange(other.waiting_, nullptr);
    ahead_ = std::exchange(other.ahead_, nullptr);
    ahead_from_ = std::exchange(other.ahead_from_, 0);
    ahead_to_ = std::exchange(other.ahead_to_, 0);
  }
  return *this;
}

// Hands out buffered bytes first, without looking at the deadline or `ended`. With the buffer
// empty, a read of AHEAD_SIZE or more goes straight to `data`; a smaller one fills the buffer. If
// the pipe holds 100 bytes, a read of 4 takes all 100, returns 4 and leaves 96 for the next calls.
// A read may return less than asked even when the pipe holds more.
PIPE_END::READ PIPE_END::read_some(void* data, size_t size, size_t& got, int64_t deadline_ms, SYSTEM_HANDLE ended) {
  if (ahead_from_ == ahead_to_) {
    if (size >= AHEAD_SIZE) return read_system(data, size, got, deadline_ms, ended);
    if (!ahead_) ahead_ = new unsigned char[AHEAD_SIZE];
    size_t read = 0;
    READ result = read_system(ahead_, AHEAD_SIZE, read, deadline_ms, ended);
    // The range stays empty on LATE or ENDED, so a later call asks the system again.
    if (result != READ::DONE) return result;
    ahead_from_ = 0, ahead_to_ = read;
  }
  got = std::min(size, ahead_to_ - ahead_from_);
  std::memcpy(data, ahead_ + ahead_from_, got);
  ahead_from_ += got;
  return READ::DONE;
}

void PIPE_END::ahead_drop() {
  delete[] ahead_;
  ahead_ = nullptr;
  ahead_from_ = ahead_to_ = 0;
}

// The deadline is a point in time on system_now_ms's clock, so all rounds share it. On LATE or
// ENDED the bytes already taken are in `data` but not counted for the caller, who cannot resume
// the read from the result alone.
PIPE_END::READ PIPE_END::read_exactly(void* data, size_t size, int64_t deadline_ms, SYSTEM_HANDLE ended) {
  auto* p = static_cast<unsigned char*>(data);
  while (size) {
    size_t got = 0;
    READ read = read_some(p, size, got, deadline_ms, ended);
    if (read != READ::DONE) return read;
    p += got, size -= got;
  }
  return READ::DONE;
}

const char* process_signal_name(uint32_t signal) {
  switch (signal) {
    case 11: return "SIGSEGV, a bad memory access";
    case 7: return "SIGBUS, a bad memory access";
    case 4: return "SIGILL, an illegal instruction";
    case 8: return "SIGFPE, an arithmetic fault";
    case 6: return "SIGABRT, an abort";
    case 5: return "SIGTRAP";
    case 31: return "SIGSYS";
    case 9: return "SIGKILL";
    case 15: return "SIGTERM";
    case 14: return "SIGALRM";
  }
  return nullptr;
}

const char* process_exception_name(uint32_t code) {
  switch (code) {
    case 0xC0000005: return "an access violation";
    case 0xC000001D: return "an illegal instruction";
    case 0xC0000094: return "an integer division by zero";
    case 0xC00000FD: return "a stack overflow";
    case 0xC0000096: return "a privileged instruction";
    case 0x80000003: return "a breakpoint";
    case 0x40000015: return "an abort";
    case 0xC0000409: return "a fast fail (the C runtime found the process's state broken)";
    case 0xC000013A: return "Ctrl-C";
  }
  return nullptr;
}

// A signal or exception without a known name is given by its number alone: signal 99 reads "was
// killed by signal 99".
std::string process_end_text(const PROCESS_END& end) {
  char text[160];
  switch (end.how) {
    case PROCESS_END::HOW::EXITED:
      std::snprintf(text, sizeof text, "ended with exit status %u", end.code);
      break;
    case PROCESS_END::HOW::SIGNAL: {
      const char* name = process_signal_name(end.code);
      std::snprintf(text, sizeof text, "was killed by signal %u%s%s%s", end.code, name ? " (" : "", name ? name : "",
                    name ? ")" : "");
      break;
    }
    case PROCESS_END::HOW::EXCEPTION: {
      const char* name = process_exception_name(end.code);
      std::snprintf(text, sizeof text, "ended with exception 0x%08X%s%s%s", end.code, name ? " (" : "",
                    name ? name : "", name ? ")" : "");
      break;
    }
    case PROCESS_END::HOW::ENDED:
      std::snprintf(text, sizeof text, "stopped answering and was stopped");
      break;
  }
  return text;
}

// Here `deadline_ms` is a length of time, turned below into the point in time that read_some
// expects. A failed start is reported in the result, not thrown.
PROCESS_OUTPUT process_output(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                              int64_t deadline_ms) {
  PROCESS_OUTPUT out;
  std::unique_ptr<CHILD_PROCESS> child;
  PIPE_PAIR pipe;
  try {
    pipe = PIPE_PAIR::make(false);
    child = std::make_unique<CHILD_PROCESS>(PROCESS_SPEC{.arguments = arguments, .environment = environment,
                                                          .output = pipe.theirs,
                                                          .errors = PROCESS_SPEC::ERRORS::TO_OUTPUT});
  } catch (const SYSTEM_ERROR& e) {
    out.started = false;
    out.ending = std::string("cannot start: ") + e.what();
    return out;
  }
  // Set once before the loop, so a program that keeps writing a little at a time cannot put off
  // its end.
  int64_t until = system_now_ms() + deadline_ms;
  bool late = false;
  // The loop reads on after the text is full, so a talkative program is not stuck on a full pipe.
  // The size is tested before a chunk is added, so the text may reach 4095 + 512 = 4607 bytes.
  char chunk[512];
  for (;;) {
    size_t got = 0;
    PIPE_END::READ read = pipe.ours.read_some(chunk, sizeof chunk, got, until);
    if (read == PIPE_END::READ::LATE) late = true;
    if (read != PIPE_END::READ::DONE) break;
    // Output beyond a few kilobytes is no answer.
    if (out.text.size() < 4096) out.text.append(chunk, got);
  }
  pipe.ours.close();
  // A late program is ended at once. One that closed its output gets up to 2 seconds more to exit
  // by itself, so that its real exit status can be reported.
  PROCESS_END end = child->reap_within(late ? 0 : 2000);
  // A program that had to be ended after closing its output is reported like a late one. Exit
  // status 0 leaves `ending` empty, which is how a caller knows success.
  if (late || end.how == PROCESS_END::HOW::ENDED)
    out.ending = "did not answer within " + std::to_string(deadline_ms / 1000) + " s and was stopped";
  else if (!(end.how == PROCESS_END::HOW::EXITED && end.code == 0))
    out.ending = process_end_text(end);
  return out;
}
