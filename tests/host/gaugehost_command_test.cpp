// The gaugehost command as a user runs it: bad input gives one clear
// message and exit status 2 and leaves no file behind; good input writes
// its picture.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

#include "support/command_run.h"
#include "support/png_picture.h"

namespace {

namespace fs = std::filesystem;

// Fixture for tests that start the built gaugehost program and judge it by exit status, stdout,
// stderr and the files it leaves. Each test gets a scratch directory of its own from SetUp, so
// file names such as out.png can repeat between tests, and TearDown removes the whole tree,
// browser profile included. Fixture files written with file() and results written by the command
// share that directory, which is why outputs() has to tell them apart by extension.
class GAUGEHOST_COMMAND : public ::testing::Test {
 protected:
  void SetUp() override { dir = scratch_dir_make("gaugehost-test"); }
  void TearDown() override { fs::remove_all(dir); }

  // Returns the full path as a string so that it can be spliced into a command line. Give fixtures
  // the extension .ini, .so or .json: outputs() passes over those, while a fixture with another
  // extension would count as something the command left behind.
  std::string file(const std::string& name, const std::string& text) const {
    file_write(dir / name, text);
    return (dir / name).string();
  }
  // The arguments travel as one string, so a test joins its options with spaces and adds paths as
  // they are, without quoting them. The result carries the exit status and the two output streams
  // separately, which lets tests check that errors go to stderr and results to stdout.
  RUN run(const std::string& arguments) const { return command_run(GAUGEHOST_PATH, arguments, dir); }
  // Chromium, headless as the page's tests run it, with its profile in the
  // test's folder; empty where it is not installed. The pictures a page
  // loads come after it: virtual time lets them in before it is read or
  // shot, however busy the machine.
  std::string chromium() const {
    // The shell's own lookup decides: `command -v` gives a non-zero status when no chromium is on
    // the path. Callers test the result for emptiness and skip, so a machine without the browser
    // does not fail the suite.
    if (std::system("command -v chromium >/dev/null 2>&1") != 0) return "";
    // This is the front part of a shell command; the caller appends its own switches, the page's
    // address and the redirections. The profile directory lies inside dir and has no extension, so
    // outputs() would report it until it is removed.
    return "chromium --headless=new --no-sandbox --disable-gpu --virtual-time-budget=10000 --user-data-dir=" +
           (dir / "profile").string();
  }
  // Everything left in the directory but the fixtures written by the test.
  std::vector<std::string> outputs() const {
    // The walk is not recursive: a directory counts as one name however much it holds, so a
    // finished run shows as just "out". The order is whatever the file system gives, which does
    // not matter while tests expect no name or a single one.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().extension() != ".ini" && entry.path().extension() != ".so" &&
          entry.path().extension() != ".json")
        names.push_back(entry.path().filename().string());
    return names;
  }

  fs::path dir;
};

// One command line and a piece of the message it must give. The message is looked for anywhere in
// stderr, so a case can leave out the scratch directory in front of a file name, which differs
// between runs.
struct BAD_CASE {
  std::string arguments;
  std::string message;
};

TEST_F(GAUGEHOST_COMMAND, BadInputIsOneMessageAndStatus2) {
  // The cases below that name a valid picture path share this one. They must all leave it absent,
  // so a single case that writes it also fails the outputs() check of the cases after it.
  std::string out = (dir / "out.png").string();
  // This file exists but is no library, which separates a failed load from the case of a path that
  // does not exist; both must give the same kind of message.
  std::string text_file = file("text.so", "not a library\n");
  // The faulty line is the third, after the section header and the size, hence "bad.ini:3" in the
  // expected message.
  std::string bad_ini = file("bad.ini", "[Window00]\nsize=100,100\nthis line has no equals sign\n");
  std::string unknown_ini = file("unknown.ini", "[Window00]\nsize=100,100\ngauge00=gaugehost_test_tiny_module!Fine, 0, 0, 10\n"
                                                "gauge01=gaugehost_test_tiny_module!Nope, 0, 0, 10\n");
  std::string foreign_ini = file("foreign.ini", "[Window00]\nsize=100,100\ngauge00=OTHER!Fine, 0, 0, 10\n");
  std::string tiny = std::string("--module ") + TINY_MODULE_PATH;
  const BAD_CASE cases[] = {
      {"render --module /nonexistent/module.so -o " + out, "/nonexistent/module.so: cannot load the library"},
      {"render --module " + text_file + " -o " + out, "text.so: cannot load the library"},
      {"render --module " + std::string(NO_EXPORTS_PATH) + " -o " + out,
       "not a gauge module: it does not export both Linkage and ImportTable"},
      {"list /nonexistent/module.so", "cannot load the library"},
      {"render " + tiny + " --panel " + bad_ini + " -o " + out, "bad.ini:3: not a section header"},
      {"render " + tiny + " --panel " + unknown_ini + " -o " + out, "unknown.ini:4: the module has no gauge named \"Nope\""},
      {"render " + tiny + " --panel " + foreign_ini + " -o " + out, "foreign.ini:3: the gauge comes from module \"OTHER\""},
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
  // The checks are EXPECTs, so one bad case does not hide the results of those after it; each
  // failure text carries the arguments to tell which case it was.
  for (const BAD_CASE& c : cases) {
    RUN result = run(c.arguments);
    EXPECT_EQ(result.status, 2) << c.arguments << "\n" << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.arguments << "\nsaid: " << result.err;
    // Exactly one newline means one line that is properly ended: a second message, a usage text
    // after the first or a missing line end all fail here.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    // rfind with a start position of 0 can match only at the very beginning, so this tests for a
    // prefix.
    EXPECT_EQ(result.err.rfind("gaugehost: ", 0), 0u) << result.err;
    EXPECT_TRUE(result.out.empty()) << result.out;
    // GoogleTest evaluates the streamed text only when the check fails, so front() is reached only
    // when outputs() has at least one name.
    EXPECT_TRUE(outputs().empty()) << c.arguments << " left " << outputs().front();
  }
}

TEST_F(GAUGEHOST_COMMAND, UsageMistakesAreStatus2) {
  // No command at all, a click with one coordinate, and an unknown option. Here the status and the
  // presence of some text on stderr are enough; the one-line rule of the test above is not applied
  // to usage mistakes.
  for (const char* arguments : {"", "click 10", "render --frobnicate"}) {
    RUN result = run(arguments);
    EXPECT_EQ(result.status, 2) << arguments;
    EXPECT_FALSE(result.err.empty()) << arguments;
  }
  // Asking for help is not a mistake, so it must not share status 2 with the cases above.
  EXPECT_EQ(run("--help").status, 0);
}

TEST_F(GAUGEHOST_COMMAND, RendersAGaugeFromTheModulesOwnBitmap) {
  std::string out = (dir / "fine.png").string();
  // At scale 2 the picture comes out 8 x 8, small enough to know its pixels: rows 1 and 6 lie well
  // inside the upper and lower halves, away from the border between the two colours.
  RUN result = run(std::string("render --module ") + TINY_MODULE_PATH + " --gauge Fine --scale 2 -o " + out);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("fine.png (8 x 8 pixels)"), std::string::npos) << result.out;
  cairo_surface_t* picture = cairo_image_surface_create_from_png(out.c_str());
  // This has to stop the test on failure, because a surface in an error state has no pixel data
  // and the reads below would go through a null pointer.
  ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS);
  auto* pixels = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(picture));
  // Cairo gives the stride in bytes and may pad a row, so it is divided by 4 to step through
  // 32-bit pixels; the picture's width would not do as the row length.
  int stride = cairo_image_surface_get_stride(picture) / 4;
  // The mask drops the top byte, which holds alpha or is unused depending on the surface format,
  // and leaves red, green and blue in that order.
  EXPECT_EQ(pixels[1 * stride + 3] & 0xFFFFFF, 0xFF0000u) << "red above";
  EXPECT_EQ(pixels[6 * stride + 3] & 0xFFFFFF, 0x0000FFu) << "blue below";
  cairo_surface_destroy(picture);
  // The listing must hold the picture and nothing else. It has to come before the next run, which
  // writes to the same path.
  EXPECT_EQ(outputs(), std::vector<std::string>{"fine.png"}) << "no temporary file is left";
  EXPECT_EQ(run(std::string("render --module ") + TINY_MODULE_PATH + " --gauge FINE -o " + out).status, 0)
      << "a gauge name in another case, when only one gauge has it";
}

TEST_F(GAUGEHOST_COMMAND, ListWalksTheBuiltModule) {
  // With no module path the command takes its default module, the one these tests call TIVERON.
  RUN result = run("list");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("12 gauges"), std::string::npos);
  // This finds the start of the last gauge line, and the next check searches from there, so it
  // passes only when gauge 11 comes last. If no line starts with "gauge ", the position is npos
  // and that search fails too.
  size_t last = result.out.rfind("\ngauge ");
  EXPECT_NE(result.out.find("gauge 11 \"vor2\"", last), std::string::npos) << "vor2 last";
  // The tooltip is listed as its template, with the numbered inserts %1!d! and %2!d! still in
  // place, not filled in with values as a click shows it.
  EXPECT_NE(result.out.find("tooltip with 4 arguments: \"Ground Speed: %1!d! knots, Track: %2!d!\u00B0"),
            std::string::npos);
}

