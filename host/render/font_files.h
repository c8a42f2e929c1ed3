// The TrueType files gaugehost draws text with, shipped beside the program
// (Liberation and DejaVu, copied from Debian's fonts-liberation and
// fonts-dejavu-core at build time), so every build of it, on Linux or on
// Windows, draws the same glyphs. A family name is taken as fontconfig
// takes it on Debian: the Windows fonts to their metric twins ("Courier
// New" to Liberation Mono, "Arial" to Liberation Sans, "Times New Roman"
// to Liberation Serif), the generic and look-alike names to the DejaVu
// family of their kind, any other name to DejaVu Sans.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The file a family and a Windows weight (100 to 900; 0 is the default,
// 400) are drawn with: bold from 550 up, as fontconfig chooses between the
// two faces shipped.
std::string font_file_name(const std::string& family, uint32_t weight);

// Every file font_file_name can answer, for the build's copy and for tests.
std::vector<std::string> font_file_names();

// Where the files are looked for, in order: `fonts` beside the program,
// `../share/gaugehost/fonts` from an installed program's `bin`, then (in a
// Linux build) the build tree's `fonts`, for the tests.
std::vector<std::filesystem::path> font_directories();

// The file's bytes, from the first directory that has it. Throws
// HOST_INPUT_ERROR naming the file and every directory looked in.
std::vector<unsigned char> font_file_read(const std::string& name);
