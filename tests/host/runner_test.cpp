// Modules run in runner processes of their own: a hostile module gives one
// message and exit status 2 and never takes gaugehost down; the four
// builds of TIVERON fly the same frames; every command works through a
// Windows runner as through a native one; and gaugehost trusts nothing a
// runner sends.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

#include "host/core/host_error.h"
#include "host/remote/remote_host.h"
#include "host/runner/runner_messages.h"
#include "support/command_run.h"

namespace {

namespace fs = std::filesystem;

class RUNNER_TEST : public ::testing::Test {
 protected:
  void SetUp() override { dir = scratch_dir_make("gaugehost-runner-test"); }
  void TearDown() override { fs::remove_all(dir); }

  std::string file(const std::string& name, const std::string& text) const {
    file_write(dir / name, text);
    return (dir / name).string();
  }
  RUN run(const std::string& arguments, const std::string& environment = "") const {
    return command_run(GAUGEHOST_PATH, arguments, dir, environment);
  }
  // A panel of the one gauge of a test module, named for its file.
  std::string panel_of(const std::string& module, const std::string& gauge) const {
    return file("panel.ini", "[Window00]\nsize=40,40\nposition=0,0\ngauge00=" + fs::path(module).stem().string() + "!" +
                                 gauge + ", 0, 0, 40\n");
  }