// Reads one pixel's colour without its top byte and, where pointers are given, the picture's size.
// A picture that cannot be read records a failure and returns 0, which is also black, so the value
// alone does not tell the two apart; the recorded failure does.
uint32_t png_pixel(const std::string& path, int x, int y, int* width = nullptr, int* height = nullptr) {
  PICTURE picture(path);
  EXPECT_TRUE(picture.good()) << path;
  if (width) *width = picture.width();
  if (height) *height = picture.height();
  return picture.good() ? picture.at(x, y) & 0xFFFFFF : 0;
}

// The caller owns the surface and must destroy it. On a bad file the failure is recorded but the
// surface is still returned, in Cairo's error state, with width and height 0; comparing it with a
// real picture then ends as a size mismatch instead of a crash.
cairo_surface_t* png_load(const fs::path& path) {
  cairo_surface_t* picture = cairo_image_surface_create_from_png(path.string().c_str());
  EXPECT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS) << path;
  return picture;
}

struct BOX {
  int x, y, width, height;
  // The left and top edges belong to the box and the right and bottom ones do not: a box at x 220
  // with width 64 holds columns 220 to 283, which is 64 columns.
  bool holds(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

// The result of pixels_compare. When nothing differs both counts are 0 and `first` is empty; it is
// set for the first differing pixel whether that lies inside the box or outside.
struct PIXEL_DIFFERENCES {
  int outside = 0, inside = 0;  // of the box; all outside without one
  std::string first;            // "x, y" of the first
};

// The pixels of two pictures whose bits under `mask` differ, counted
// outside `box` and inside it; nothing for pictures of different sizes.
std::optional<PIXEL_DIFFERENCES> pixels_compare(cairo_surface_t* a, cairo_surface_t* b, uint32_t mask,
                                                const BOX* box = nullptr) {
  // Cairo may hold back drawing, so a surface must be flushed before its memory is read directly.
  // This matters for a surface the test has just drawn on, such as the one that plays back a
  // recording.
  cairo_surface_flush(a);
  cairo_surface_flush(b);
  int width = cairo_image_surface_get_width(a), height = cairo_image_surface_get_height(a);
  // An empty result keeps "cannot be compared" apart from "no difference", and it guards the
  // loops, which use the first picture's size to index both.
  if (width != cairo_image_surface_get_width(b) || height != cairo_image_surface_get_height(b)) return std::nullopt;
  PIXEL_DIFFERENCES found;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // The row offset is added in bytes, while the data is still a byte pointer, and the cast to
      // 32-bit pixels comes after that. Each picture uses its own stride, since equal widths do
      // not promise equal strides.
      uint32_t pa = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(a) + y * cairo_image_surface_get_stride(a))[x];
      uint32_t pb = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(b) + y * cairo_image_surface_get_stride(b))[x];
      if ((pa & mask) == (pb & mask)) continue;
      // Both counts are still 0 only at the first difference, so this has to stand before the
      // increment. The scan goes row by row from the top, which makes it the topmost such pixel,
      // and the leftmost in its row.
      if (found.outside + found.inside == 0) found.first = std::to_string(x) + ", " + std::to_string(y);
      // The conditional picks one of the two counters itself, not a copy, so the increment lands
      // in `found`.
      ++(box && box->holds(x, y) ? found.inside : found.outside);
    }
  return found;
}

// How many pixels' colours differ, and where the first is; -1 for
// pictures of different sizes.
int differences(cairo_surface_t* a, cairo_surface_t* b, std::string* first) {
  // The top byte is left out because surfaces of different formats are compared here: in RGB24
  // that byte has no defined value, while a PNG with transparency loads with alpha in it.
  std::optional<PIXEL_DIFFERENCES> found = pixels_compare(a, b, 0xFFFFFF);
  // The -1 makes both kinds of caller fail, those that expect 0 and those that expect more than 0.
  // `first` keeps its earlier text in this case.
  if (!found) return -1;
  *first = found->first;
  // No box was passed, so every difference was counted as outside and this is the total.
  return found->outside;
}

// The search resumes one character after each match, so overlapping matches count separately: "aa"
// is found twice in "aaa".
size_t occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Counts regular files directly in the directory; subdirectories and what they hold are left out.
// A directory that does not exist makes the iterator throw, which fails the test.
size_t files_in(const fs::path& directory) {
  size_t count = 0;
  for (const auto& entry : fs::directory_iterator(directory)) count += entry.is_regular_file();
  return count;
}

// A complete first keyframe, kept on one line so that the fixtures using it have line numbers that
// are easy to count.
const char GOOD_START[] =
    "{\"t\": 0, \"position\": {\"lat\": 47.5, \"lon\": -122.3}, \"heading\": 0, \"altitude\": 3000, \"speed\": 100}";

TEST_F(GAUGEHOST_COMMAND, RunBadInputIsOneMessageAndNothingWritten) {
  std::string out = (dir / "out").string();
  std::string malformed = file("malformed.json", "{\n  \"keyframes\": [\n    {\"t\": 0,, }\n  ]\n}\n");
  std::string unknown = file("unknown.json", std::string("{\"keyframes\": [\n  ") + GOOD_START +
                                                 ",\n  {\"t\": 5, \"bnak\": 10}\n]}\n");
  std::string disordered = file("disordered.json", std::string("{\"keyframes\": [\n  ") + GOOD_START +
                                                       ",\n  {\"t\": 9, \"bank\": 10},\n  {\"t\": 5, \"bank\": 0}\n]}\n");
  std::string outside = file("outside.json", std::string("{\"keyframes\": [") + GOOD_START +
                                                 "],\n \"clicks\": [\n  {\"t\": 1, \"at\": [5000, 10]}]}\n");
  std::string no_gauge = file("no_gauge.json", std::string("{\"keyframes\": [") + GOOD_START +
                                                   "],\n \"clicks\": [{\"t\": 1, \"gauge\": \"Nope\", \"at\": [1, 1]}]}\n");
  // An existing plain file given where the run wants its output directory. Its .json extension
  // keeps outputs() from counting it.
  std::string a_file = file("a_file.json", "{}");
  const BAD_CASE cases[] = {
      {"run --scenario " + malformed + " --out " + out, "malformed.json:3:13: malformed JSON: syntax error"},
      {"run --scenario " + unknown + " --out " + out, "unknown.json:3: keyframe 2: unknown field \"bnak\" (did you mean \"bank\"?)"},
      {"run --scenario " + disordered + " --out " + out,
       "disordered.json:4: keyframe 3: at 5 s it does not come after keyframe 2 at 9 s"},
      {"run --scenario " + outside + " --out " + out,
       "outside.json:3: the click at screen point (5000, 10) lies outside every window of the panel"},
      {"run --scenario " + no_gauge + " --out " + out, "no_gauge.json:2: the panel has no gauge \"Nope\""},
      {"run --scenario " + (dir / "absent.json").string() + " --out " + out, "absent.json: cannot read the file"},
      {"run --fps 0 --out " + out, "--fps must be from 1 to 60"},
      {"run --out " + a_file, "a_file.json: exists and is not a directory"},
      {"run --out " + (dir / "no-such-dir" / "out").string(), "does not exist"},
  };
  for (const BAD_CASE& c : cases) {
    RUN result = run(c.arguments);
    EXPECT_EQ(result.status, 2) << c.arguments << "\n" << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.arguments << "\nsaid: " << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_TRUE(result.out.empty()) << result.out;
    // Directories count here too, so a refused run may not leave an empty output directory or a
    // half-filled one any more than a picture.
    EXPECT_TRUE(outputs().empty()) << c.arguments << " left " << outputs().front();
  }
}

TEST_F(GAUGEHOST_COMMAND, RunLeavesSomeoneElsesDirectoryAlone) {
  fs::create_directories(dir / "mine");
  // The unnamed stream closes at the end of this statement, so the text is on disk before the
  // command starts.
  std::ofstream(dir / "mine" / "notes.txt") << "mine\n";
  RUN result = run("run --fps 1 --out " + (dir / "mine").string());
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("holds files that no gaugehost run wrote"), std::string::npos) << result.err;
  EXPECT_EQ(file_read(dir / "mine" / "notes.txt"), "mine\n");
  // The unchanged text and the count of one together show that nothing was altered, removed or
  // added: the refusal comes before any writing in the directory.
  EXPECT_EQ(files_in(dir / "mine"), 1u);
}

