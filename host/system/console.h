// The program's console: its arguments, its standard streams and Ctrl-C.
#pragma once

#include <atomic>
#include <string>
#include <vector>

// The command line in UTF-8, and the standard streams made ready: on
// Windows the arguments come from the wide command line, the streams
// write bytes as they are (so text and pictures are the same bytes
// everywhere) and the console shows UTF-8; on POSIX a pipe closed early
// is a failed write with its message, not a silent end of the program.
class CONSOLE_ARGUMENTS {
 public:
  CONSOLE_ARGUMENTS(int argc, char** argv);
  int argc() const { return static_cast<int>(pointers_.size()) - 1; }
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> texts_;
  std::vector<char*> pointers_;
};

// From now on Ctrl-C (and on POSIX SIGTERM; on Windows the console
// closing) sets `flag` instead of ending the program.
void console_interrupt_catch(std::atomic<bool>& flag);

// Whether standard error is a terminal, where a progress bar redraws.
bool console_stderr_is_terminal();
