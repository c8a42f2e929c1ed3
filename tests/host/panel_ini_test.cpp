// Reading panel configurations: the default panel, the form's details, and
// one clear message with file and line for each kind of mistake.
#include <gtest/gtest.h>

#include <fstream>

#include "host/session/default_panel.h"
#include "host/session/panel_ini.h"
#include "host/core/host_error.h"

namespace {

// Window 0 is the main panel and the pop-ups follow it at 1 to 3. The order matters because the
// checks go by index.
TEST(PANEL_INI, DefaultPanelHasAllTwelveGaugesAndThreePopUps) {
  PANEL_CONFIG panel = default_panel();
  // An ASSERT, since indexing windows[0] to windows[3] below would run past a shorter vector.
  ASSERT_EQ(panel.windows.size(), 4u);
  const PANEL_WINDOW_CONFIG& main = panel.windows[0];
  EXPECT_TRUE(main.visible);
  EXPECT_EQ(main.gauges.size(), 12u);
  // Counting distinct names catches a gauge listed twice: the vector would still hold 12 entries,
  // but the set would shrink to 11.
  std::set<std::string> names;
  for (const PANEL_GAUGE_CONFIG& g : main.gauges) names.insert(g.gauge);
  EXPECT_EQ(names.size(), 12u);
  const char* popups[] = {"1003", "1005", "1007"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(panel.windows[i + 1].ident, popups[i]);
    EXPECT_FALSE(panel.windows[i + 1].visible);
  }
}

// The window00 key under [Window Titles] must not be taken for a window, and the section name is
// matched in any case. size_mm=600 is the design width and size=300,200 the size on screen, so the
// scale is 300 / 600 = 0.5. The spaces around the numbers are dropped.
TEST(PANEL_INI, ReadsTheForm) {
  PANEL_CONFIG panel = panel_ini_parse(
      "[Window Titles]\n"
      "window00=ignored\n"
      "\n"
      "[window00]  ; any case\n"
      "size_mm=600\n"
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
  // The three numbers are packed one byte each with the first one highest, so 1,2,3 becomes
  // 0x010203.
  EXPECT_EQ(w.background, 0x010203u);
  ASSERT_EQ(w.gauges.size(), 2u);
  EXPECT_EQ(w.gauges[0].gauge, "Fuel") << "gauges go by their numbers";
  EXPECT_EQ(w.gauges[1].module, "TIVERON_GAUGE");
  // Gauges are placed in size_mm's units, here half a pixel each.
  EXPECT_EQ(w.gauges[1].x, 3);
  // 70 and 80 halve exactly to 35 and 40, while the x of 5 checked above comes to 2.5 and is
  // rounded up to 3.
  EXPECT_EQ(w.gauges[1].width, 35);
  EXPECT_EQ(w.gauges[1].height, 40);
  EXPECT_EQ(w.gauges[1].source, "test.ini:11");
}

// A panel text and a part of the message it must bring. The same form serves for mistakes that
// throw and for typos that only warn.
struct BAD_CASE {
  const char* text;
  const char* message;
};

TEST(PANEL_INI, MistakesNameTheFileAndLine) {
  // A missing size is reported at the section's last line, not at its header. [Window00] and
  // [Window0] clash because windows go by number, not by spelling. In the scaling case one design
  // unit is 2000000000 pixels, so x = 2 comes to 4000000000, more than an int32_t holds.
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
      {"\n[Window00]\nvisible=1\n", "bad.ini:3: window 0 has no size: give size_mm=W,H"},
      {"[Window00]\nsize=10,10\nposition=9\n", "bad.ini:3: position=N places the window"},
      {"[Window00]\nwindow_size=1.5,0.5\n", "bad.ini:2: window_size is a fraction of the screen"},
      {"[Window00]\nwindow_pos=a,b\nsize=1,1\n", "bad.ini:2: window_pos must be two fractions"},
      {"[Window00]\nsize=10,10\ngauge00=M!G, 1\n", "bad.ini:3: gauge00 must read MODULE!Gauge, x, y[, width"},
      {"[Window00]\nsize_mm=1,1\nsize=2000000000,10\ngauge00=M!G, 2, 0, 1\n",
       "bad.ini:4: scaled from the window's design size it lies beyond any screen"},
      {"[Window00]\nsize=10,10\n[Window0]\nsize=10,10\n", "bad.ini:4: window 0 is configured twice"},
      {"[Other]\nkey=value\n", "bad.ini: no [WindowNN] section"},
      {"[Window00\nsize=10,10\n", "bad.ini:1: not a section header"},
  };
  for (const BAD_CASE& c : cases) {
    try {
      panel_ini_parse(c.text, "bad.ini");
      // Reached only if the text was accepted. It records a failure without leaving the loop, so
      // the remaining cases still run.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const HOST_INPUT_ERROR& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << "message: " << e.what() << "\nwanted: " << c.message;
    }
  }
}

// The keys go under a [Window00] header, and the numbers are the placement in pixels expected
// after scaling.
struct PLACEMENT_CASE {
  const char* keys;
  int32_t x, y, width, height;  // the window's, in screen pixels
  int32_t gauge_x, gauge_y, gauge_width, gauge_height;
};

// Windows placed as builders place them, on the 1024 x 768 screen; the
// gauge line is "gauge00=M!G, 10, 20, 50, 40" in the window's design units.
TEST(PANEL_INI, WindowsAndGaugesArePlacedByEveryConvention) {
  // A single position number counts cells of a 3 x 3 grid row by row: 0 is top left, 2 top right,
  // 4 the centre, 8 bottom right. For 300 x 200 the centre is (1024 - 300) / 2 = 362 and (768 -
  // 200) / 2 = 284. Gauges scale per axis: 200,100 shown at 400,300 doubles x and triples y, so
  // 10, 20 lands at 20, 60. With only a design width, its factor serves both axes.
  const PLACEMENT_CASE cases[] = {
      {"size_mm=1024,440\nposition=0", 0, 0, 1024, 440, 10, 20, 50, 40},
      {"size=300,200\nposition=4", 362, 284, 300, 200, 10, 20, 50, 40},
      {"size=300,200\nposition=8", 724, 568, 300, 200, 10, 20, 50, 40},
      {"size=300,200\nposition=2", 724, 0, 300, 200, 10, 20, 50, 40},
      {"size=300,200\nposition=15,25", 15, 25, 300, 200, 10, 20, 50, 40},
      {"window_size=0.5,0.25\nwindow_pos=0.25,0.5", 256, 384, 512, 192, 10, 20, 50, 40},
      {"size_mm=200,100\nsize=400,300", 0, 0, 400, 300, 20, 60, 100, 120},
      {"size_mm=100\nsize=200,100", 0, 0, 200, 100, 20, 40, 100, 80},  // one number: the width
      {"size_mm=512,384\nwindow_size=1,1\nposition=4", 0, 0, 1024, 768, 20, 40, 100, 80},
  };
  for (const PLACEMENT_CASE& c : cases) {
    std::string text = std::string("[Window00]\n") + c.keys + "\ngauge00=M!G, 10, 20, 50, 40\n";
    PANEL_CONFIG panel = panel_ini_parse(text, "place.ini");
    const PANEL_WINDOW_CONFIG& w = panel.windows.at(0);
    EXPECT_EQ(w.x, c.x) << c.keys;
    EXPECT_EQ(w.y, c.y) << c.keys;
    EXPECT_EQ(w.width, c.width) << c.keys;
    EXPECT_EQ(w.height, c.height) << c.keys;
    const PANEL_GAUGE_CONFIG& g = w.gauges.at(0);
    EXPECT_EQ(g.x, c.gauge_x) << c.keys;
    EXPECT_EQ(g.y, c.gauge_y) << c.keys;
    EXPECT_EQ(g.width, c.gauge_width) << c.keys;
    EXPECT_EQ(g.height, c.gauge_height) << c.keys;
    // front() is evaluated only when the expectation fails, and then the list has an entry to
    // show.
    EXPECT_TRUE(panel.warnings.empty()) << c.keys << ": " << panel.warnings.front();
  }
}

// [VCockpit01] has a size of its own but must not become a window, and nomenu must pass without an
// unknown key warning.
TEST(PANEL_INI, CommentsAndForeignSectionsPassQuietly) {
  PANEL_CONFIG panel = panel_ini_parse(
      "// a panel\n"
      "[Window Titles]\nwindow00=Main\n"
      "[Views]\nVIEW_FORWARD_WINDOWS=MAIN_PANEL\n"
      "[VCockpit01]\nsize_mm=512,512\n"
      "[Window00]\n"
      "size_mm=100,50   // design size\n"
      "ident=MAIN_PANEL ; the main panel\n"
      "nomenu=1\n"
      "gauge00=M!G, 1, 2   // its own size\n",
      "quiet.ini");
  EXPECT_TRUE(panel.warnings.empty()) << panel.warnings.front();
  ASSERT_EQ(panel.windows.size(), 1u);
  EXPECT_EQ(panel.windows[0].ident, "MAIN_PANEL");
  // With size_mm alone, design units are pixels one for one.
  EXPECT_EQ(panel.windows[0].width, 100);
  // 0 can stand for a width left out because a written width of 0 is refused as a mistake.
  EXPECT_EQ(panel.windows[0].gauges.at(0).width, 0) << "no width: the gauge's own";
}

struct LINES_CASE {
  const char* name;
  const char* text;
};

// The ways panel files are written down, each read as the same window:
// a byte order mark, Windows' line ends, "#" comments, "key: value", text
// after a section's "]", and lines indented however far, each its own.
TEST(PANEL_INI, LinesAreReadAsPanelFilesWriteThem) {
  // A hex escape in a string runs on as long as hex digits follow. The "[" ends the byte order
  // mark's last one, so a text starting with a letter from a to f would need its literal split
  // there.
  const LINES_CASE cases[] = {
      {"plain", "[Window00]\nsize=300,200\ngauge00=M!A, 1, 2, 50\ngauge01=M!B, 60, 2, 50\n"},
      {"byte order mark", "\xEF\xBB\xBF[Window00]\nsize=300,200\ngauge00=M!A, 1, 2, 50\ngauge01=M!B, 60, 2, 50\n"},
      {"CR LF", "[Window00]\r\nsize=300,200\r\ngauge00=M!A, 1, 2, 50\r\ngauge01=M!B, 60, 2, 50\r\n"},
      {"hash comments", "# made by hand\n[Window00]\n  # the size\nsize=300,200\ngauge00=M!A, 1, 2, 50\n"
                        "gauge01=M!B, 60, 2, 50\n"},
      {"colons", "[Window00]\nsize: 300,200\ngauge00 : M!A, 1, 2, 50\ngauge01=M!B, 60, 2, 50\n"},
      {"after the bracket", "[Window00] main\nsize=300,200\ngauge00=M!A, 1, 2, 50\ngauge01=M!B, 60, 2, 50\n"},
      {"indented", "  [Window00]\n    size=300,200\n\tgauge00=M!A, 1, 2, 50\n\t  gauge01=M!B, 60, 2, 50\n"},
      {"no last line end", "[Window00]\nsize=300,200\ngauge00=M!A, 1, 2, 50\ngauge01=M!B, 60, 2, 50"},
  };
  for (const LINES_CASE& c : cases) {
    // Adds the case's name to each failure in this round, as the checks below don't print it
    // themselves.
    SCOPED_TRACE(c.name);
    PANEL_CONFIG panel = panel_ini_parse(c.text, "lines.ini");
    EXPECT_TRUE(panel.warnings.empty()) << panel.warnings.front();
    ASSERT_EQ(panel.windows.size(), 1u);
    const PANEL_WINDOW_CONFIG& w = panel.windows[0];
    EXPECT_EQ(w.width, 300);
    EXPECT_EQ(w.height, 200);
    ASSERT_EQ(w.gauges.size(), 2u);
    // The second gauge is on the last line, so it is the one lost if a text without a final line
    // end were cut short.
    EXPECT_EQ(w.gauges[1].gauge, "B");
    EXPECT_EQ(w.gauges[1].x, 60);
  }
}

// What a typo would have dropped is named, with its line, and the rest
// of the panel is read.
TEST(PANEL_INI, TyposAreWarnedOfWithANearName) {
  // The gauges outside lie just past the edge: x = 100 is the first column beyond 0 to 99, and -30
  // with a width of 30 ends right before column 0.
  const BAD_CASE cases[] = {
      {"[Window00]\nsize=10,10\nvisble=1\n", "typo.ini:3: unknown key \"visble\" in [Window00] is skipped (did you mean \"visible\"?)"},
      {"[Window00]\nsize=10,10\nbackround_color=1,2,3\n", "(did you mean \"background_color\"?)"},
      {"[Window00]\nsize=10,10\nguage00=M!G, 1, 2, 3\n", "(did you mean \"gauge00\"?)"},
      {"[Window00]\nsize=10,10\ngauge20000=M!G, 1, 2, 3\n", "typo.ini:3: gauge20000: gauge numbers run from 00 to 9999"},
      {"[Window00]\nsize=10,10\n[Window12345]\nsize=10,10\n", "typo.ini:4: [Window12345]: window numbers run from 00 to 9999"},
      {"[Window00]\nsize=10,10\n[Windw01]\nsize=10,10\n", "[Windw01] is not a window section and is skipped (did you mean \"Window01\"?)"},
      {"[Window00]\nsize=100,100\ngauge00=M!G, 100, 0, 10\n", "typo.ini:3: gauge \"G\" at 100, 0 lies outside its window"},
      {"[Window00]\nsize=100,100\ngauge00=M!G, -30, 5, 30\n", "typo.ini:3: gauge \"G\" at -30, 5 lies outside its window"},
  };
  for (const BAD_CASE& c : cases) {
    PANEL_CONFIG panel = panel_ini_parse(c.text, "typo.ini");
    // Exactly one warning: the size line under a skipped section must not bring a second one.
    ASSERT_EQ(panel.warnings.size(), 1u) << c.text;
    EXPECT_NE(panel.warnings[0].find(c.message), std::string::npos)
        << "warning: " << panel.warnings[0] << "\nwanted: " << c.message;
    // A misspelt or misnumbered section adds no window, and a gauge outside its window doesn't
    // cost the window.
    EXPECT_EQ(panel.windows.size(), 1u) << c.text;
  }
}

// The ident line is 406 characters long. Were it read in pieces, the rest would pass for a line of
// its own and shift the numbers of those after it.
TEST(PANEL_INI, OverlongLineIsAMistakeNotASplitLine) {
  std::string text = "[Window00]\nsize=10,10\nident=" + std::string(400, 'x') + "\n";
  EXPECT_THROW(
      {
        try {
          panel_ini_parse(text, "long.ini");
        } catch (const HOST_INPUT_ERROR& e) {
          EXPECT_NE(std::string(e.what()).find("long.ini:3: the line is longer"), std::string::npos)
              << e.what();
          // EXPECT_THROW checks only the type, so the text is checked in the inner catch and the
          // exception thrown on for the macro to see.
          throw;
        }
      },
      HOST_INPUT_ERROR);
}

// The directory doesn't exist, so opening the file must fail. The message has the path but no line
// number, as no line was read.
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