// The main job: the default flight, frames, contact sheets and a page that
// plays them from relative paths, its data the same as flight.json.
TEST_F(GAUGEHOST_COMMAND, RunFliesTheDefaultFlightIntoAPage) {
  fs::path out = dir / "out";
  // At one frame a second a frame's number equals its time in seconds, which the checks below rely
  // on when they index by 110 or test for multiples of 10. Both ends of the 120 s flight get a
  // frame, hence 121 and not 120.
  RUN result = run("run --fps 1 --frames --out " + out.string());
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("open " + out.string() + "/index.html"), std::string::npos) << result.out;
  // Progress goes to stderr and the closing line with the page's path to stdout, so the latter can
  // be used without the counter mixed in.
  EXPECT_NE(result.err.find("flying: 100% 121/121"), std::string::npos) << result.err;
  EXPECT_EQ(files_in(out / "frames"), 121u) << "0 to 120 s at one a second";
  EXPECT_EQ(files_in(out / "contact"), 12u) << "one sheet per gauge";
  int width = 0, height = 0;
  // This call is made for the size alone; the returned colour is not used.
  png_pixel((out / "frames" / "frame-00060.png").string(), 0, 0, &width, &height);
  EXPECT_EQ(width, 1000);
  EXPECT_EQ(height, 440);

  std::string html = file_read(out / "index.html");
  nlohmann::json data = nlohmann::json::parse(file_read(out / "flight.json"));
  // Found by hand: the page's data is too long for std::regex's recursion.
  const std::string open = "<script id=\"flight\" type=\"application/json\">";
  // The closing tag is searched from the opening one, so an earlier script element in the page
  // cannot supply it. If the opening tag is absent, `begin` is npos and the second search gives
  // npos as well.
  size_t begin = html.find(open), end = html.find("</script>", begin);
  ASSERT_TRUE(begin != std::string::npos && end != std::string::npos);
  // Moves past the opening tag to the first character of the data. It must follow the check above,
  // since adding to npos would wrap round to a small, valid-looking position.
  begin += open.size();
  // The comparison is made on parsed JSON, so spacing and key order may differ between the page
  // and flight.json; the values may not.
  nlohmann::json page_data = data;
  page_data.erase("states");
  EXPECT_EQ(nlohmann::json::parse(html.substr(begin, end - begin)), page_data)
      << "the page carries its own data; only the per-frame states stay in flight.json";
  for (const char* part : {"<input id=\"slider\" type=\"range\"", "<button id=\"play\"", "<ol id=\"timeline\">",
                           "<canvas id=\"frame\"", "<script src=\"replay.js\">"})
    EXPECT_NE(html.find(part), std::string::npos) << part;
  // The page must work when opened from disk with no connection, so it may name no web address,
  // and no script or picture by a path from the root, which would break once the folder is moved.
  for (const char* network : {"http:", "https:", "//cdn", "src=\"/"}) EXPECT_EQ(html.find(network), std::string::npos) << network;

  // This stops the test on failure, so a run with the wrong number of frames gives one clear
  // result instead of a failure for each path.
  ASSERT_EQ(data["frames"].size(), 121u);
  for (const auto& frame : data["frames"]) {
    std::string path = frame.get<std::string>();
    EXPECT_TRUE(path.rfind("frames/", 0) == 0) << path;
    EXPECT_TRUE(fs::exists(out / path)) << path;
  }
  for (const auto& sheet : data["contact_sheets"]) EXPECT_TRUE(fs::exists(out / sheet["file"].get<std::string>()));
  // The recording: a key frame every ten seconds, and a picture for each
  // frame in which anything changed.
  EXPECT_EQ(data["frame_count"], 121);
  const nlohmann::json& changes = data["replay"]["changes"];
  ASSERT_EQ(changes.size(), 121u);
  EXPECT_EQ(data["replay"]["key_every"], 10);
  for (size_t i = 0; i < changes.size(); ++i) {
    // A null entry means that nothing changed in that frame, so there is no picture to check.
    if (changes[i].is_null()) continue;
    // With one frame a second, ten seconds are ten frames: entries 0, 10, 20 and so on are key
    // frames and the ones between are not.
    EXPECT_EQ(changes[i]["key"], i % 10 == 0) << i;
    // The regions are one flat list of numbers in groups of six: x, y, width and height on the
    // panel, then x and y in the change's picture. TheRecordingHoldsEveryFrame reads them in that
    // order.
    EXPECT_EQ(changes[i]["regions"].size() % 6, 0u) << i;
    EXPECT_TRUE(fs::exists(out / changes[i]["picture"].get<std::string>())) << i;
  }
  EXPECT_TRUE(fs::exists(out / "replay.js"));
  // Different presses of the flight supply the three, so each flag collects over all of them and
  // the order of the presses does not matter.
  bool map_request = false, tooltip = false, toggle = false;
  for (const auto& press : data["presses"]) {
    for (const auto& call : press["host_calls"])
      map_request |= call == "initialize_var_by_name(\"FS2002 GPS DATA REQUEST\")";
    // The type is tested first because a press may come without a tooltip, and asking a JSON value
    // that is not a string for one throws.
    tooltip |= press["tooltip"].is_string() && press["tooltip"].get<std::string>().rfind("Ground Speed: ", 0) == 0;
    for (const auto& window : press["windows"]) toggle |= window == "1003 shown";
  }
  EXPECT_TRUE(map_request && tooltip && toggle) << "each click's tooltip, host calls and windows";

  // Every frame's tokens and element states, for tools: at 110 s the panel
  // power is failed, so the second VOR shows OFF and the OAT is dark.
  ASSERT_EQ(data["states"].size(), 121u);
  // Tokens are keyed by their number written as text, so the lookup uses "76" and not an index.
  EXPECT_EQ(data["states"][0]["tokens"]["76"], 29.92) << "the altimeter setting at the start";
  const nlohmann::json& at_110 = data["states"][110];
  EXPECT_EQ(at_110["t"], 110);
  EXPECT_EQ(at_110["failures"], nlohmann::json::array({20}));
  // The checks inside the loop run only when the gauge is found. These flags make the test fail if
  // either gauge is absent or not shown, where the loop alone would pass without checking
  // anything.
  bool vor2_seen = false, oat_seen = false;
  for (const auto& gauge : at_110["gauges"]) {
    if (gauge["name"] == "vor2" && gauge["shown"] == true) {
      for (const auto& element : gauge["elements"])
        if (element.contains("frame")) {
          EXPECT_EQ(element["frame"], 2) << "OFF";
          vor2_seen = true;
        }
    }
    if (gauge["name"] == "Temperature") {
      // The whole object is compared, so a hidden element carries this flag and nothing else: no
      // stale value or angle from before the failure.
      EXPECT_EQ(gauge["elements"][1], nlohmann::json({{"hidden", true}}));
      oat_seen = true;
    }
  }
  EXPECT_TRUE(vor2_seen && oat_seen);
  EXPECT_NE(data["states"][0]["gauges"][0]["elements"].dump().find("offset"), std::string::npos)
      << "the compass strip's offset";

  // A second run replaces the first, frames and all.
  result = run("run --fps 2 --frames --out " + out.string());
  ASSERT_EQ(result.status, 0) << result.err;
  // Two frames a second over 120 s give 2 x 120 + 1 = 241.
  EXPECT_EQ(files_in(out / "frames"), 241u);
  // And a run without --frames leaves none of the first run's frames.
  result = run("run --fps 2 --out " + out.string());
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_FALSE(fs::exists(out / "frames"));
  // The directory holds the output alone after three runs into the same place, so whatever a run
  // builds on the side is moved or removed by the time it ends.
  EXPECT_EQ(std::vector<std::string>{"out"}, outputs()) << "no staging directory left beside it";
}

// The page in a real browser, headless: its script builds the timeline,
// and a link to a moment opens the flight there with that moment's press.
TEST_F(GAUGEHOST_COMMAND, PagePlaysInABrowser) {
  std::string browser = chromium();
  if (browser.empty()) GTEST_SKIP() << "chromium is not installed (scripts/setup.sh)";
  fs::path out = dir / "out";
  ASSERT_EQ(run("run --fps 2 --out " + out.string()).status, 0);
  EXPECT_FALSE(fs::exists(out / "frames")) << "whole frames only with --frames";
  nlohmann::json data = nlohmann::json::parse(file_read(out / "flight.json"));
  std::string dom_file = (dir / "dom.html").string();
  // The quotes round the address keep the shell from reading anything in the fragment, where #t=
  // gives the moment in seconds. The browser's own complaints are thrown away; its exit status is
  // still checked.
  std::string command =
      browser + " --dump-dom 'file://" + (out / "index.html").string() + "#t=32.5' >" + dom_file + " 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::string dom = file_read(dom_file);
  // The page is already in memory, so the profile and the dump can go before the checks.
  fs::remove_all(dir / "profile");
  fs::remove(dom_file);
  EXPECT_NE(dom.find("<span id=\"clock\">0:32.5 / 2:00.0</span>"), std::string::npos) << dom.substr(0, 4000);
  // At two frames a second the moment 32.5 s is frame 65. The script puts the number it has drawn
  // in data-frame, so this shows that the drawing ran and not just that the canvas exists.
  EXPECT_NE(dom.find("<canvas id=\"frame\" width=\"1000\" height=\"440\" aria-label=\"the panel\" data-frame=\"65\">"),
            std::string::npos) << "frame 65 drawn from the recording";
  // This counts tags by how they begin, so it holds while the timeline's entries are the only tags
  // starting with "<li"; a <link> in the page would count too.
  EXPECT_EQ(occurrences(dom, "<li"), data["events"].size()) << "one timeline entry per event";
  // The moment asked for is half a second after the press: the page shows the latest press at or
  // before the moment, not just one at exactly that time.
  EXPECT_NE(dom.find("Press at 0:32.0"), std::string::npos) << "the map click, the latest press";
  EXPECT_NE(dom.find("Ground Speed: 109 knots"), std::string::npos);
  EXPECT_NE(dom.find("<div id=\"marker\" style=\"display: block; left: 705px; top: 205px;\">"), std::string::npos)
      << "the click's point marked on the frame";
}

