// Reading panel configurations: the default panel, the form's details, and
// one clear message with file and line for each kind of mistake.
#include <gtest/gtest.h>

#include <fstream>

#include "host/cli/default_panel.h"
#include "host/cli/panel_ini.h"
#include "host/core/host_error.h"

namespace {

TEST(PANEL_INI, DefaultPanelHasAllTwelveGaugesAndThreePopUps) {
  PANEL_CONFIG panel = default_panel();
  ASSERT_EQ(panel.windows.size(), 4u);
  const PANEL_WINDOW_CONFIG& main = panel.windows[0];
  EXPECT_TRUE(main.visible);
  EXPECT_EQ(main.gauges.size(), 12u);
  std::set<std::string> names;
  for (const PANEL_GAUGE_CONFIG& g : main.gauges) names.insert(g.gauge);
  EXPECT_EQ(names.size(), 12u);
  const char* popups[] = {"1003", "1005", "1007"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(panel.windows[i + 1].ident, popups[i]);
    EXPECT_FALSE(panel.windows[i + 1].visible);
  }
}

TEST(PANEL_INI, ReadsTheForm) {
  PANEL_CONFIG panel = panel_ini_parse(
      "[Window Titles]\n"
      "window00=ignored\n"
      "\n"
      "[window00]  ; any case\n"
      "size_mm=640\n"
      "size= 300 , 200\n"
      "position=10,20\n"
      "visible=0\n"
      "ident=1003\n"
      "background_color=1,2,3\n"
      "gauge10=TIVERON_GAUGE!VSI, 5, 6, 70, 80\n"
      "gauge02=TIVERON_GAUGE!Fuel,1,2,50\n",
      "test.ini");
  ASSERT_EQ(panel.windows.size(), 1u);
  const PANEL_WINDOW_CONFIG& w = panel.windows[0];
  EXPECT_EQ(w.number, 0);
  EXPECT_EQ(w.width, 300);
  EXPECT_EQ(w.height, 200);
  EXPECT_EQ(w.x, 10);
  EXPECT_EQ(w.y, 20);
  EXPECT_FALSE(w.visible);
  EXPECT_EQ(w.ident, "1003");
  EXPECT_EQ(w.background, 0x010203u);
  ASSERT_EQ(w.gauges.size(), 2u);
  EXPECT_EQ(w.gauges[0].gauge, "Fuel") << "gauges go by their numbers";
  EXPECT_EQ(w.gauges[1].module, "TIVERON_GAUGE");
  EXPECT_EQ(w.gauges[1].height, 80);
  EXPECT_EQ(w.gauges[1].source, "test.ini:11");
}

struct BAD_CASE {
  const char* text;
  const char* message;
};

TEST(PANEL_INI, MistakesNameTheFileAndLine) {
  const BAD_CASE cases[] = {
      {"[Window00]\nsize=10,10\nno equals sign\n", "bad.ini:3: not a section header"},
      {"[Window00]\nsize=10\n", "bad.ini:2: size must be two whole numbers"},
      {"[Window00]\nsize=0,10\n", "bad.ini:2: size must be above 0"},
      {"[Window00]\nsize=10,10\nposition=-1,0\n", "bad.ini:3: position must be 0 or more"},
      {"[Window00]\nsize=10,10\nvisible=maybe\n", "bad.ini:3: visible must be 1 or 0"},
      {"[Window00]\nsize=10,10\nbackground_color=0,256,0\n", "bad.ini:3: background_color"},
      {"[Window00]\nsize=10,10\ngauge00=NoBang, 1, 2, 3\n", "bad.ini:3: gauge00 must read MODULE!Gauge"},
      {"[Window00]\nsize=10,10\ngauge00=M!G, 1, two, 3\n", "bad.ini:3: gauge00: \"two\" is not a whole number"},
      {"[Window00]\nsize=10,10\ngauge00=M!G, 1, 2, 0\n", "bad.ini:3: gauge00: the width must be above 0"},
      {"[Window00]\nsize=10,10\nsize=20,20\n", "bad.ini:3: size is given twice"},
      {"\n[Window00]\nvisible=1\n", "bad.ini:3: window 0 has no size"},
      {"[Window00]\nsize=10,10\n[Window0]\nsize=10,10\n", "bad.ini:4: window 0 is configured twice"},
      {"[Other]\nkey=value\n", "bad.ini: no [WindowNN] section"},
      {"[Window00\nsize=10,10\n", "bad.ini:1: not a section header"},
  };
  for (const BAD_CASE& c : cases) {
    try {
      panel_ini_parse(c.text, "bad.ini");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const HOST_INPUT_ERROR& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << "message: " << e.what() << "\nwanted: " << c.message;
    }
  }
}

TEST(PANEL_INI, OverlongLineIsAMistakeNotASplitLine) {
  std::string text = "[Window00]\nsize=10,10\nident=" + std::string(400, 'x') + "\n";
  EXPECT_THROW(
      {
        try {
          panel_ini_parse(text, "long.ini");
        } catch (const HOST_INPUT_ERROR& e) {
          EXPECT_NE(std::string(e.what()).find("long.ini:3: the line is longer"), std::string::npos)
              << e.what();
          throw;
        }
      },
      HOST_INPUT_ERROR);
}

TEST(PANEL_INI, UnreadableFileIsNamed) {
  try {
    panel_ini_read("/nonexistent/panel.ini");
    ADD_FAILURE();
  } catch (const HOST_INPUT_ERROR& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/panel.ini: cannot read"), std::string::npos)
        << e.what();
  }
}

}  // namespace
