// Mistakes as users make them, whatever the command: bad input gives one
// clear message and exit status 2 and leaves no file behind.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/command_fixture.h"

namespace {

// Each row is run as its own command line and held to the same six checks, so a new mistake needs
// only a row with its arguments and a piece of the expected message. The input files are written
// first because the rows build their arguments from the paths.
TEST_F(GAUGEHOST_COMMAND, BadInputIsOneMessageAndStatus2) {
  std::string out = (dir / "out.png").string();
  std::string text_file = file("text.so", "not a library\n");
  // The faulty line is the third, which is why the row expects "bad.ini:3". Adding or removing a
  // line in these panels means changing the number in the expected message too.
  std::string bad_ini = file("bad.ini", "[Window00]\nsize=100,100\nthis line has no equals sign\n");
  std::string unknown_ini = file("unknown.ini", "[Window00]\nsize=100,100\ngauge00=gaugehost_test_tiny_module!Fine, 0, 0, 10\n"
                                                "gauge01=gaugehost_test_tiny_module!Nope, 0, 0, 10\n");
  // The row for this panel leaves out the tiny module, since a --module of another name stands in
  // for the first library the panel names and OTHER would then be found.
  std::string foreign_ini = file("foreign.ini", "[Window00]\nsize=100,100\ngauge00=OTHER!Fine, 0, 0, 10\n");
  std::string tiny = std::string("--module ") + TINY_MODULE_PATH;
  // Messages are matched as substrings, so a row can leave out the scratch folder's path or the
  // end of a long message.
  const BAD_CASE cases[] = {
      {"render --module /nonexistent/module.so -o " + out, "/nonexistent/module.so: cannot load the library"},
      {"render --module " + text_file + " -o " + out, "text.so: cannot load the library"},
      {"render --module " + std::string(NO_EXPORTS_PATH) + " -o " + out,
       "not a gauge module: it does not export both Linkage and ImportTable"},
      {"list /nonexistent/module.so", "cannot load the library"},
      {"render " + tiny + " --panel " + bad_ini + " -o " + out, "bad.ini:3: not a section header"},
      {"render " + tiny + " --panel " + unknown_ini + " -o " + out, "unknown.ini:4: the module has no gauge named \"Nope\""},
      {"render --panel " + foreign_ini + " -o " + out,
       "foreign.ini:3: no library named OTHER beside the panel, in a folder given with --gauges or beside gaugehost; "
       "give it with --module"},
      {"render " + tiny + " --gauge Nope -o " + out, "the module has no gauge named \"Nope\""},
      {"render " + tiny + " --gauge Fine --set abc=1 -o " + out, "the token \"abc\" is not a token name or number"},
      {"render " + tiny + " --gauge Fine --set 74=ten -o " + out, "the value \"ten\" is not a number"},
      {"render " + tiny + " --gauge Fine --set 74 -o " + out, "write it as NAME=VALUE or TOKEN=VALUE"},
      {"render " + tiny + " --gauge Fine --fail x -o " + out, "--fail x: not a failure name or key number"},
      {"render " + tiny + " --gauge Fine --scale 0 -o " + out, "--scale must be above 0"},
      {"render " + tiny + " --gauge Fine --night 2 -o " + out, "--night must be from 0"},
      {"render " + tiny + " --gauge Missing -o " + out, "bitmap 77 is missing"},
      {"render " + tiny + " --gauge Malformed -o " + out, "bitmap 78: the bitmap header lies beyond the end"},
      {"render " + tiny + " --gauge Fine -o " + (dir / "no-such-dir" / "out.png").string(), "cannot write the picture"},
      {"click " + tiny + " --gauge Fine 1 1 --hold -5", "--hold must be from 0"},
      {"render " + tiny + " --gauge Fien -o " + out, "the module has no gauge named \"Fien\" (did you mean \"Fine\"?)"},
      {"render " + tiny + " --gauge Fine -o " + (dir / "out.jpg").string(), "give a name ending in .png"},
      {"render " + tiny + " --gauge Fine -o " + (dir / "out").string(), "give a name ending in .png"},
      {"live " + tiny + " --cold", "--cold is for render, click and list --json"},
      {"live " + tiny + " --port 70000", "--port must be from 1 to 65535"},
      {"rendr --gauge Fine", "unknown command \"rendr\" (did you mean \"render\"?)"},
      {"paint", "unknown command \"paint\"; the commands are list, render, click, run, lint, tokens, live"},
  };
  for (const BAD_CASE& c : cases) {
    RUN result = run(c.arguments);
    EXPECT_EQ(result.status, 2) << c.arguments << "\n" << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.arguments << "\nsaid: " << result.err;
    // Exactly one newline means one finished line. Silence would count 0, and a warning printed
    // beside the error would count 2.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(result.err.rfind("gaugehost: ", 0), 0u) << result.err;
    EXPECT_TRUE(result.out.empty()) << result.out;
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(outputs().empty()) << c.arguments << " left " << outputs().front();
  }
}

// No command at all, a click with one coordinate and an unknown option. Only the status and some
// text on stderr are required here, not the single prefixed line of the test above.
TEST_F(GAUGEHOST_COMMAND, UsageMistakesAreStatus2) {
  for (const char* arguments : {"", "click 10", "render --frobnicate"}) {
    RUN result = run(arguments);
    EXPECT_EQ(result.status, 2) << arguments;
    EXPECT_FALSE(result.err.empty()) << arguments;
  }
  // Help that was asked for is a success, unlike the mistakes above.
  EXPECT_EQ(run("--help").status, 0);
}

}  // namespace