// Every pixel of the page's picture at a moment, the panel alone in a
// browser window its size, is the PNG frame --frames wrote for it: the
// first key frame, a few changes after a key frame, and many.
TEST_F(GAUGEHOST_COMMAND, TheReplayDrawsTheFramesPixels) {
  std::string browser = chromium();
  if (browser.empty()) GTEST_SKIP() << "chromium is not installed (scripts/setup.sh)";
  fs::path out = dir / "out";
  ASSERT_EQ(run("run --fps 2 --frames --out " + out.string()).status, 0);
  for (const char* moment : {"0", "32.5", "119.5"}) {
    // The factor 2 is the --fps above and the two must change together: 32.5 s is frame 65 and
    // 119.5 s is frame 239. Rounding keeps a product that falls just short of a whole number from
    // losing a frame.
    int frame = static_cast<int>(std::lround(std::stod(moment) * 2));
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05d.png", frame);
    fs::path shot = dir / "shot.png";
    // A scale factor of 1, no scrollbars and a window of the panel's size make one pixel of the
    // shot one pixel of the frame; without these the sizes or the edges would differ. The
    // ampersand before "panel" must stay inside the quotes, or the shell would end the command
    // there.
    std::string command = browser + " --hide-scrollbars --force-device-scale-factor=1 --window-size=1000,440" +
                          " --screenshot=" + shot.string() + " 'file://" + (out / "index.html").string() +
                          "#t=" + moment + "&panel' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    cairo_surface_t* page = png_load(shot);
    cairo_surface_t* expected = png_load(out / "frames" / name);
    std::string first;
    // The comparison fills `first` before the message is put together, so a failure names the
    // spot. A result of -1 means that the shot has another size than the frame.
    EXPECT_EQ(differences(page, expected, &first), 0) << "at " << moment << " s, first at " << first;
    // Frame 0 has no frame before it to compare with.
    if (frame > 0) {
      // The frame before differs, so the comparison tells the frames apart.
      std::snprintf(name, sizeof name, "frame-%05d.png", frame - 1);
      cairo_surface_t* before = png_load(out / "frames" / name);
      EXPECT_GT(differences(before, expected, &first), 0) << moment;
      cairo_surface_destroy(before);
    }
    cairo_surface_destroy(page);
    cairo_surface_destroy(expected);
    // The next moment uses the same file name. Removing it means that a browser which wrote
    // nothing shows as an unreadable file and not as the previous moment's picture.
    fs::remove(shot);
  }
  fs::remove_all(dir / "profile");
}

// The recording, its changes copied in order as the page copies them,
// gives every frame that --frames writes, pixel for pixel.
TEST_F(GAUGEHOST_COMMAND, TheRecordingHoldsEveryFrame) {
  fs::path out = dir / "out";
  ASSERT_EQ(run("run --fps 2 --frames --out " + out.string()).status, 0);
  nlohmann::json data = nlohmann::json::parse(file_read(out / "flight.json"));
  const nlohmann::json& changes = data["replay"]["changes"];
  ASSERT_EQ(changes.size(), 241u);
  // One surface for the whole loop: a change holds only what differs from the frame before, so the
  // pictures build on each other and skipping or reordering one would spoil those after it up to
  // the next key frame. It starts black, so frame 0 matches only if its change covers whatever is
  // not black.
  cairo_surface_t* played = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1000, 440);
  double area = 0;  // of the regions, in frames
  for (size_t i = 0; i < changes.size(); ++i) {
    // For a null entry nothing is drawn, and the comparison below then requires this frame to
    // equal the one before it.
    if (!changes[i].is_null()) {
      cairo_surface_t* picture = png_load(out / changes[i]["picture"].get<std::string>());
      cairo_t* cr = cairo_create(played);
      // SOURCE replaces the pixels, where Cairo's default operator would blend them with what is
      // already there; a copied region must leave nothing of the old frame showing through.
      cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      std::vector<int> r = changes[i]["regions"].get<std::vector<int>>();
      // Steps through the groups of six; the n + 5 in the condition keeps the reads inside the
      // list even if its length were not a multiple of six.
      for (size_t n = 0; n + 5 < r.size(); n += 6) {
        // Width times height as a share of the 1000 x 440 panel, so a change that covers the whole
        // panel adds 1.
        area += r[n + 2] * r[n + 3] / (1000.0 * 440);
        // The source is placed so that its point (r[n + 4], r[n + 5]) falls on (r[n], r[n + 1]). A
        // region for x 100 stored at x 20 puts the picture's origin at 80, and its column 20 then
        // lands on 100. The rectangle below limits the copy to that region.
        cairo_set_source_surface(cr, picture, r[n] - r[n + 4], r[n + 1] - r[n + 5]);
        cairo_rectangle(cr, r[n], r[n + 1], r[n + 2], r[n + 3]);
        cairo_fill(cr);
      }
      cairo_destroy(cr);
      cairo_surface_destroy(picture);
    }
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05zu.png", i);
    cairo_surface_t* frame = png_load(out / "frames" / name);
    std::string first;
    // The check runs for unchanged frames as well, so a change that was wrongly left out fails at
    // the first frame it is missing from.
    EXPECT_EQ(differences(played, frame, &first), 0) << "frame " << i << ", first at " << first;
    cairo_surface_destroy(frame);
  }
  cairo_surface_destroy(played);
  // 13 key frames, one every ten seconds, and between them what moves
  // (needles, cards, the map): a few hundredths of the panel a frame.
  EXPECT_LT(area, 13 + 0.1 * 228) << "only what changed";
}

// The player the run writes, in Node: the changes it applies going
// forward, back and past key frames (replay_player_check.js).
TEST_F(GAUGEHOST_COMMAND, TheReplayAppliesTheChangesSinceWhatItShows) {
  if (std::system("command -v node >/dev/null 2>&1") != 0) GTEST_SKIP() << "node is not installed (scripts/setup.sh)";
  fs::path out = dir / "out";
  ASSERT_EQ(run("run --fps 1 --out " + out.string()).status, 0);
  std::string said = (dir / "said").string();
  std::string command = "node " + std::string(REPLAY_CHECK_PATH) + " " + (out / "replay.js").string() + " >" + said;
  // The script's stdout goes to a file so that a failure here can show what it said; the exit
  // status is checked before the text.
  EXPECT_EQ(std::system(command.c_str()), 0) << file_read(said);
  EXPECT_EQ(file_read(said), "ok\n");
}

TEST_F(GAUGEHOST_COMMAND, HotspotsDrawTheMouseAreas) {
  // The two runs differ in --hotspots alone, so a pixel that differs between the pictures was
  // drawn by that option.
  std::string plain = (dir / "plain.png").string(), marked = (dir / "marked.png").string();
  ASSERT_EQ(run("render -o " + plain).status, 0);
  ASSERT_EQ(run("render --hotspots -o " + marked).status, 0);
  // The fuel selector's child box on the default panel, at (870, 272).
  uint32_t edge = png_pixel(marked, 870, 300);
  // x 870 is the box's left edge and y 300 is below its top at 272, so the sample falls on the
  // vertical line of the outline.
  EXPECT_NE(edge, png_pixel(plain, 870, 300));
  // The shift brings the green byte down: it must be above 0xB0, 176 of 255. A threshold leaves
  // room for the line to be blended with the panel beneath it.
  EXPECT_GT((edge >> 8) & 0xFF, 0xB0) << std::hex << edge << ": the hand's green";
  // A corner pixel away from the outline stays as it was, so the option marks areas and does not
  // tint the whole picture.
  EXPECT_EQ(png_pixel(marked, 3, 3), png_pixel(plain, 3, 3));
}

TEST_F(GAUGEHOST_COMMAND, LintNamesTheFaultsAndPassesTiveron) {
  // The exit statuses are kept apart: 1 when the module has faults, 0 when it has none even if
  // there are notes, and 2 when the module cannot be loaded at all.
  RUN broken = run(std::string("lint ") + BROKEN_MODULE_PATH);
  EXPECT_EQ(broken.status, 1) << broken.err;
  EXPECT_NE(broken.out.find("10 faults, 1 note"), std::string::npos) << broken.out;
  EXPECT_NE(broken.out.find("fault: gauge 0 \"Backwards\", element 1 (needle 101): calibration value 40"),
            std::string::npos) << broken.out;
  RUN tiveron = run("lint");
  EXPECT_EQ(tiveron.status, 0) << tiveron.out;
  EXPECT_NE(tiveron.out.find("clean: 0 faults, 1 note"), std::string::npos) << tiveron.out;
  EXPECT_EQ(run("lint /nonexistent/module.so").status, 2);
}

