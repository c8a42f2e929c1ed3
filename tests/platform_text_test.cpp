// The text calls of our Windows layer, against what Windows answers.
#include <cerrno>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/win32.h"

namespace {

TEST(PlatformText, WsprintfConversions) {
  char buffer[1100];
  // Each call also checks that the returned count leaves out the terminating NUL. The result is
  // returned as a string of its own, since the next call overwrites the buffer.
  auto format = [&](auto... args) {
    int n = wsprintfA(buffer, args...);
    EXPECT_EQ(n, static_cast<int>(std::strlen(buffer)));
    return std::string(buffer);
  };
  EXPECT_EQ(format("%3d", 22), " 22");
  EXPECT_EQ(format("%3d", -99), "-99");
  EXPECT_EQ(format("%3d", 0), "  0");
  EXPECT_EQ(format("%3d", 1234), "1234");
  // Written as a subtraction because 2147483648 does not fit an int, so the lowest value has no
  // literal of its own.
  EXPECT_EQ(format("%d", -2147483647 - 1), "-2147483648");
  EXPECT_EQ(format("[%-5d]", 42), "[42   ]");
  // The sign takes one of the five places and the zeros go after it.
  EXPECT_EQ(format("%05d", -42), "-0042");
  EXPECT_EQ(format("%.3d", 7), "007");
  EXPECT_EQ(format("%u", 4294967295u), "4294967295");
  EXPECT_EQ(format("%x %X %#x %#X", 0xBEEFu, 0xBEEFu, 0x1Fu, 0x1Fu), "beef BEEF 0x1f 0X1F");
  EXPECT_EQ(format("%ld %lu %hd", 5L, 6UL, 7), "5 6 7");
  EXPECT_EQ(format("%s|%5s|%-5s|%.2s", "abc", "ab", "ab", "abc"), "abc|   ab|ab   |ab");
  EXPECT_EQ(format("%c%c %%", 'o', 'k'), "ok %");
  // Windows stops at 1024 characters.
  std::string wide(2000, 'w');
  // The buffer's 1100 bytes leave room for the 1024 characters and the NUL.
  EXPECT_EQ(wsprintfA(buffer, "%s", wide.c_str()), 1024);
  EXPECT_EQ(std::strlen(buffer), 1024u);
}

TEST(PlatformText, StrcpySNeverRunsPastTheDestination) {
  char d[8];
  std::memset(d, 'x', sizeof d);
  EXPECT_EQ(strcpy_s(d, sizeof d, "???"), 0);
  EXPECT_STREQ(d, "???");
  EXPECT_EQ(d[4], 'x') << "bytes after the NUL are left alone";
  // Seven characters and the NUL just fill the eight bytes. One character more is refused with
  // ERANGE, and the destination becomes an empty string instead of keeping a cut-off copy.
  EXPECT_EQ(strcpy_s(d, sizeof d, "1234567"), 0);
  EXPECT_EQ(strcpy_s(d, sizeof d, "12345678"), ERANGE);
  EXPECT_EQ(d[0], '\0');
  EXPECT_EQ(strcpy_s(d, 0, "a"), EINVAL);
  EXPECT_EQ(strcpy_s(nullptr, 8, "a"), EINVAL);
  EXPECT_EQ(strcpy_s(d, sizeof d, nullptr), EINVAL);
  EXPECT_EQ(d[0], '\0');
}

}  // namespace
