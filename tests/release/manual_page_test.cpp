// gaugehost's manual page, which the .deb installs, names every command
// and every option that gaugehost's own help lists, so the two do not
// drift apart.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "tests/host/support/command_run.h"

namespace {

namespace fs = std::filesystem;

// The words of a help text's lines that begin with a name, before its
// description: "  -o,--output TEXT  PNG to write" gives -o and --output.
std::set<std::string> help_names(const std::string& help, const std::regex& line) {
  std::set<std::string> names;
  for (auto it = std::sregex_iterator(help.begin(), help.end(), line); it != std::sregex_iterator(); ++it) {
    std::string field = (*it)[1];
    for (size_t start = 0; start < field.size();) {
      size_t comma = field.find(',', start);
      if (comma == std::string::npos) comma = field.size();
      names.insert(field.substr(start, comma - start));
      start = comma + 1;
    }
  }
  return names;
}

TEST(ManualPage, NamesEveryCommandAndOptionOfTheHelp) {
  fs::path dir = scratch_dir_make("manual-page-test");
  std::string manual = file_read(MANUAL_PAGE);
  ASSERT_FALSE(manual.empty());
  RUN top = command_run(GAUGEHOST_PATH, "--help", dir);
  ASSERT_EQ(top.status, 0) << top.err;
  std::string subcommands = top.out.substr(top.out.find("Subcommands:"));
  std::set<std::string> commands = help_names(subcommands, std::regex(R"(\n  ([a-z]+) )"));
  ASSERT_GE(commands.size(), 7u) << top.out;

  std::set<std::string> options = help_names(top.out.substr(0, top.out.find("Subcommands:")),
                                             std::regex(R"(\n  (-[-a-z,]+))"));
  std::string commands_section = manual.substr(manual.find(".SH COMMANDS"));
  commands_section = commands_section.substr(0, commands_section.find(".SH ", 1));
  for (const std::string& command : commands) {
    // A command's entry: ".TP", then its name in bold.
    EXPECT_TRUE(std::regex_search(commands_section, std::regex("\\.TP\\n\\.B[IR]? \"?" + command + "[ \"\\n]")))
        << "no entry for the command " << command;
    RUN help = command_run(GAUGEHOST_PATH, command + " --help", dir);
    ASSERT_EQ(help.status, 0) << help.err;
    std::set<std::string> own = help_names(help.out, std::regex(R"(\n  (-[-a-z,]+))"));
    options.insert(own.begin(), own.end());
  }
  options.erase("-h");
  options.erase("--help");
  ASSERT_GE(options.size(), 20u);
  for (const std::string& option : options) {
    // Written with roff's hyphens, and not as the start of a longer name.
    std::string written = std::regex_replace(option, std::regex("-"), "\\-");
    EXPECT_TRUE(std::regex_search(manual, std::regex(std::regex_replace(written, std::regex(R"(\\)"), R"(\\)") +
                                                     "(?![-a-z])")))
        << "the manual page does not name " << option;
  }
  fs::remove_all(dir);
}

}  // namespace