TEST_F(GAUGEHOST_COMMAND, ListJsonGivesTheElementsState) {
  // Tokens are given by number here and so are taken as raw values; the output must give 1.7 back
  // unchanged.
  RUN result = run("list --json --set 849=1.7 --set 74=12000 --fail 20");
  ASSERT_EQ(result.status, 0) << result.err;
  nlohmann::json state = nlohmann::json::parse(result.out);
  EXPECT_EQ(state["tokens"]["849"], 1.7);
  EXPECT_EQ(state["failures"], nlohmann::json::array({20}));
  // This points into `state` and is valid only until `state` is assigned again for the second
  // listing further down; `needle` depends on it in the same way. The window is part of the match
  // because the same gauge name can appear on more than one window.
  const nlohmann::json* vor1 = nullptr;
  for (const auto& gauge : state["gauges"])
    if (gauge["name"] == "vor1" && gauge["window"] == 0) vor1 = &gauge;
  ASSERT_NE(vor1, nullptr);
  const nlohmann::json& needle = (*vor1)["elements"][4];
  EXPECT_EQ(needle["kind"], "needle");
  // The failure is reported as an action on the element along with the value it leads to, so a
  // tool can tell a needle forced to zero from one that reads zero.
  EXPECT_EQ(needle["state"]["failure_action"], "zero") << "panel power off";
  EXPECT_EQ(needle["state"]["value"], 0);
  EXPECT_EQ((*vor1)["mouse_areas"][2]["event"], 0x1007E);
  // The pop-ups are hidden: their gauges ran no frame and say so.
  for (const auto& gauge : state["gauges"]) {
    // Window 0 is the main panel and the one window shown at the start.
    bool hidden = gauge["window"] != 0;
    EXPECT_EQ(gauge["shown"], !hidden) << gauge["name"] << " on window " << gauge["window"];
    if (hidden) {
      EXPECT_TRUE(gauge["elements"][0]["state"].is_null()) << gauge["name"];
    }
  }

  // --gauge limits the listing to one gauge, which is why index 0 is enough below.
  result = run("list --json --gauge Fuel --set 386=80");
  ASSERT_EQ(result.status, 0) << result.err;
  state = nlohmann::json::parse(result.out);
  ASSERT_EQ(state["gauges"].size(), 1u);
  const nlohmann::json& fuel = state["gauges"][0]["elements"][1]["state"];
  // The token is set to 80 and the value is 75: the state shows what the module's own code made of
  // the token, not the token itself.
  EXPECT_EQ(fuel["value"], 75) << "clamped by the module";
  EXPECT_NEAR(fuel["direction"].get<double>(), 128.0, 0.05) << "on the 75 mark";

  EXPECT_EQ(run("list --panel x.ini").status, 2) << "--panel goes with --json";
}

// With no --set a picture shows the aircraft level at 3,000 ft on 29.92;
// --cold keeps every token at 0; names take the pilot's units.
TEST_F(GAUGEHOST_COMMAND, StateStartsOnAStandardDayAndTakesNamedTokens) {
  // `token` is the key under which the listing gives the value and `raw` the number expected
  // there, in the simulator's units and not the pilot's.
  struct CASE {
    std::string arguments;
    const char* token;
    double raw;
  };
  // A named token is converted and a default is not. 1000 ft/min is 304.8 m/min or 5.08 m/s, and
  // times 256 it is 1300.48. Bank changes sign on the way: 10 in the pilot's terms is -10 raw.
  const CASE cases[] = {
      {"", "74", 3000},
      {"", "76", 29.92},
      {"--cold", "74", 0},
      {"--set ALTITUDE=5000", "74", 5000},
      {"--set vertical_speed=1000", "65", 1000 * 0.3048 / 60 * 256},
      {"--cold --set BANK=10", "80", -10},
  };
  for (const CASE& c : cases) {
    RUN result = run("list --json --gauge Altimetro " + c.arguments);
    ASSERT_EQ(result.status, 0) << c.arguments << ": " << result.err;
    nlohmann::json state = nlohmann::json::parse(result.out);
    // The listing may leave a token out when its value is 0, so absence is accepted only where 0
    // is expected, and the next line then reads it as 0.
    ASSERT_TRUE(state["tokens"].contains(c.token) || c.raw == 0) << c.arguments;
    double raw = state["tokens"].contains(c.token) ? state["tokens"][c.token].get<double>() : 0;
    EXPECT_NEAR(raw, c.raw, 1e-6) << c.arguments << " token " << c.token;
  }
  // Setting something that no gauge uses is allowed, so the status stays 0 and the warnings go to
  // stderr. Each gives the name as typed and the number it stands for.
  RUN unread = run("list --json --gauge Altimetro --set BANK=10 --fail nav1");
  EXPECT_EQ(unread.status, 0);
  EXPECT_NE(unread.err.find("warning: --set BANK (token 80): no gauge on the panel reads it"), std::string::npos)
      << unread.err;
  EXPECT_NE(unread.err.find("warning: --fail nav1 (14): no gauge on the panel reacts to it"), std::string::npos)
      << unread.err;
}

// The panel the README shows a builder is one gaugehost reads as written:
// its gauges land where their design units put them, with no warning.
TEST_F(GAUGEHOST_COMMAND, ReadmeExamplePanelRenders) {
  std::string readme = file_read(README_PATH);
  // The sentence is the anchor for finding the example: the first ini block after it is the one
  // taken. Rewording it in the README means changing it here too.
  size_t intro = readme.find("A panel configuration names each gauge");
  ASSERT_NE(intro, std::string::npos);
  size_t begin = readme.find("```ini\n", intro);
  ASSERT_NE(begin, std::string::npos);
  // Skips the seven characters of the opening fence, its line end included, so the panel text
  // begins with its own first line.
  begin += 7;
  std::string example = readme.substr(begin, readme.find("```", begin) - begin);
  std::string panel = file("readme.ini", example);

  RUN result = run("render --panel " + panel + " -o " + (dir / "readme.png").string());
  ASSERT_EQ(result.status, 0) << result.err;
  // Status 0 alone would let a warning through; the example must give none.
  EXPECT_TRUE(result.err.empty()) << result.err;
  EXPECT_NE(result.out.find("(1024 x 440 pixels)"), std::string::npos) << result.out;

  result = run("list --json --panel " + panel);
  ASSERT_EQ(result.status, 0) << result.err;
  nlohmann::json state = nlohmann::json::parse(result.out);
  ASSERT_EQ(state["gauges"].size(), 7u);
  // Gauges are listed in the panel's order, so the map is the last of the seven. Its place and
  // width are in the picture's pixels, after the panel's design units have been applied.
  const nlohmann::json& map = state["gauges"][6];
  EXPECT_EQ(map["name"], "FlightMap");
  EXPECT_EQ(map["x"], 510);
  EXPECT_EQ(map["y"], 110);
  EXPECT_EQ(map["width"], 276);
  EXPECT_EQ(state["windows"][0]["ident"], "MAIN_PANEL");
}

// A click says what it changed, in the pilot's units, names its events,
// and gives a held button's repeats as one line with a count.
TEST_F(GAUGEHOST_COMMAND, ClickReportsWhatItChangedByName) {
  RUN result = run("click --gauge Altimetro 55 280 --hold 1000");
  ASSERT_EQ(result.status, 0) << result.err;
  // The count and the change agree: one event at the press and one for every 100 of the hold make
  // 11, and 11 steps of 0.01 take 29.92 to 30.03.
  for (const char* line : {"  altimeter setting up (0x1015B), value 0 (11 times)\n",
                           "changed:\n  altimeter setting 29.92 \u2192 30.03 inHg\n"})
    EXPECT_NE(result.out.find(line), std::string::npos) << line << "\n" << result.out;

  // A press where the gauge has nothing to change still succeeds, and says so plainly instead of
  // leaving the "changed" part out.
  result = run("click --gauge VSI 150 100 --hold 300");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("changed: nothing\n"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("window: 0 (VSI)"), std::string::npos) << result.out;
}

// A flight plan alone, in the scenario's form, reaches the GPS: the map's
// tooltip names the active waypoint and a map click appends to the plan.
TEST_F(GAUGEHOST_COMMAND, PlanFeedsTheMapWithoutAScenario) {
  // This file has a flight plan and no keyframes, so it would not do as a scenario; --plan must
  // accept the list alone.
  std::string plan = file("plan.json", R"({"flight_plan": [
      {"ident": "KBFI", "lat": 47.49, "lon": -122.31},
      {"ident": "MERCR", "lat": 47.52, "lon": -122.26}]})");
  RUN result = run("click --gauge FlightMap --plan " + plan + " 100 100");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("Next Waypoint: MERCR"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("initialize_var_by_name(\"FS2002 GPS DATA REQUEST\")"), std::string::npos)
      << result.out;
  // The same click without a plan is the counter-test: the tooltip's waypoint name came from the
  // file and not from a default.
  result = run("click --gauge FlightMap 100 100");
  EXPECT_NE(result.out.find("Next Waypoint: ---"), std::string::npos) << "no plan: " << result.out;

  std::string bad = file("bad_plan.json", "{\"flight_plan\": [{\"ident\": \"X\"}]}");
  result = run("render --gauge FlightMap --plan " + bad + " -o " + (dir / "map.png").string());
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("bad_plan.json:1: waypoint 1: a waypoint needs \"ident\", \"lat\" and \"lon\""),
            std::string::npos)
      << result.err;
}

