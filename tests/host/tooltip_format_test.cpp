// The message formatter's numbered inserts and escapes, and the code page
// conversion of tooltip texts.
#include <gtest/gtest.h>

#include <cmath>

#include "host/core/cp1252_text.h"
#include "host/core/tooltip_format.h"

namespace {

// Runs two text functions on fixed inputs and compares the whole result. The two small helpers
// wrap a double or a C string as a formatter argument, and most tests walk a table of format,
// arguments and expected output. The last test calls the code page conversion on its own.
TOOLTIP_VALUE number(double v) { return {.is_text = false, .number = v}; }
TOOLTIP_VALUE text(const char* t) { return {.is_text = true, .text = t}; }

TEST(TOOLTIP_FORMAT, MapTooltip) {
  const char* format =
      "Ground Speed: %1!d! knots, Track: %2!d!\xB0, Next Waypoint: %3!s!, Distance: %4!.1f! nm";
  // The products are 194.38, just over 90 and just over 1.0. %d truncates, so a product slightly
  // under 90 would print 89.
  std::string out = tooltip_format(
      format, {number(100 * 1.943844), number(1.5707963267948966 * 57.29578), text("KSEA"),
               number(1852 * 5.39957e-4)});
  EXPECT_EQ(out, "Ground Speed: 194 knots, Track: 90\xB0, Next Waypoint: KSEA, Distance: 1.0 nm");
}

struct CASE {
  const char* format;
  std::vector<TOOLTIP_VALUE> arguments;
  const char* out;
};

TEST(TOOLTIP_FORMAT, Inserts) {
  // Integer inserts drop the fraction (-3.7 gives -3), clamp 1e12 to 2147483647 and turn NaN into
  // 0. Each * takes an argument before the value: width 4, precision 2, then "Bill" give "  Bi".
  // An insert number has at most two digits, so %100 is insert 10 followed by a literal 0.
  const CASE cases[] = {
      {"%1!d!", {number(193.9)}, "193"},
      {"%1!d!", {number(-3.7)}, "-3"},
      {"%1!d!", {number(std::nan(""))}, "0"},
      {"%1!d!", {number(1e12)}, "2147483647"},
      {"%1!I64d!", {number(1e12)}, "1000000000000"},
      {"%1!u!", {number(-1)}, "4294967295"},
      {"%1!04X!", {number(171)}, "00AB"},
      {"[%1!5d!|%1!-5d!]", {number(42)}, "[   42|42   ]"},
      {"%1!+.2e!", {number(1234.5)}, "+1.23e+03"},
      {"%1", {text("bare")}, "bare"},
      {"%1!s!", {number(2.5)}, "2.5"},
      {"%1!d!", {text("12")}, "0"},
      {"%1!c!", {number(65)}, "A"},
      {"%2!s! %1!s!", {text("b"), text("a")}, "a b"},
      {"%1!*.*s!|%4!*s!", {number(4), number(2), text("Bill"), number(6), text("Bill")}, "  Bi|  Bill"},
      {"%10", {text("1"), text("2"), text("3"), text("4"), text("5"), text("6"), text("7"),
               text("8"), text("9"), text("ten")}, "ten"},
      {"%100", {text("1"), text("2"), text("3"), text("4"), text("5"), text("6"), text("7"),
                text("8"), text("9"), text("ten")}, "ten0"},
  };
  for (const CASE& c : cases) EXPECT_EQ(tooltip_format(c.format, c.arguments), c.out) << c.format;
}

TEST(TOOLTIP_FORMAT, Escapes) {
  // %0 ends the message, while a percent sign with nothing after it is kept.
  const CASE cases[] = {
      {"100%% sure", {}, "100% sure"},
      {"a%nb%rc%td", {}, "a\r\nb\rc\td"},
      {"%! %. % x", {}, "! .  x"},
      {"kept%0 dropped", {}, "kept"},
      {"trailing %", {}, "trailing %"},
  };
  for (const CASE& c : cases) EXPECT_EQ(tooltip_format(c.format, c.arguments), c.out) << c.format;
}

// What cannot be filled stays as the module wrote it.
TEST(TOOLTIP_FORMAT, UnfillableInsertsStayAsWritten) {
  // The * row fails because 5 is taken as the width and no value remains.
  const CASE cases[] = {
      {"x %3!d! y", {number(1), number(2)}, "x %3!d! y"},
      {"%1!q!", {number(1)}, "%1!q!"},
      {"%1!d", {number(1)}, "%1!d"},
      {"%1!*d!", {number(5)}, "%1!*d!"},
      {"%1!%n!", {number(5)}, "%1!%n!"},
  };
  for (const CASE& c : cases) EXPECT_EQ(tooltip_format(c.format, c.arguments), c.out) << c.format;
}

TEST(TOOLTIP_TEXT, Windows1252ToUtf8) {
  EXPECT_EQ(text_cp1252_to_utf8("90\xB0"), "90\u00B0");
  EXPECT_EQ(text_cp1252_to_utf8("\x80 \x9F \xFF"), "\u20AC \u0178 \u00FF");
  // Byte 0x81 has no character in Windows-1252, and passes through as the control code of the same
  // number.
  EXPECT_EQ(text_cp1252_to_utf8("\x81"), "\u0081");
  EXPECT_EQ(text_cp1252_to_utf8("plain"), "plain");
}

}  // namespace
