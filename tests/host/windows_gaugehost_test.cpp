// gaugehost.exe, the Windows build of gaugehost, run under Wine in the
// suite's prefix beside the Linux gaugehost: every kind of command gives
// the same answers, pictures and frames from both, with either Windows
// DLL, and the default flight is frame by frame the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "support/command_run.h"

namespace {

namespace fs = std::filesystem;

// Wine quiet, headless, in the suite's own prefix; the Linux gaugehost's
// runners use its own, under the build tree's cache.
const std::string WINE = "env -u DISPLAY -u WAYLAND_DISPLAY WINEPREFIX=" WINE_PREFIX
                         " WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= " WINE_PATH;

class WINDOWS_GAUGEHOST : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(GAUGEHOST_EXE)) << GAUGEHOST_EXE << ": build the win64 preset first";
    dir = scratch_dir_make("gaugehost-windows-test");
  }
  void TearDown() override { fs::remove_all(dir); }

  // The same command line through both programs, PATH standing for a file
  // of the scratch folder: Linux names it as it is, Windows on drive Z:.
  RUN linux_run(const std::string& line) const {
    return command_run(GAUGEHOST_PATH, std::regex_replace(line, std::regex("PATH/"), dir.string() + "/"), dir);
  }
  RUN windows_run(const std::string& line) const {
    return command_run(WINE + " " + GAUGEHOST_EXE, std::regex_replace(line, std::regex("PATH/"), "Z:" + dir.string() + "/"),
                       dir);
  }
  // What a program said, the scratch folder's name in either form as PATH.
  std::string said(std::string text) const {
    text = std::regex_replace(text, std::regex("Z:" + dir.string()), "PATH");
    text = std::regex_replace(text, std::regex(dir.string()), "PATH");
    return std::regex_replace(text, std::regex("in [0-9.]+ s"), "in a moment");
  }

  fs::path dir;
};

// Every file below `folder`, by its path there. The page and the flight's
// data name the module as it was given, which `said` puts alike, and the
// build of gaugehost that made them, which is each preset's own commit
// and state of the tree.
std::map<std::string, std::string> files_of(const fs::path& folder, const std::function<std::string(std::string)>& said) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::string name = fs::relative(entry.path(), folder).string(), bytes = file_read(entry.path());
    if (name == "index.html" || name == "flight.json")
      bytes = said(std::regex_replace(bytes, std::regex("\\(commit [0-9a-f]*(, with changes)?\\)"), "(commit)"));
    files[name] = bytes;
  }
  return files;
}

// Whether two flights' data agree: the same keys and texts, numbers to
// within a few units in their last places. The simulated aircraft works
// out its angles with each system's own atan2, tan and pow, whose last
// bits differ between glibc and the Windows runtime; nothing drawn comes
// near them, as the frames, compared byte for byte, show.
bool data_agree(const nlohmann::json& a, const nlohmann::json& b, std::string& where) {
  if (a.is_number() && b.is_number()) {
    double x = a.get<double>(), y = b.get<double>();
    if (x == y || std::fabs(x - y) <= 1e-12 * std::max(std::fabs(x), std::fabs(y))) return true;
    where = a.dump() + " against " + b.dump();
    return false;
  }
  if (a.type() != b.type() || a.size() != b.size()) {
    where = a.dump().substr(0, 200) + " against " + b.dump().substr(0, 200);
    return false;
  }
  if (a.is_object()) {
    for (auto item = a.begin(); item != a.end(); ++item)
      if (!b.contains(item.key()) || !data_agree(item.value(), b[item.key()], where)) {
        where = item.key() + ": " + where;
        return false;
      }
    return true;
  }
  if (a.is_array()) {
    for (size_t i = 0; i < a.size(); ++i)
      if (!data_agree(a[i], b[i], where)) {
        where = "[" + std::to_string(i) + "] " + where;
        return false;
      }
    return true;
  }
  if (a != b) where = a.dump() + " against " + b.dump();
  return a == b;
}