TEST_F(GAUGEHOST_COMMAND, TokensPrintsTheTableWithTheGaugesThatRead) {
  RUN result = run("tokens");
  ASSERT_EQ(result.status, 0) << result.err;
  // The rows are compared with their spacing, so a change to a column's width fails here. The
  // factor 1.30048 is the one that turns 1000 ft/min into the 1300.48 expected by the token test
  // above.
  for (const char* row : {"ALTITUDE                      74  ft          raw = value               Altimetro",
                          "VERTICAL_SPEED                65  ft/min      raw = value x 1.30048     VSI",
                          "panel_power                   20"})
    EXPECT_NE(result.out.find(row), std::string::npos) << row << "\n" << result.out;
  EXPECT_NE(result.out.find("Fuel, Temperature, turn, vor1, vor2"), std::string::npos) << result.out;
}

// Another developer's module: a tachometer whose table is listed
// counter-clockwise, and a lamp.
constexpr uint32_t OTHER_FACE = 0x808080, OTHER_NEEDLE = 0x00FF00, OTHER_LAMP = 0xFFFF00;

TEST_F(GAUGEHOST_COMMAND, ACounterClockwiseDialDrawsBetweenItsPointsOnItsOwnSide) {
  std::string module = std::string(" --module ") + OTHER_MODULE_PATH;
  // The sample points lie 8 pixels across and 8 down or up from the pivot, about 11 in a straight
  // line. The far point is (64 - x, 64 - y). Both needle points are on the left half of the dial:
  // a needle turned the wrong way round would cover a point on the right instead.
  struct CASE {
    double value;
    int needle_x, needle_y;  // 11 pixels out from the pivot (32, 32)
    int far_x, far_y;        // the same, half a turn round: where the needle is not
  } cases[] = {{25, 24, 24, 40, 40}, {75, 24, 40, 40, 24}};
  for (const CASE& c : cases) {
    // Both cases write the same file, so this also relies on a render replacing an existing
    // picture.
    std::string out = (dir / "tacho.png").string();
    RUN result = run("render" + module + " --gauge Tacho --set 65=" + std::to_string(c.value) + " -o " + out);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(png_pixel(out, c.needle_x, c.needle_y), OTHER_NEEDLE) << c.value;
    EXPECT_EQ(png_pixel(out, c.far_x, c.far_y), OTHER_FACE) << c.value;
  }
  // Lint describes the same dial in words: a sweep of 180 degrees counter-clockwise, which agrees
  // with 25 being drawn at the upper left and 75 at the lower left.
  RUN lint = run(std::string("lint ") + OTHER_MODULE_PATH);
  EXPECT_EQ(lint.status, 0) << lint.out;
  EXPECT_NE(lint.out.find("gauge 0 \"Tacho\", element 1 (needle 1001), pivot (32, 32), token 65: sweeps 180.0 "
                          "degrees counter-clockwise"),
            std::string::npos)
      << lint.out;
  EXPECT_NE(lint.out.find("clean: 0 faults, 0 notes"), std::string::npos) << lint.out;
}

// With no --panel, every gauge of the module at its own size in a row.
TEST_F(GAUGEHOST_COMMAND, TheDefaultPanelAndFlightFitAnotherModule) {
  std::string module = std::string(" --module ") + OTHER_MODULE_PATH;
  std::string out = (dir / "panel.png").string();
  RUN render = run("render" + module + " -o " + out);
  ASSERT_EQ(render.status, 0) << render.err;
  int width = 0, height = 0;
  // The tachometer starts at (10, 10) and is 64 square, so this samples near its lower right
  // corner, clear of the needle.
  EXPECT_EQ(png_pixel(out, 10 + 60, 10 + 60, &width, &height), OTHER_FACE);
  EXPECT_EQ(png_pixel(out, 84 + 16, 10 + 8), OTHER_LAMP);
  // Margins of 10 surround and separate the gauges: 10 + 64 + 10 puts the lamp at x 84, and its
  // width of 32 and a last margin make 126. The height follows the taller gauge, 84 in all.
  EXPECT_EQ(width, 10 + 64 + 10 + 32 + 10);
  EXPECT_EQ(height, 10 + 64 + 10);

  RUN list = run("list --json" + module);
  ASSERT_EQ(list.status, 0) << list.err;
  nlohmann::json gauges = nlohmann::json::parse(list.out)["gauges"];
  ASSERT_EQ(gauges.size(), 2u);
  EXPECT_EQ(gauges[0]["name"], "Tacho");
  EXPECT_EQ(gauges[0]["x"], 10);
  EXPECT_EQ(gauges[1]["name"], "Lamp");
  EXPECT_EQ(gauges[1]["x"], 84);
  EXPECT_EQ(gauges[1]["y"], 10);

  fs::path flight = dir / "flight";
  // The default flight clicks on gauges that this module does not have. That must not stop the
  // run: those clicks are left out with a note and every frame is still written.
  RUN flown = run("run --fps 1 --frames" + module + " --out " + flight.string());
  ASSERT_EQ(flown.status, 0) << flown.err;
  EXPECT_EQ(files_in(flight / "frames"), 121u);
  // One note for each click of the flight, each naming its line and gauge.
  std::regex skipped("default flight:([0-9]+): the click at [0-9.]+ s on \"([A-Za-z_0-9]+)\" is skipped: "
                     "the panel has no such gauge");
  // Sets drop duplicates while `notes` counts all matches, so comparing the two shows whether a
  // line was reported twice.
  std::set<std::string> lines, gauges_skipped;
  size_t notes = 0;
  // The iterator refers to the text in flown.err, which must stay unchanged while the loop runs.
  // Group 1 is the line in the flight and group 2 the gauge's name.
  for (auto m = std::sregex_iterator(flown.err.begin(), flown.err.end(), skipped); m != std::sregex_iterator(); ++m) {
    ++notes;
    lines.insert((*m)[1]);
    gauges_skipped.insert((*m)[2]);
  }
  // This also holds when nothing matched at all, 0 against 0; the loop over the names below is
  // what rules that out.
  EXPECT_EQ(lines.size(), notes) << flown.err;
  for (const char* gauge : {"Altimetro", "turn", "VSI", "vor1", "vor2", "FlightMap", "Fuel_Selector"})
    EXPECT_TRUE(gauges_skipped.count(gauge)) << gauge << "\n" << flown.err;
}

// The same module built without its resources: values and angles need no
// pixels, a picture does, and either way it is said once.
TEST_F(GAUGEHOST_COMMAND, AModuleWithoutResourcesIsListedAndSaysSoOnce) {
  std::string module = std::string(" --module ") + BARE_MODULE_PATH;
  const std::string said = "the module carries no resources; gaugehost reads a native module's bitmaps from its "
                           ".gauge_res section";
  RUN render = run("render" + module + " -o " + (dir / "bare.png").string());
  EXPECT_EQ(render.status, 2);
  EXPECT_EQ(occurrences(render.err, said), 1u) << render.err;
  // The general message takes the place of one for each bitmap, so the wording for a single
  // missing bitmap must not appear as well.
  EXPECT_EQ(render.err.find("is missing"), std::string::npos) << render.err;
  EXPECT_TRUE(outputs().empty());

  // A listing needs no pixels, so the same module gives status 0 here where the render gave 2,
  // with the message as a warning.
  RUN list = run("list --json --gauge Tacho --set 65=75" + module);
  ASSERT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(occurrences(list.err, said), 1u) << list.err;
  nlohmann::json needle = nlohmann::json::parse(list.out)["gauges"][0]["elements"][1]["state"];
  EXPECT_EQ(needle["value"], 75.0);
  // The value 75 is three quarters of the 180 degree sweep, 135 degrees counter-clockwise from the
  // top. Directions count clockwise, so that is 360 - 135 = 225.
  EXPECT_NEAR(needle["direction"].get<double>(), 225.0, 1e-9);
  RUN panel = run("list --json" + module);
  ASSERT_EQ(panel.status, 0) << panel.err;
  EXPECT_EQ(nlohmann::json::parse(panel.out)["gauges"].size(), 2u);

  RUN lint = run(std::string("lint ") + BARE_MODULE_PATH);
  EXPECT_EQ(lint.status, 0) << lint.out;
  EXPECT_NE(lint.out.find("note: resources: the module carries none"), std::string::npos) << lint.out;
  EXPECT_NE(lint.out.find("clean: 0 faults, 1 note"), std::string::npos) << lint.out;
}

