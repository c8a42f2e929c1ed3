// A module's text is in its ANSI code page, Windows-1252: tooltips, string
// elements, tooltip formats. gaugehost writes UTF-8.
#pragma once

#include <string>
#include <string_view>

std::string text_cp1252_to_utf8(std::string_view text);
