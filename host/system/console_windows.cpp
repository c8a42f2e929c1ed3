/*
 * Rebuilds the arguments in UTF-8 from the wide command line, switches the output streams to
 * binary and passes console events to a flag the caller owns.
 */
#include "host/system/console.h"

#include <fcntl.h>
#include <io.h>
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <cstdio>

#include "host/system/text_windows.h"

namespace {

std::atomic<bool>* interrupt_flag = nullptr;

BOOL WINAPI interrupt_note(DWORD event) {
  if (!interrupt_flag) return FALSE;
  *interrupt_flag = true;
  // Closing the console window leaves the program a few seconds to
  // finish before Windows ends it.
  if (event == CTRL_CLOSE_EVENT) Sleep(5000);
  // TRUE marks the event as handled, so the default handler does not end the process.
  return TRUE;
}

}  // namespace

CONSOLE_ARGUMENTS::CONSOLE_ARGUMENTS(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  // Null means the split failed; argv then serves as given.
  if (wide) {
    for (int i = 0; i < count; ++i) texts_.push_back(utf8_of(wide[i]));
    LocalFree(wide);
  } else {
    texts_.assign(argv, argv + argc);
  }
  // Taken once `texts_` is complete, as its growth could move the strings.
  for (std::string& text : texts_) pointers_.push_back(text.data());
  pointers_.push_back(nullptr);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  SetConsoleOutputCP(CP_UTF8);
}

void console_interrupt_catch(std::atomic<bool>& flag) {
  interrupt_flag = &flag;
  SetConsoleCtrlHandler(interrupt_note, TRUE);
}

bool console_stderr_is_terminal() { return _isatty(_fileno(stderr)) != 0; }