// A panel line names its library as the simulator finds it: beside the
// panel file, then in a gauge folder given, then beside gaugehost.
TEST_F(GAUGEHOST_COMMAND, APanelsLibraryIsFoundByName) {
  // The panel writes the library's name in lower case while the file copied below is in upper
  // case, so the search must match without regard to case. The gauge line is the third, which the
  // failing case expects in its message.
  const std::string panel_text = "[Window00]\nsize=100,80\ngauge00=other_gauges!Tacho, 0, 0\n";
  fs::create_directories(dir / "beside");
  fs::copy_file(OTHER_MODULE_PATH, dir / "beside" / "OTHER_GAUGES.so");
  std::ofstream(dir / "beside" / "panel.ini") << panel_text;
  fs::create_directories(dir / "folder");
  fs::copy_file(OTHER_MODULE_PATH, dir / "folder" / "OTHER_GAUGES.so");
  // This copy lies in the scratch directory itself, with no library next to it, so it can be
  // resolved only through --gauges.
  std::string alone = file("alone.ini", panel_text);
  std::string out = (dir / "found.png").string();
  // `said` is looked for in stdout and stderr together, because success reports on the one and
  // failure on the other.
  struct CASE {
    std::string arguments;
    int status;
    std::string said;
  } cases[] = {
      {"--panel " + (dir / "beside" / "panel.ini").string(), 0, "wrote"},
      {"--panel " + alone + " --gauges " + (dir / "nowhere").string() + " --gauges " + (dir / "folder").string(), 0,
       "wrote"},
      {"--panel " + alone, 2, "alone.ini:3: no library named other_gauges beside the panel, in a folder given with "
                              "--gauges or beside gaugehost"},
  };
  // The second case lists a folder that does not exist ahead of the right one: such a folder is
  // passed over and the search goes on.
  for (const CASE& c : cases) {
    RUN result = run("render " + c.arguments + " -o " + out);
    EXPECT_EQ(result.status, c.status) << c.arguments << "\n" << result.err;
    EXPECT_NE((result.out + result.err).find(c.said), std::string::npos) << c.arguments << "\n" << result.err;
    if (c.status == 0) {
      EXPECT_EQ(png_pixel(out, 60, 60), OTHER_FACE) << c.arguments;
    }
    // Without this a later case could find the picture of an earlier one. For the case that writes
    // nothing the call does no harm, as removing a file that is absent is not an error.
    fs::remove(out);
  }
}

}  // namespace

namespace {

// The pixels whose colours differ, outside the box and inside it; -1, -1
// for pictures of different sizes.
std::pair<int, int> differences_around(const fs::path& a_path, const fs::path& b_path, const BOX& box) {
  cairo_surface_t* a = png_load(a_path);
  cairo_surface_t* b = png_load(b_path);
  // The full mask compares the top byte as well, unlike differences(): both pictures come from the
  // same command, so that byte should agree too.
  std::optional<PIXEL_DIFFERENCES> found = pixels_compare(a, b, 0xFFFFFFFF, &box);
  // The counts are already copied into `found`, so the surfaces can be released before the result
  // is built.
  cairo_surface_destroy(a);
  cairo_surface_destroy(b);
  return found ? std::pair{found->outside, found->inside} : std::pair{-1, -1};
}

// TIVERON's altimeter beside another developer's tachometer, and a pop-up
// (1003, which the altimeter's dial toggles) holding that module's lamp.
// TIVERON's library is found beside gaugehost, the other in a gauge
// folder, named in two cases.
constexpr const char* MIXED_WINDOWS = "[Window00]\nsize=420,200\nposition=0,0\nbackground_color=0,0,0\n"
                                      "gauge00=TIVERON_GAUGE!Altimetro, 10, 10, 180\n";
constexpr const char* MIXED_OTHER = "gauge01=OTHER_GAUGES!Tacho, 220, 10\n";
// Starts a new section with visible=0, so the window is closed until something toggles its ident,
// 1003. Gauge lines added after this land in the pop-up and are numbered from gauge00 again.
constexpr const char* MIXED_POPUP = "[Window01]\nsize=100,60\nposition=300,120\nvisible=0\nident=1003\n"
                                    "background_color=40,40,40\n";
constexpr const char* MIXED_POPUP_OTHER = "gauge00=other_gauges!Lamp, 10, 10\n";
// The boxes are in the picture's pixels. The lamp's is the pop-up's position plus the gauge's
// place in it: 300 + 10 and 120 + 10. Changing the panel text above means changing these.
constexpr BOX TACHO_BOX{220, 10, 64, 64}, LAMP_BOX{310, 130, 32, 16};
constexpr int32_t ALTIMETER_DIAL_X = 100, ALTIMETER_DIAL_Y = 60;

// Adds a panel that mixes gauges of two libraries to the command fixture. The other developer's
// library is put in a folder of its own, so a test must pass gauges() for the mixed panel to load,
// while `alone` needs no folder.
class MIXED_PANEL : public GAUGEHOST_COMMAND {
 protected:
  void SetUp() override {
    // The base class has to go first: it creates the scratch directory that the rest of this
    // function writes into.
    GAUGEHOST_COMMAND::SetUp();
    fs::create_directories(dir / "gauges");
    fs::copy_file(OTHER_MODULE_PATH, dir / "gauges" / "OTHER_GAUGES.so");
    // The order of the pieces decides which window each gauge belongs to: the tachometer joins the
    // main window and the lamp the pop-up.
    mixed = file("mixed.ini", std::string(MIXED_WINDOWS) + MIXED_OTHER + MIXED_POPUP + MIXED_POPUP_OTHER);
    // The same panel without the other module's gauges.
    alone = file("alone.ini", std::string(MIXED_WINDOWS) + MIXED_POPUP);
  }
  // Begins with a space so that it can be added straight after a path in a command line.
  std::string gauges() const { return " --gauges " + (dir / "gauges").string(); }