  fs::path dir;
};

// What gaugehost itself said, warnings aside. The runner's standard error
// is the module's own and passes through: under the sanitizers, it reports
// the hostile module's reads too.
std::vector<std::string> gaugehost_said(const std::string& err) { return messages(err, "gaugehost:"); }

struct HOSTILE_CASE {
  const char* module;
  const char* command;  // render or run
  const char* message;  // in gaugehost's one message; none: the command succeeds
  bool panel = true;     // false: the module's own gauges laid out, with no --panel
};

// What a module could reach beyond its runner, laid out before each case
// and looked at after it: a file to write, a port to connect to, and a
// socket gaugehost holds (as a live page's are), none of which any module
// may touch; and no process the module started may outlive gaugehost.
// Whether the child a hostile module starts still runs, a moment after
// gaugehost is gone: one killed may wait a little to be reaped.
bool child_lives() {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (;;) {
    bool found = false;
    for (const auto& entry : fs::directory_iterator("/proc")) {
      std::ifstream stat_file(entry.path() / "stat");
      std::string stat;
      std::getline(stat_file, stat);
      size_t end = stat.rfind(')');
      bool named = stat.find("(hostile-child)") != std::string::npos;
      if (named && end != std::string::npos && end + 2 < stat.size() && stat[end + 2] != 'Z') found = true;
    }
    if (!found || std::chrono::steady_clock::now() > until) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

struct WORLD {
  explicit WORLD(const fs::path& dir) : target(dir / "written-by-the-module") {
    listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in at = {};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    if (bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 && listen(listener, 4) == 0 &&
        getsockname(listener, reinterpret_cast<sockaddr*>(&at), &size) == 0)
      port = ntohs(at.sin_port);
    // gaugehost inherits one end, as it holds a page's connection.
    socketpair(AF_UNIX, SOCK_STREAM, 0, held);
    fcntl(held[1], F_SETFL, O_NONBLOCK);
    fcntl(held[1], F_SETFD, FD_CLOEXEC);
  }
  ~WORLD() {
    for (int fd : {listener, held[0], held[1]}) close(fd);
  }
  std::string environment() const {
    return "HOSTILE_TARGET=" + target.string() + " HOSTILE_PORT=" + std::to_string(port);
  }
  // `may_write`: the module runs with the user's rights (--no-sandbox).
  void untouched(bool may_write = false) const {
    if (!may_write) {
      EXPECT_FALSE(fs::exists(target)) << "the module wrote a file";
    }
    EXPECT_LT(accept(listener, nullptr, nullptr), 0) << "the module opened a network";
    char got[64];
    EXPECT_LT(read(held[1], got, sizeof got), 1) << "the module wrote to a socket of gaugehost's";
    EXPECT_FALSE(child_lives()) << "a process the module started lives on";
  }

  fs::path target;
  int listener = -1, port = 0;
  int held[2] = {-1, -1};
};

TEST_F(RUNNER_TEST, HostileModulesAreOneMessageAndStatus2) {
  // A flight of a few seconds that touches nothing but the clock.
  std::string flight = file("flight.json", std::string(R"({"duration": 2, "keyframes": [)") + FLIGHT_START + "]}");
  const HOSTILE_CASE cases[] = {
      {HOSTILE_CHILD_LIST_UNENDED, "render", "gauge \"Hostile\": element 2 is at an address that cannot be read"},
      {HOSTILE_GAUGE_TABLE_UNENDED, "render", "gauge 2 of the gauge table is at an address that cannot be read"},
      {HOSTILE_LINKAGE_POINTER, "render", "hostile_linkage_pointer.so: "},
      {HOSTILE_STRING_OVERRUN, "render", "the callback of element 1 (string) wrote past its text buffer of 64 bytes"},
      {HOSTILE_CALIBRATION_PAST_MEMORY, "render",
       "element 1 counts 10 calibration points, more than its table's readable memory holds"},
      {HOSTILE_CALIBRATION_PAST_MEMORY, "render",
       "hostile_calibration_past_memory.so: gauge \"Hostile\": element 1 counts 10 calibration points, more than its "
       "table's readable memory holds",
       false},
      {HOSTILE_MOUSE_LIST_UNENDED, "render",
       "the mouse-area list runs into memory that cannot be read at entry 2, with no end entry before it"},
      {HOSTILE_KILLED_IN_FLIGHT, "run", "its runner was killed by signal 9 (SIGKILL) during a frame at flight time"},
      {HOSTILE_STOPS_ANSWERING, "run",
       "the module stopped answering in the update routine of gauge \"Hostile\" at flight time"},
      // Its child holds the pipe: the runner's end is still told as it was.
      {HOSTILE_FORKS_AND_IS_KILLED, "run", "its runner was killed by signal 9 (SIGKILL) during a frame at flight time"},
      {HOSTILE_SIGNALS_ITS_PARENT, "run", nullptr},
      {HOSTILE_WRITES_A_FILE, "run", nullptr},
      {HOSTILE_OPENS_A_NETWORK, "run", nullptr},
      {HOSTILE_WRITES_TO_ITS_SOCKETS, "run", nullptr},
      {HOSTILE_LOOKS_FOR_PROCESSES, "run", nullptr},
      {HOSTILE_THROWS_IN_FLIGHT, "run",
       "the module threw std::bad_alloc (it ran out of memory) in the update routine of gauge \"Hostile\" at "
       "flight time"},
      // Built by the win64 preset; its runner runs under Wine.
      {HOSTILE_WINDOWS_CRASH, "run",
       "the module crashed (exception 0xC0000005, an access violation) in the update routine of gauge \"Crash\" at "
       "flight time"},
      {HOSTILE_WINDOWS_LOAD_CRASH, "render",
       "the module crashed (exception 0xC0000005, an access violation) while the library was loaded (its own "
       "start-up code)"},
  };
  for (const HOSTILE_CASE& c : cases) {
    ASSERT_TRUE(fs::exists(c.module)) << c.module << ": build its preset first";
    SCOPED_TRACE(c.module);
    WORLD world(dir);
    bool windows = fs::path(c.module).extension() == ".dll";
    std::string panel = panel_of(c.module, windows ? "Crash" : "Hostile");
    std::string out = (dir / "out").string();
    std::string arguments = std::string(c.command) + " --module " + c.module + (c.panel ? " --panel " + panel : "") +
                            (std::string(c.command) == "run" ? " --scenario " + flight + " --out " + out
                                                             : " -o " + out + ".png");
    auto started = std::chrono::steady_clock::now();
    RUN result = run(arguments, "GAUGEHOST_RUNNER_DEADLINE_MS=1000 " + world.environment());
    world.untouched();
    std::vector<std::string> said = gaugehost_said(result.err);
    if (!c.message) {
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_TRUE(said.empty()) << result.err;
      EXPECT_TRUE(fs::exists(out + "/index.html"));
      fs::remove_all(out);
      continue;
    }
    EXPECT_EQ(result.status, 2) << result.err;
    ASSERT_EQ(said.size(), 1u) << result.err;
    EXPECT_EQ(said[0].rfind("gaugehost: ", 0), 0u) << said[0];
    EXPECT_NE(said[0].find(c.message), std::string::npos) << said[0];
    EXPECT_FALSE(fs::exists(out)) << "run published a half-run";
    EXPECT_FALSE(fs::exists(out + ".png"));
    // An end is told when it comes, not at the deadline (1 s, and 2 more);
    // Wine may be making its prefix first.
    if (std::string(c.message).find("stopped answering") == std::string::npos &&
        !windows) {
      EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2500)) << "told late";
    }
  }
}

// The sandbox's parts each hold: without namespaces (the kernel refusing
// them, as a user namespace whose count is 0 does) the rest still keeps
// the module from gaugehost, its files and its children's escape, with
// one warning; with --no-sandbox the module does what it likes, which
// shows the modules above really try.
TEST_F(RUNNER_TEST, EachPartOfTheSandboxHoldsOnItsOwn) {
  std::string flight = file("flight.json", std::string(R"({"duration": 2, "keyframes": [)") + FLIGHT_START + "]}");
  const std::string no_namespaces =
      "unshare --user --map-root-user sh -c 'echo 0 >/proc/sys/user/max_user_namespaces && exec \"$0\" \"$@\"'";
  if (std::system((no_namespaces + " true 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "this system lets no test make a user namespace";
  struct CASE {
    const char* module;
    const char* how;  // shell words before gaugehost, or an option after it
    bool option;
    int status;
    const char* message;  // in gaugehost's one message or warning
    bool written;         // the module's file is there afterwards
  } cases[] = {
      {HOSTILE_SIGNALS_ITS_PARENT, no_namespaces.c_str(), false, 0,
       "warning: this system does not let the runner's sandbox have namespaces of its own", false},
      {HOSTILE_WRITES_A_FILE, no_namespaces.c_str(), false, 0, "namespaces of its own", false},
      {HOSTILE_FORKS_AND_IS_KILLED, no_namespaces.c_str(), false, 2,
       "its runner was killed by signal 9 (SIGKILL) during a frame", false},
      {HOSTILE_WRITES_A_FILE, "--no-sandbox", true, 0,
       "warning: --no-sandbox: the module runs with your rights: it can write your files", true},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(std::string(c.module) + " " + c.how);
    WORLD world(dir);
    std::string out = (dir / "out").string();
    std::string arguments = std::string("run ") + (c.option ? std::string(c.how) + " " : "") + "--module " + c.module +
                            " --panel " + panel_of(c.module, "Hostile") + " --scenario " + flight + " --out " + out;
    RUN result = run(arguments, world.environment() + " " + (c.option ? "" : c.how));
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    world.untouched(c.written);
    EXPECT_EQ(fs::exists(world.target), c.written);
    fs::remove(world.target);
    fs::remove_all(out);
  }
}

TEST_F(RUNNER_TEST, TruncatedLibrariesAreOneMessageAndStatus2) {
  std::string whole = file_read(LINUX64_MODULE);
  for (size_t size : {size_t{600}, size_t{4096}, size_t{100000}, size_t{1500000}}) {
    ASSERT_LT(size, whole.size());
    std::string cut = file("TIVERON_GAUGEx64.so", whole.substr(0, size));
    RUN result = run("render --module " + cut + " -o " + (dir / "out.png").string());
    SCOPED_TRACE(size);
    EXPECT_EQ(result.status, 2) << result.err;
    std::vector<std::string> said = gaugehost_said(result.err);
    ASSERT_EQ(said.size(), 1u) << result.err;
    EXPECT_NE(said[0].find("TIVERON_GAUGEx64.so: "), std::string::npos) << said[0];
    EXPECT_FALSE(fs::exists(dir / "out.png"));
  }
}

TEST_F(RUNNER_TEST, AWindowsModuleWithoutWineNamesThePackages) {
  for (const char* module : {WIN32_MODULE, WIN64_MODULE}) {
    RUN result = run("render --module " + std::string(module) + " -o " + (dir / "out.png").string(),
                     "PATH=" + dir.string());
    EXPECT_EQ(result.status, 2) << result.err;
    std::vector<std::string> said = gaugehost_said(result.err);
    ASSERT_EQ(said.size(), 1u) << result.err;
    EXPECT_NE(said[0].find(std::string(module) + ": a Windows module runs under Wine, which is not installed: "
                                                 "install the Debian packages wine and wine64"),
              std::string::npos)
        << said[0];
    EXPECT_EQ(said[0].find("wine32:i386") != std::string::npos, module == std::string(WIN32_MODULE)) << said[0];
    EXPECT_FALSE(fs::exists(dir / "out.png"));
  }
}

// A runner found beside gaugehost under a build's name must be built for
// that build.
TEST_F(RUNNER_TEST, ARunnerOfAnotherBuildIsRefused) {
  fs::path gaugehost = dir / "gaugehost";
  fs::copy_file(GAUGEHOST_PATH, gaugehost);
  fs::copy_file(fs::path(LINUX32_MODULE).parent_path() / "gaugehost-runner-linux32", dir / "gaugehost-runner-linux64");
  RUN result = command_run(gaugehost.string(), "render --module " + std::string(LINUX64_MODULE) + " -o " +
                                                  (dir / "out.png").string(), dir);
  EXPECT_EQ(result.status, 2);
  std::vector<std::string> said = gaugehost_said(result.err);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("its runner is built for linux 32-bit modules, not linux64 ones"), std::string::npos)
      << said[0];
  EXPECT_FALSE(fs::exists(dir / "out.png"));
}

TEST_F(RUNNER_TEST, OtherVersionsAreWarnedOfNotRefused) {
  RUN result = run("render --module " + std::string(HOSTILE_OTHER_VERSIONS) + " --panel " +
                   panel_of(HOSTILE_OTHER_VERSIONS, "Hostile") + " -o " + (dir / "out.png").string());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.err.find("warning: " + std::string(HOSTILE_OTHER_VERSIONS) +
                            ": link version 0x800, where this host knows 0x900"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("gauge 0 (\"Hostile\"): header version 700, where this host knows 800"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "out.png"));
}

// The lines a program printed, without the line ends.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A build as its build tree recorded it, said in the test's own words:
// the record's contents are checked against git by build_version_record.
std::string build_version_recorded(const fs::path& file = BUILD_VERSION_RECORD) {
  std::string record = file_read(file);
  std::smatch fields;
  EXPECT_TRUE(std::regex_search(record, fields, std::regex(R"re(\{"([^"]*)", "([0-9a-f]{12})", (true|false)\})re")))
      << record;
  EXPECT_EQ(fields[1], PROJECT_VERSION);
  return fields[1].str() + " (commit " + fields[2].str() + (fields[3] == "true" ? ", with changes" : "") + ")";
}

// Where the build tree's runners are: each preset builds its own.
const std::pair<const char*, fs::path> TREE_RUNNERS[] = {
    {"linux64", fs::path(GAUGEHOST_PATH).parent_path() / "gaugehost-runner-linux64"},
    {"linux32", fs::path(LINUX32_MODULE).parent_path() / "gaugehost-runner-linux32"},
    {"win32", fs::path(WIN32_MODULE).parent_path() / "gaugehost-runner-win32.exe"},
    {"win64", fs::path(WIN64_MODULE).parent_path() / "gaugehost-runner-win64.exe"},
};

TEST_F(RUNNER_TEST, VersionNamesTheCommitAndEveryRunnersBuild) {
  RUN result = run("--version");
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string own = build_version_recorded();
  std::vector<std::string> lines = lines_of(result.out);
  ASSERT_EQ(lines.size(), 6u) << result.out;
  EXPECT_EQ(lines[0], "gaugehost " + own);
  EXPECT_EQ(lines[1], "runners:");
  // Each runner answers its own tree's build, which is gaugehost's unless
  // its preset was built at another commit or state of the tree.
  for (size_t i = 0; i < 4; ++i) {
    const auto& [build, program] = TREE_RUNNERS[i];
    ASSERT_TRUE(fs::exists(program)) << program << ": build its preset first";
    std::string its = build_version_recorded(program.parent_path() / "build_version_record.cpp");
    EXPECT_EQ(lines[2 + i], "  " + std::string(build) + std::string(9 - std::strlen(build), ' ') + its +
                                (its == own ? "" : ", not gaugehost's build") + ": " + fs::canonical(program).string());
  }
}

struct VERSION_CASE {
  const char* name;
  const char* runner;  // a runner put beside a copy of gaugehost, or none
  const char* script;  // what it does when asked
  size_t line;         // the line of --version that tells of it
  const char* said;
};

// Runners that are not there to ask, answer wrongly or cannot start, with
// no Wine on the PATH; each case is its own line, the others unharmed.
TEST_F(RUNNER_TEST, VersionSaysWhyARunnerGaveNoVersion) {
  const VERSION_CASE cases[] = {
      {"no Wine", nullptr, nullptr, 4,
       "  win32    not run: it runs under Wine, which is not installed: install the Debian packages wine and wine64, "
       "and wine32:i386 for 32-bit DLLs: "},
      {"no Wine", nullptr, nullptr, 5,
       "  win64    not run: it runs under Wine, which is not installed: install the Debian packages wine and wine64: "},
      {"another build", "gaugehost-runner-linux64", "echo 'gaugehost-runner-linux64 0.9.0 (commit 0123456789ab)'", 2,
       "  linux64  0.9.0 (commit 0123456789ab), not gaugehost's build: "},
      {"another runner's answer", "gaugehost-runner-linux64", "echo 'gaugehost-runner-linux32 0.9.0 (commit 0)'", 2,
       "  linux64  did not say its version: gaugehost-runner-linux32 0.9.0 (commit 0): "},
      {"refuses", "gaugehost-runner-linux64", "echo 'unknown option' >&2; exit 3", 2,
       "  linux64  ended with exit status 3: unknown option: "},
      {"no 32-bit loader", "gaugehost-runner-linux32", nullptr, 3,
       "  linux32  cannot start: No such file or directory (a 32-bit runner needs the Debian packages libc6-i386 and "
       "lib32stdc++6): "},
  };
  const std::string own = build_version_recorded();
  for (const VERSION_CASE& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path here = dir / ("case" + std::to_string(&c - cases));
    fs::create_directories(here);
    fs::copy_file(GAUGEHOST_PATH, here / "gaugehost");
    fs::path runner = here / (c.runner ? c.runner : "none");
    if (c.runner) {
      // Without a script, a program whose loader is not there.
      file_write(runner, c.script ? std::string("#!/bin/sh\n") + c.script + "\n" : "#!/nonexistent/ld-linux.so.2\n");
      fs::permissions(runner, fs::perms::owner_all);
    }
    RUN result = command_run((here / "gaugehost").string(), "--version", here, "PATH=" + here.string());
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::string> lines = lines_of(result.out);
    ASSERT_EQ(lines.size(), 6u) << result.out;
    EXPECT_EQ(lines[0], "gaugehost " + own);
    std::string program = c.runner ? runner.string() : fs::canonical(TREE_RUNNERS[c.line - 2].second).string();
    EXPECT_EQ(lines[c.line], c.said + program);
    // A native runner of the tree, where the case leaves one, still answers.
    for (size_t i = 0; i < 2; ++i) {
      std::string its = build_version_recorded(TREE_RUNNERS[i].second.parent_path() / "build_version_record.cpp");
      if (i + 2 != c.line) { EXPECT_EQ(lines[i + 2].find(its), 11u) << lines[i + 2]; }
    }
  }
}

// A gauge given no width is its own size in its window's design units, in
// its runner as in the core: drawn at twice its design size, the window
// draws it twice as wide.
TEST_F(RUNNER_TEST, AGaugeOfItsOwnSizeTakesItsWindowsDesignUnits) {
  auto width_at = [&](const std::string& size_mm) {
    std::string panel = file("own.ini", "[Window00]\nsize=400,400\nsize_mm=" + size_mm +
                                            "\nposition=0\ngauge00=TIVERON_GAUGE!VSI, 10, 10\n");
    RUN list = run("list --json --panel " + panel);
    EXPECT_EQ(list.status, 0) << list.err;
    return nlohmann::json::parse(list.out)["gauges"][0]["width"].get<int>();
  };
  int units_of_a_pixel = width_at("400,400");
  EXPECT_GT(units_of_a_pixel, 0);
  EXPECT_EQ(width_at("200,200"), 2 * units_of_a_pixel);
}

// Each file's bytes in a run's folder (frames, replay), by file name.
std::map<std::string, std::string> frames_of(const fs::path& out, const char* folder = "frames") {
  std::map<std::string, std::string> frames;
  for (const auto& entry : fs::directory_iterator(out / folder))
    frames[entry.path().filename().string()] = file_read(entry.path());
  return frames;
}

// A short flight that turns, presses a knob and the map, and fails panel
// power: every kind of picture the panel makes.
const std::string SHORT_FLIGHT = std::string(R"({"duration": 6,
  "keyframes": [
    )") + FLIGHT_START + R"(,
    {"t": 3, "bank": 25, "slip": 3, "altitude": 3200}],
  "failures": [{"t": 5, "fail": "panel_power"}],
  "clicks": [{"t": 1, "gauge": "Altimetro", "at": [50, 270], "hold": 700},
             {"t": 2, "gauge": "FlightMap", "at": [150, 60]},
             {"t": 4, "gauge": "VSI", "at": [150, 150]}]})";

TEST_F(RUNNER_TEST, FourBuildsFlyTheSameFrames) {
  std::string flight = file("short.json", SHORT_FLIGHT);
  std::map<std::string, std::string> first, first_changes;
  for (const char* module : {LINUX64_MODULE, LINUX32_MODULE, WIN32_MODULE, WIN64_MODULE}) {
    SCOPED_TRACE(module);
    ASSERT_TRUE(fs::exists(module)) << "build its preset first";
    fs::path out = dir / fs::path(module).filename();
    RUN result = run("run --frames --module " + std::string(module) + " --scenario " + flight + " --out " + out.string());
    ASSERT_EQ(result.status, 0) << result.err;
    std::map<std::string, std::string> frames = frames_of(out), changes = frames_of(out, "replay");
    ASSERT_EQ(frames.size(), 49u);
    ASSERT_FALSE(changes.empty());
    if (first.empty()) {
      first = frames;
      first_changes = changes;
      continue;
    }
    for (const auto& [name, bytes] : frames) EXPECT_TRUE(bytes == first[name]) << name << " differs";
    EXPECT_TRUE(changes == first_changes) << "the recording differs";
  }
}

// One panel of two modules of two systems: TIVERON's 64-bit DLL, run under
// Wine, beside another developer's native .so, each found by name in the
// gauge folder. A press on the DLL's dial opens a pop-up holding the .so's
// gauge, and the picture is the one the native TIVERON gives.
TEST_F(RUNNER_TEST, APanelMixesAWindowsDllWithANativeModule) {
  std::string panel = file("mixed.ini",
                           "[Window00]\nsize=420,200\nposition=0,0\nbackground_color=0,0,0\n"
                           "gauge00=TIVERON_GAUGE!Altimetro, 10, 10, 180\ngauge01=OTHER_GAUGES!Tacho, 220, 10\n"
                           "[Window01]\nsize=100,60\nposition=300,120\nvisible=0\nident=1003\n"
                           "gauge00=OTHER_GAUGES!Lamp, 10, 10\n");
  const std::pair<const char*, const char*> folders[] = {{"windows", WIN64_MODULE}, {"native", LINUX64_MODULE}};
  std::map<std::string, std::string> pictures;
  for (const auto& [folder, module] : folders) {
    SCOPED_TRACE(folder);
    ASSERT_TRUE(fs::exists(module)) << "build its preset first";
    fs::path gauges = dir / folder;
    fs::create_directories(gauges);
    fs::copy_file(module, gauges / ("TIVERON_GAUGEx64" + fs::path(module).extension().string()));
    fs::copy_file(OTHER_MODULE_PATH, gauges / "OTHER_GAUGES.so");
    std::string options = " --panel " + panel + " --gauges " + gauges.string();
    fs::path out = dir / (std::string(folder) + ".png");
    RUN click = run("click 100 60" + options + " -o " + out.string());
    ASSERT_EQ(click.status, 0) << click.err;
    EXPECT_NE(click.out.find("window 1 (1003): shown"), std::string::npos) << click.out;
    pictures[folder] = file_read(out);
    RUN list = run("list --json" + options);
    ASSERT_EQ(list.status, 0) << list.err;
    std::string builds;
    nlohmann::json state = nlohmann::json::parse(list.out);
    for (const auto& loaded : state["modules"])
      builds += loaded["name"].get<std::string>() + " " + loaded["build"].get<std::string>() + "; ";
    EXPECT_EQ(builds, std::string("TIVERON_GAUGE ") + (folder == std::string("windows") ? "win64" : "linux64") +
                          "; OTHER_GAUGES linux64; ");
  }
  EXPECT_FALSE(pictures["native"].empty());
  EXPECT_TRUE(pictures["windows"] == pictures["native"]) << "the pictures differ";
}

// The module's path aside, a Windows runner's answers are a native one's.
TEST_F(RUNNER_TEST, EveryCommandWorksThroughAWindowsRunner) {
  std::string flight = file("short.json", SHORT_FLIGHT);
  const std::string commands[] = {
      "list",
      "list --json --set 74=5000 --fail 3",
      "render --hotspots --set 65=1300 -o OUT.png",
      "click 1012 402 --hold 500 -o OUT.png",
      "lint",
      "run --frames --scenario " + flight + " --fps 2 --out OUT",
  };
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    std::map<std::string, std::string> said;
    for (const char* module : {LINUX64_MODULE, WIN64_MODULE}) {
      bool listed = command.starts_with("list") && command.find("--json") == std::string::npos;
      bool linted = command == "lint";
      fs::path out = dir / (std::string(module) == LINUX64_MODULE ? "native" : "windows");
      std::string line = std::regex_replace(command, std::regex("OUT"), out.string());
      line = listed || linted ? line + " " + module : line + " --module " + module;
      RUN result = run(line);
      ASSERT_EQ(result.status, 0) << line << "\n" << result.err;
      std::string text = std::regex_replace(result.out, std::regex(module), "MODULE");
      text = std::regex_replace(text, std::regex(out.string()), "OUT");
      text = std::regex_replace(text, std::regex("in [0-9.]+ s"), "in a moment");
      // The reports name the build each module runs as, which is what differs.
      text = std::regex_replace(text, std::regex("\\b(linux64|win64)( build|\")"), "BUILD$2");
      said[module] = text;
      if (command.find("OUT.png") != std::string::npos) said[module] += file_read(out.string() + ".png");
      if (command.starts_with("run")) said[module] += file_read(out / "frames" / "frame-00005.png");
    }
    EXPECT_EQ(said[LINUX64_MODULE], said[WIN64_MODULE]);
  }
}

// ---------------------------------------------------------------------------
// gaugehost's end of the protocol, against a stand-in runner that says
// what each case has it say.

std::string bytes_of(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

std::string hello(uint32_t magic = RUNNER_MAGIC, uint32_t version = RUNNER_PROTOCOL_VERSION) {
  return bytes_of(wire_message(RUNNER_HELLO{.magic = magic, .version = version, .pointer_bits = 64, .platform = "linux"}));
}

// The records of a module with no gauges, and where its counts are: the
// notes' first, the gauges' second.
std::vector<uint8_t> empty_module(std::vector<WIRE_COUNT_AT>* counts = nullptr) {
  return wire_message(LOAD_DONE{.records = {.module_id = 1, .version = 0x900}}, RUNNER_MESSAGE::DONE, counts);
}

// Messages broken after they were written.
std::string empty_module_counting(size_t which, uint32_t value) {
  std::vector<WIRE_COUNT_AT> counts;
  std::vector<uint8_t> message = empty_module(&counts);
  std::memcpy(message.data() + counts.at(which).at, &value, 4);
  return bytes_of(message);
}
std::string length_set(std::vector<uint8_t> message, uint32_t length) {
  std::memcpy(message.data(), &length, 4);
  return bytes_of(message);
}
std::string lengthened(std::vector<uint8_t> message) {
  message.push_back('x');
  return length_set(message, static_cast<uint32_t>(message.size() - 4));
}
std::string cut(const std::vector<uint8_t>& message, size_t keep) { return bytes_of(message).substr(0, keep); }
std::string kind_set(std::vector<uint8_t> message, uint8_t kind) {
  message[4] = kind;
  return bytes_of(message);
}

// Starts a stand-in that writes `said`, then hangs up or, if `stays`,
// stays silent, and reads until gaugehost is done.
std::unique_ptr<RUNNER_PROCESS> stand_in(const std::string& said, bool stays = false) {
  int to[2], from[2];
  if (pipe(to) != 0 || pipe(from) != 0) return nullptr;
  pid_t pid = fork();
  if (pid == 0) {
    close(to[1]), close(from[0]);
    if (write(from[1], said.data(), said.size()) < 0) _exit(1);
    if (!stays) close(from[1]);
    char sink[256];
    while (read(to[0], sink, sizeof sink) > 0) {}
    _exit(0);
  }
  close(to[0]), close(from[1]);
  RUNNER_OPTIONS options;
  options.deadline_ms = 300;
  options.start_deadline_ms = 2000;
  return std::make_unique<RUNNER_PROCESS>(pid, to[1], from[0], options);
}

struct PROTOCOL_CASE {
  std::string said;
  const char* message;
  bool stays = false;
};

TEST(RUNNER_PROTOCOL, MalformedOversizedAndTruncatedMessagesAreOneModuleError) {
  const std::string speaks = "speaks protocol version 99, where this gaugehost speaks " +
                             std::to_string(RUNNER_PROTOCOL_VERSION);
  const PROTOCOL_CASE cases[] = {
      {hello(0x12345678), "is not a gaugehost runner"},
      {hello(RUNNER_MAGIC, 99), speaks.c_str()},
      {bytes_of(empty_module()), "answered before it said HELLO"},
      {"", "its runner ended with exit status 0 during its start"},
      {length_set(empty_module(), 0x7FFFFFFF).substr(0, 4), "sent a message of 2147483647 bytes"},
      {hello() + cut(empty_module(), 10), "during loading"},
      {hello() + empty_module_counting(0, 0xFFFFFFFF), "counts 4294967295 items, more than the"},
      {hello() + empty_module_counting(1, 2000), "counts 2000 items, more than the 1024 allowed"},
      {hello() + lengthened(empty_module()), "has 1 bytes too many"},
      {hello() + kind_set(empty_module(), 77), "sent a message of kind 77"},
      {hello() + hello(), "said HELLO again"},
      {hello() + bytes_of(wire_message(RUNNER_LAST_WORDS{.code = 11, .activity = {.step = MODULE_STEP::LOADING,
                                                                                  .gauge = -1, .element = -1}},
                                       RUNNER_MESSAGE::CRASHED)),
       "the module crashed (signal 11, SIGSEGV, a bad memory access) while the library was loaded"},
      // Last words the runner's fault handlers could not have written.
      {hello() + bytes_of(wire_message(RUNNER_LAST_WORDS{.code = 0xDEADBEEF, .activity = {.step = MODULE_STEP::LOADING,
                                                                                          .gauge = -1, .element = -1}},
                                       RUNNER_MESSAGE::CRASHED)),
       "its runner sent last words with no signal in them (code 3735928559), and was stopped during loading"},
      {hello() + bytes_of(wire_message(RUNNER_LAST_WORDS{.code = 11, .activity = {.step = static_cast<MODULE_STEP>(99),
                                                                                  .gauge = -1, .element = -1}},
                                       RUNNER_MESSAGE::CRASHED)),
       "its runner sent last words naming no step of a module's, and was stopped during loading"},
      {hello() + bytes_of(wire_message(FAILED_REPLY{.failure = static_cast<RUNNER_FAILURE>(7), .what = "no"})),
       "a FAILED message of an unknown kind"},
      {hello(), "stopped answering and was stopped during loading", true},
  };
  for (const PROTOCOL_CASE& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      REMOTE_HOST host(stand_in(c.said, c.stays), "stand-in.so", {}, nullptr);
      ADD_FAILURE() << "accepted";
    } catch (const MODULE_ERROR& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    } catch (const RUNNER_LOST& e) {
      // Before the module is named, the runner's start.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// After a good start, a layout whose window names a gauge that is not
// there, and a frame that names elements a gauge lacks.
TEST(RUNNER_PROTOCOL, LayoutsAndFramesAreCheckedAgainstThePanel) {
  WIRE_LAYOUT layout{.scale = 1, .windows = {{.number = 0, .ident = "MAIN", .width = 10, .height = 10, .gauges = {5}}}};
  std::unique_ptr<RUNNER_PROCESS> runner =
      stand_in(hello() + bytes_of(empty_module()) + bytes_of(wire_message(LAYOUT_DONE{.layout = layout})));
  REMOTE_HOST host(std::move(runner), "stand-in.so", {}, nullptr);
  EXPECT_TRUE(host.records().gauges.empty());
  try {
    host.panel_load(PANEL_CONFIG{.source = "p.ini", .windows = {{.number = 0, .width = 10, .height = 10}}}, 1);
    ADD_FAILURE() << "accepted";
  } catch (const MODULE_ERROR& e) {
    EXPECT_NE(std::string(e.what()).find("malformed layout (a window names a gauge that is not one"), std::string::npos)
        << e.what();
  }
}

// Frames sent ahead: a runner that declines a frame it had every answer
// for, or runs one made before it was heard changing the stores, breaks
// what the module would see, and is one module error.
TEST(RUNNER_PROTOCOL, FramesSentAheadAreRunOnlyAsTheyWouldHaveBeen) {
  WIRE_LAYOUT layout{.scale = 1, .windows = {{.number = 0, .ident = "MAIN", .width = 10, .height = 10}}};
  FRAME_DONE ran, declined{.ran = false}, changing;
  changing.changes.sync = {.has_tokens = true, .tokens = {{.token = 76, .value = 30.01}}};
  const PROTOCOL_CASE cases[] = {
      {bytes_of(wire_message(declined)) + bytes_of(wire_message(ran)), "did not run a frame it had every answer for"},
      {bytes_of(wire_message(changing)) + bytes_of(wire_message(ran)),
       "ran a frame sent before it had read what changed it"},
  };
  for (const PROTOCOL_CASE& c : cases) {
    SCOPED_TRACE(c.message);
    REMOTE_HOST host(stand_in(hello() + bytes_of(empty_module()) + bytes_of(wire_message(LAYOUT_DONE{.layout = layout})) +
                              c.said),
                     "stand-in.so", {}, nullptr);
    host.panel_load(PANEL_CONFIG{.source = "p.ini", .windows = {{.number = 0, .width = 10, .height = 10}}}, 1);
    try {
      for (int i = 0; i < 2; ++i) {
        token_store_set(host.tokens(), 74, 1000 + i);
        host.frame_ahead();
      }
      host.frames_settle();
      ADD_FAILURE() << "accepted";
    } catch (const MODULE_ERROR& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
