/*
 * Copies the arguments, ignores SIGPIPE so that writing to a closed pipe returns an error, and
 * turns SIGINT and SIGTERM into a store to the caller's flag.
 */
#include "host/system/console.h"

#include <unistd.h>

#include <csignal>

namespace {

std::atomic<bool>* interrupt_flag = nullptr;

extern "C" void interrupt_note(int) {
  if (interrupt_flag) *interrupt_flag = true;
}

}  // namespace

CONSOLE_ARGUMENTS::CONSOLE_ARGUMENTS(int argc, char** argv) : texts_(argv, argv + argc) {
  for (std::string& text : texts_) pointers_.push_back(text.data());
  pointers_.push_back(nullptr);
  std::signal(SIGPIPE, SIG_IGN);
}

void console_interrupt_catch(std::atomic<bool>& flag) {
  // Set before the handlers, so the first signal already finds it.
  interrupt_flag = &flag;
  std::signal(SIGINT, interrupt_note);
  std::signal(SIGTERM, interrupt_note);
}

bool console_stderr_is_terminal() { return isatty(STDERR_FILENO) == 1; }