  std::string mixed, alone;
};

TEST_F(MIXED_PANEL, DrawsEachModulesGaugesWithItsOwnBitmaps) {
  fs::path both = dir / "both.png", one = dir / "one.png";
  // Token 65 reaches the other module too: its needle points at 9 o'clock.
  RUN render = run("render --panel " + mixed + gauges() + " --set 65=50 -o " + both.string());
  ASSERT_EQ(render.status, 0) << render.err;
  ASSERT_EQ(run("render --panel " + alone + " --set 65=50 -o " + one.string()).status, 0);
  EXPECT_EQ(png_pixel(both.string(), TACHO_BOX.x + 60, TACHO_BOX.y + 60), OTHER_FACE);
  // The value 50 is half of the counter-clockwise half turn, so the needle points left: 11 pixels
  // from the pivot on that side shows its colour and 11 above shows the face.
  EXPECT_EQ(png_pixel(both.string(), TACHO_BOX.x + 32 - 11, TACHO_BOX.y + 32), OTHER_NEEDLE);
  EXPECT_EQ(png_pixel(both.string(), TACHO_BOX.x + 32, TACHO_BOX.y + 32 - 11), OTHER_FACE) << "not at 12 o'clock";
  // TIVERON's altimeter is as it is drawn alone, and the pop-up stays hidden.
  auto [outside, inside] = differences_around(both, one, TACHO_BOX);
  // Loading a second module must not touch a pixel outside the tachometer's box, the hidden
  // pop-up's area included.
  EXPECT_EQ(outside, 0);
  // More than half of the box's 4096 pixels must differ, which shows that the tachometer is really
  // drawn there and that the comparison sees it.
  EXPECT_GT(inside, 64 * 64 / 2);
  // The background is black, so a pixel other than 0 here is the altimeter's own. Two pictures
  // that both lacked it would pass the comparison above.
  EXPECT_NE(png_pixel(both.string(), 100, 100), 0u) << "the altimeter is drawn";
}

// A press on TIVERON's dial opens the pop-up for every module, so the
// other module's lamp on it runs and is drawn; a press on its knob moves
// a token that comes back to the panel.
TEST_F(MIXED_PANEL, APressOnOneModulesDialOpensAPopUpOfTheOthers) {
  fs::path after = dir / "after.png";
  RUN dial = run("click " + std::to_string(ALTIMETER_DIAL_X) + " " + std::to_string(ALTIMETER_DIAL_Y) +
                 " --panel " + mixed + gauges() + " -o " + after.string());
  ASSERT_EQ(dial.status, 0) << dial.err;
  EXPECT_NE(dial.out.find("gauge: \"Altimetro\""), std::string::npos) << dial.out;
  EXPECT_NE(dial.out.find("panel_window_toggle(1003) = 1"), std::string::npos) << dial.out;
  EXPECT_NE(dial.out.find("window 1 (1003): shown"), std::string::npos) << dial.out;
  // The middle of the lamp, in an area that the pop-up covers only after the toggle, so the
  // picture is the one from after the press.
  EXPECT_EQ(png_pixel(after.string(), LAMP_BOX.x + 16, LAMP_BOX.y + 8), OTHER_LAMP);
  EXPECT_EQ(png_pixel(after.string(), TACHO_BOX.x + 60, TACHO_BOX.y + 60), OTHER_FACE);

  // Held, the knob repeats through the module that owns it.
  RUN knob = run("click 22 168 --hold 500 --panel " + mixed + gauges());
  ASSERT_EQ(knob.status, 0) << knob.err;
  EXPECT_NE(knob.out.find("area: child, entry 3"), std::string::npos) << knob.out;
  EXPECT_NE(knob.out.find("value 0 (6 times)"), std::string::npos) << knob.out;
  EXPECT_NE(knob.out.find("altimeter setting 29.92 \u2192 29.86 inHg"), std::string::npos) << knob.out;

  // The press is 5 pixels in from the corner of the tachometer, and the report gives 5.0, 5.0:
  // positions are told relative to the gauge that was hit, not to the panel.
  RUN tacho = run("click " + std::to_string(TACHO_BOX.x + 5) + " " + std::to_string(TACHO_BOX.y + 5) + " --panel " +
                  mixed + gauges());
  ASSERT_EQ(tacho.status, 0) << tacho.err;
  EXPECT_NE(tacho.out.find("gauge: \"Tacho\", at 5.0, 5.0 on its background"), std::string::npos) << tacho.out;
}

// Where two modules' gauges overlap, the one drawn later is on top for a
// press as for the picture, whichever module it comes from.
TEST_F(MIXED_PANEL, APressFindsTheTopmostGaugeOfEitherModule) {
  // These lines begin at the equals sign because each case puts its own gauge number in front; the
  // number sets the drawing order.
  const std::string altimeter = "=TIVERON_GAUGE!Altimetro, 10, 10, 180\n", tacho = "=OTHER_GAUGES!Tacho, 60, 30\n";
  const std::string window = "[Window00]\nsize=420,200\nposition=0,0\n";
  // The press at (80, 50) falls within both gauges. `toggles` tells whether the altimeter's dial
  // got it, so the test sees the effect and not just the gauge's name in the report.
  struct CASE {
    std::string lines;
    std::string gauge;
    bool toggles;
  } cases[] = {{"gauge00" + altimeter + "gauge01" + tacho, "Tacho", false},
               {"gauge00" + tacho + "gauge01" + altimeter, "Altimetro", true}};
  for (const CASE& c : cases) {
    // The same file is written again for each case, so the two panels differ only in the order of
    // their gauges.
    std::string panel = file("overlap.ini", window + c.lines);
    RUN click = run("click 80 50 --panel " + panel + gauges());
    ASSERT_EQ(click.status, 0) << click.err;
    EXPECT_NE(click.out.find("gauge: \"" + c.gauge + "\""), std::string::npos) << c.lines << click.out;
    // A press must reach one gauge alone: with the tachometer on top, the dial beneath it may not
    // open the pop-up as well.
    EXPECT_EQ(click.out.find("panel_window_toggle(1003)") != std::string::npos, c.toggles) << c.lines << click.out;
  }
}

TEST_F(MIXED_PANEL, ListNamesBothModulesEachLoadedOnce) {
  RUN json = run("list --json --panel " + mixed + gauges());
  ASSERT_EQ(json.status, 0) << json.err;
  nlohmann::json state = nlohmann::json::parse(json.out);
  // The panel names the other library twice, as OTHER_GAUGES and other_gauges. One entry for it
  // shows that the two spellings lead to a single load; the name kept is the first one given.
  ASSERT_EQ(state["modules"].size(), 2u) << state["modules"];
  EXPECT_EQ(state["modules"][0]["name"], "TIVERON_GAUGE");
  EXPECT_EQ(fs::path(state["modules"][0]["path"].get<std::string>()).filename(), "TIVERON_GAUGEx64.so");
  EXPECT_EQ(state["modules"][1]["name"], "OTHER_GAUGES");
  EXPECT_EQ(state["modules"][1]["path"], (dir / "gauges" / "OTHER_GAUGES.so").string());
  for (const auto& module : state["modules"]) EXPECT_EQ(module["build"], "linux64");
  // In panel order, the main window's gauges first and then the pop-up's, so the index here is the
  // index in the listing.
  const std::pair<const char*, const char*> gauges_of[] = {
      {"Altimetro", "TIVERON_GAUGE"}, {"Tacho", "OTHER_GAUGES"}, {"Lamp", "OTHER_GAUGES"}};
  ASSERT_EQ(state["gauges"].size(), 3u);
  for (size_t g = 0; g < 3; ++g) {
    EXPECT_EQ(state["gauges"][g]["name"], gauges_of[g].first);
    EXPECT_EQ(state["gauges"][g]["module"], gauges_of[g].second);
  }
  // A window refers to its gauges by their index in the full list: the pop-up holds number 2, the
  // lamp.
  EXPECT_EQ(state["windows"][1]["gauges"], nlohmann::json::array({2}));

  RUN text = run("list --panel " + mixed + gauges());
  ASSERT_EQ(text.status, 0) << text.err;
  // The text form puts a heading with the library and the panel in front of each module's own
  // listing, and the checks below place gauges after the heading they belong to.
  size_t tiveron = text.out.find("library TIVERON_GAUGE of " + mixed + ":\n");
  size_t other = text.out.find("library OTHER_GAUGES of " + mixed + ":\n" +
                               (dir / "gauges" / "OTHER_GAUGES.so").string() + ": linux64 build");
  ASSERT_NE(tiveron, std::string::npos) << text.out;
  ASSERT_NE(other, std::string::npos) << text.out;
  EXPECT_LT(tiveron, text.out.find("gauge 11 \"vor2\""));
  EXPECT_GT(text.out.find("gauge 0 \"Tacho\""), other);
}

// --module takes the place of the library it matches by name; a library
// found nowhere is named with the first line that gives it.
TEST_F(MIXED_PANEL, ModuleGivenAndLibraryMissing) {
  fs::create_directories(dir / "mine");
  fs::copy_file(OTHER_MODULE_PATH, dir / "mine" / "other_gauges.so");
  // The folder with OTHER_GAUGES.so is given as well, so both files could serve the panel. The
  // path in the listing tells which was used, and the lower-case name of the file must not stop
  // the match.
  RUN given = run("list --json --panel " + mixed + gauges() + " --module " + (dir / "mine" / "other_gauges.so").string());
  ASSERT_EQ(given.status, 0) << given.err;
  nlohmann::json state = nlohmann::json::parse(given.out);
  ASSERT_EQ(state["modules"].size(), 2u);
  EXPECT_EQ(state["modules"][1]["path"], (dir / "mine" / "other_gauges.so").string());

  std::string missing = file("missing.ini", std::string(MIXED_WINDOWS) + MIXED_OTHER + "gauge02=NOPE_GAUGES!Dial, 0, 0\n");
  RUN refused = run("render --panel " + missing + gauges() + " -o " + (dir / "no.png").string());
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("missing.ini:7: no library named NOPE_GAUGES beside the panel"), std::string::npos)
      << refused.err;
  EXPECT_FALSE(fs::exists(dir / "no.png"));
}

// A short flight: the dial pressed at 1 s opens the pop-up with the lamp.
TEST_F(MIXED_PANEL, FliesAsOnePanel) {
  // The click names its gauge, so its point is given in the gauge's own coordinates and not as a
  // place on the screen.
  std::string scenario = file("short.json", std::string(R"({"duration": 3,
    "keyframes": [)") + FLIGHT_START + R"(,
                  {"t": 3, "altitude": 3300}],
    "clicks": [{"t": 1, "gauge": "Altimetro", "at": [150, 100]}]})");
  fs::path out = dir / "flight";
  RUN flown = run("run --frames --fps 2 --panel " + mixed + gauges() + " --scenario " + scenario + " --out " +
                  out.string());
  ASSERT_EQ(flown.status, 0) << flown.err;
  // At two frames a second, frame 1 is at 0.5 s, before the click at 1 s, and frame 4 is at 2 s,
  // after it. The lamp's colour must therefore be absent in the first and present in the second.
  EXPECT_NE(png_pixel((out / "frames" / "frame-00001.png").string(), LAMP_BOX.x + 16, LAMP_BOX.y + 8), OTHER_LAMP);
  EXPECT_EQ(png_pixel((out / "frames" / "frame-00004.png").string(), LAMP_BOX.x + 16, LAMP_BOX.y + 8), OTHER_LAMP);
  EXPECT_EQ(png_pixel((out / "frames" / "frame-00004.png").string(), TACHO_BOX.x + 60, TACHO_BOX.y + 60), OTHER_FACE);
  nlohmann::json data = nlohmann::json::parse(file_read(out / "flight.json"));
  ASSERT_EQ(data["modules"].size(), 2u);
  EXPECT_EQ(data["modules"][1]["path"], (dir / "gauges" / "OTHER_GAUGES.so").string());
  std::string html = file_read(out / "index.html");
  // The page tells its reader which modules flew, with the build and the file's path, so a saved
  // flight can be traced to the libraries it came from.
  EXPECT_NE(html.find("Modules: TIVERON_GAUGE (linux64)"), std::string::npos);
  EXPECT_NE(html.find("OTHER_GAUGES (linux64) <code>" + (dir / "gauges" / "OTHER_GAUGES.so").string()),
            std::string::npos);
}

}  // namespace