// Each file the same bytes; flight.json the same data.
void outputs_compare(std::map<std::string, std::string> linux_files, std::map<std::string, std::string> windows_files) {
  EXPECT_EQ(windows_files.size(), linux_files.size());
  size_t differing = 0;
  for (const auto& [name, bytes] : linux_files) {
    if (name == "flight.json") {
      std::string where;
      EXPECT_TRUE(data_agree(nlohmann::json::parse(bytes), nlohmann::json::parse(windows_files[name]), where))
          << "flight.json: " << where;
    } else if (windows_files[name] != bytes && ++differing <= 5) {
      ADD_FAILURE() << name << " differs";
    }
  }
  EXPECT_EQ(differing, 0u);
}

struct COMMAND_CASE {
  const char* line;
  const char* picture;  // a file it writes, compared byte for byte
};

// A short flight that turns, presses a knob and fails panel power.
const char SHORT_FLIGHT[] = R"({"duration": 3, "keyframes": [
    {"t": 0, "position": {"lat": 47.6, "lon": -122.3}, "heading": 30, "altitude": 3000, "speed": 110},
    {"t": 2, "bank": 20, "slip": 3}],
  "failures": [{"t": 2.5, "fail": "panel_power"}],
  "clicks": [{"t": 1, "gauge": "Altimetro", "at": [50, 270], "hold": 500}]})";

TEST_F(WINDOWS_GAUGEHOST, EveryCommandAnswersAsOnLinuxWithBothDlls) {
  file_write(dir / "short.json", SHORT_FLIGHT);
  const COMMAND_CASE cases[] = {
      {"list MODULE", nullptr},
      {"list --json --set ALTITUDE=5000 --fail pitot_static --module MODULE", nullptr},
      {"tokens MODULE", nullptr},
      {"lint MODULE", nullptr},
      {"render --hotspots --night 0.5 --set VERTICAL_SPEED=1300 --module MODULE -o PATH/out.png", "out.png"},
      {"render --gauge FlightMap --scale 2 --module MODULE -o PATH/out.png", "out.png"},
      {"click 1012 402 --hold 500 --module MODULE -o PATH/out.png", "out.png"},
      {"run --frames --fps 2 --scenario PATH/short.json --module MODULE --out PATH/out", "out"},
  };
  for (const char* module : {WIN32_MODULE, WIN64_MODULE}) {
    for (const COMMAND_CASE& c : cases) {
      std::string line = std::regex_replace(c.line, std::regex("MODULE"), "PATH/" + fs::path(module).filename().string());
      SCOPED_TRACE(line);
      fs::copy_file(module, dir / fs::path(module).filename(), fs::copy_options::overwrite_existing);
      std::map<std::string, std::string> written[2];
      std::string answers[2];
      for (int windows = 0; windows < 2; ++windows) {
        RUN result = windows ? windows_run(line) : linux_run(line);
        ASSERT_EQ(result.status, 0) << (windows ? "gaugehost.exe" : "gaugehost") << ":\n" << result.err;
        answers[windows] = said(result.out);
        if (c.picture && fs::is_directory(dir / c.picture)) {
          written[windows] = files_of(dir / c.picture, [this](std::string text) { return said(text); });
          fs::remove_all(dir / c.picture);
        } else if (c.picture) {
          written[windows][c.picture] = file_read(dir / c.picture);
          fs::remove(dir / c.picture);
        }
      }
      EXPECT_EQ(answers[1], answers[0]);
      outputs_compare(written[0], written[1]);
    }
  }
}

// The default flight, every frame whole, with the 64-bit DLL; gaugehost.exe
// flies it into the folder the Linux gaugehost wrote, and replaces it whole.
TEST_F(WINDOWS_GAUGEHOST, TheDefaultFlightIsTheSameFrameByFrame) {
  fs::copy_file(WIN64_MODULE, dir / "TIVERON_GAUGEx64.dll");
  std::map<std::string, std::string> flown[2];
  for (int windows = 0; windows < 2; ++windows) {
    std::string line = "run --frames --module PATH/TIVERON_GAUGEx64.dll --out PATH/out";
    RUN result = windows ? windows_run(line) : linux_run(line);
    ASSERT_EQ(result.status, 0) << result.err;
    flown[windows] = files_of(dir / "out", [this](std::string text) { return said(text); });
  }
  ASSERT_GT(flown[0].size(), 900u);
  outputs_compare(flown[0], flown[1]);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"TIVERON_GAUGEx64.dll", "out"}));
}

}  // namespace
