// Tooltip texts: a format with the numbered inserts of the Windows message
// formatter (%1!d!, %2!s!, %4!.1f!; a bare %1 is %1!s!) and its escapes
// (%% %n %r %t %. %! %0 and "% "), filled from the callbacks' results.
// Text stays in the module's ANSI code page, Windows-1252; convert it for
// output with text_cp1252_to_utf8 (cp1252_text.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct TOOLTIP_VALUE {
  bool is_text = false;
  double number = 0;
  std::string text;
};

// A numeric insert of a double truncates toward zero (%d of 193.9 is 193);
// a text insert of a number prints it as %g would; a numeric insert of a
// text reads 0. A starred width or precision takes an insert of its own,
// as printf takes an argument: %1!*.*s! reads width 1, precision 2, text 3.
// An insert whose number has no argument, or whose format is not a printf
// conversion, is left in the text as written.
std::string tooltip_format(std::string_view format, const std::vector<TOOLTIP_VALUE>& arguments);
