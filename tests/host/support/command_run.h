// A command run as a user runs it, for the tests of gaugehost and the
// artwork tool: its exit status and what it wrote, in a scratch folder of
// the test's own.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

// Where the command tests' short flights start: heading 030 at 3,000 ft
// and 110 kt, north of Seattle.
inline constexpr char FLIGHT_START[] =
    R"({"t": 0, "position": {"lat": 47.6, "lon": -122.3}, "heading": 30, "altitude": 3000, "speed": 110})";

struct RUN {
  int status = -1;
  std::string out, err;
};

inline std::string file_read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void file_write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// An empty folder named for the test that is running (for the suite
// alone, before any test runs), left over from no earlier run.
inline std::filesystem::path scratch_dir_make(const std::string& prefix) {
  std::string name = prefix + "-" + std::to_string(getpid());
  if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info())
    name += "-" + std::string(test->name());
  for (char& c : name) c = c == '/' ? '-' : c;
  std::filesystem::path dir = std::filesystem::temp_directory_path() / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// Runs `program arguments` with nothing on its standard input, after the
// shell's `environment` assignments if any. Its output goes through files
// in `dir` that are gone again when it returns. A program killed by a
// signal has the shell's status for it, 128 and the signal's number, so
// a crash never passes for an exit status.
inline RUN command_run(const std::string& program, const std::string& arguments, const std::filesystem::path& dir,
                       const std::string& environment = "") {
  std::filesystem::path out = dir / "stdout", err = dir / "stderr";
  std::string command =
      environment + " " + program + " " + arguments + " >" + out.string() + " 2>" + err.string() + " </dev/null";
  int raw = std::system(command.c_str());
  RUN result{WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw), file_read(out), file_read(err)};
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return result;
}

// What a program said on its standard error, one message a line, its
// warnings ("<program>: warning: ...") aside. With `from`, only the lines
// that start with it: a runner passes its module's own standard error
// through, and under the sanitizers that holds their reports.
inline std::vector<std::string> messages(const std::string& err, std::string_view from = {}) {
  std::vector<std::string> said;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) {
    bool warning = line.starts_with(line.substr(0, line.find(':')) + ": warning: ");
    if (line.starts_with(from) && !warning) said.push_back(line);
  }
  return said;
}
