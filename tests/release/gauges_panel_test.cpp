// The example panel the gauges zip carries, read by gaugehost as the
// simulator reads it: every gauge of the module on its main window, and
// the three pop-up windows the dials open, in both its 32-bit form and
// the 64-bit one the release writes from it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>

#include "tests/host/support/command_run.h"
#include "tests/support/tiveron_module.h"

namespace {

namespace fs = std::filesystem;

struct PANEL_FORM {
  const char* name;
  const char* library;  // the name its gauge lines give
};

void PrintTo(const PANEL_FORM& form, std::ostream* out) { *out << form.name; }

class GAUGES_PANEL : public ::testing::TestWithParam<PANEL_FORM> {
 protected:
  void SetUp() override {
    dir = scratch_dir_make("gauges-panel-test");
    // The release's 64-bit panel is the same file with the other name.
    std::string text = file_read(EXAMPLE_PANEL);
    panel = (dir / "panel.cfg").string();
    file_write(panel, std::regex_replace(text, std::regex("TIVERON_GAUGE!"), std::string(GetParam().library) + "!"));
    RUN listed = run("list --json --panel " + panel);
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.err, "") << "the panel gives no warning";
    state = nlohmann::json::parse(listed.out);
  }
  void TearDown() override { fs::remove_all(dir); }
  RUN run(const std::string& arguments) const { return command_run(GAUGEHOST_PATH, arguments, dir); }

  const nlohmann::json& window(const std::string& ident) const {
    for (const auto& w : state["windows"])
      if (w["ident"] == ident) return w;
    ADD_FAILURE() << "no window " << ident;
    return state["windows"][0];
  }
  // The gauges of a window, by name.
  std::vector<std::string> gauges_of(const nlohmann::json& w) const {
    std::vector<std::string> names;
    for (size_t index : w["gauges"]) names.push_back(state["gauges"][index]["name"]);
    return names;
  }

  fs::path dir;
  std::string panel;
  nlohmann::json state;
};

TEST_P(GAUGES_PANEL, ShowsEveryGaugeOfTheModule) {
  std::vector<std::string> expected = tiveron_module().gauge_names();
  std::vector<std::string> shown = gauges_of(window("MAIN_PANEL"));
  EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()), std::set<std::string>(expected.begin(), expected.end()));
  EXPECT_EQ(shown.size(), expected.size()) << "each once";
  EXPECT_TRUE(window("MAIN_PANEL")["visible"]);
  for (const auto& loaded : state["modules"]) EXPECT_EQ(loaded["path"], tiveron_module_path());
}

struct POP_UP {
  const char* gauge;  // on the main panel, whose dial opens it
  const char* ident;
};

TEST_P(GAUGES_PANEL, EachDialOpensItsPopUpWindow) {
  const POP_UP pop_ups[] = {{"Altimetro", "1003"}, {"turn", "1005"}, {"VSI", "1007"}};
  const nlohmann::json& main = window("MAIN_PANEL");
  for (const POP_UP& pop_up : pop_ups) {
    SCOPED_TRACE(pop_up.ident);
    const nlohmann::json& w = window(pop_up.ident);
    EXPECT_FALSE(w["visible"]) << "hidden until a dial opens it";
    EXPECT_EQ(gauges_of(w), std::vector<std::string>{pop_up.gauge});
    int pressed = 0;
    for (size_t index : main["gauges"]) {
      const nlohmann::json& g = state["gauges"][index];
      if (g["name"] != pop_up.gauge) continue;
      int x = main["x"].get<int>() + g["x"].get<int>() + g["width"].get<int>() / 2;
      int y = main["y"].get<int>() + g["y"].get<int>() + g["height"].get<int>() / 2;
      RUN press = run("click " + std::to_string(x) + " " + std::to_string(y) + " --panel " + panel);
      ASSERT_EQ(press.status, 0) << press.err;
      EXPECT_NE(press.out.find("(" + std::string(pop_up.ident) + "): shown"), std::string::npos) << press.out;
      ++pressed;
    }
    EXPECT_EQ(pressed, 1) << pop_up.gauge << " once on the main panel";
  }
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, GAUGES_PANEL,
                         ::testing::Values(PANEL_FORM{"for_32_bit_simulators", "TIVERON_GAUGE"},
                                           PANEL_FORM{"for_64_bit_simulators", "TIVERON_GAUGEx64"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
