// The gaugehost command as a user runs it: bad input gives one clear
// message and exit status 2 and leaves no file behind; good input writes
// its picture.
#include <gtest/gtest.h>

#include <cairo.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

struct RUN {
  int status = -1;
  std::string out, err;
};

class GAUGEHOST_COMMAND : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("gaugehost-test-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string file(const std::string& name, const std::string& text) const {
    std::ofstream(dir / name) << text;
    return (dir / name).string();
  }
  static std::string read(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  RUN run(const std::string& arguments) const {
    std::string command = std::string(GAUGEHOST_PATH) + " " + arguments + " >" + (dir / "stdout").string() +
                          " 2>" + (dir / "stderr").string();
    int raw = std::system(command.c_str());
    RUN result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = read(dir / "stdout");
    result.err = read(dir / "stderr");
    fs::remove(dir / "stdout");
    fs::remove(dir / "stderr");
    return result;
  }
  // Everything left in the directory but the fixtures written by the test.
  std::vector<std::string> outputs() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().extension() != ".ini" && entry.path().extension() != ".so")
        names.push_back(entry.path().filename().string());
    return names;
  }

  fs::path dir;
};

struct BAD_CASE {
  std::string arguments;
  std::string message;
};

TEST_F(GAUGEHOST_COMMAND, BadInputIsOneMessageAndStatus2) {
  std::string out = (dir / "out.png").string();
  std::string text_file = file("text.so", "not a library\n");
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
      {"render " + tiny + " --gauge Fine --set abc=1 -o " + out, "the token \"abc\" is not a token number"},
      {"render " + tiny + " --gauge Fine --set 74=ten -o " + out, "the value \"ten\" is not a number"},
      {"render " + tiny + " --gauge Fine --set 74 -o " + out, "write it as TOKEN=VALUE"},
      {"render " + tiny + " --gauge Fine --fail x -o " + out, "--fail x: not a failure key number"},
      {"render " + tiny + " --gauge Fine --scale 0 -o " + out, "--scale must be above 0"},
      {"render " + tiny + " --gauge Fine --night 2 -o " + out, "--night must be from 0"},
      {"render " + tiny + " --gauge Missing -o " + out, "bitmap 77 is missing"},
      {"render " + tiny + " --gauge Malformed -o " + out, "bitmap 78: the bitmap header lies beyond the end"},
      {"render " + tiny + " --gauge Fine -o " + (dir / "no-such-dir" / "out.png").string(), "cannot write the picture"},
      {"click " + tiny + " --gauge Fine 1 1 --hold -5", "--hold must be from 0"},
  };
  for (const BAD_CASE& c : cases) {
    RUN result = run(c.arguments);
    EXPECT_EQ(result.status, 2) << c.arguments << "\n" << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.arguments << "\nsaid: " << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ(result.err.rfind("gaugehost: ", 0), 0u) << result.err;
    EXPECT_TRUE(result.out.empty()) << result.out;
    EXPECT_TRUE(outputs().empty()) << c.arguments << " left " << outputs().front();
  }
}

TEST_F(GAUGEHOST_COMMAND, UsageMistakesAreStatus2) {
  for (const char* arguments : {"", "click 10", "render --frobnicate", "paint"}) {
    RUN result = run(arguments);
    EXPECT_EQ(result.status, 2) << arguments;
    EXPECT_FALSE(result.err.empty()) << arguments;
  }
  EXPECT_EQ(run("--help").status, 0);
}

TEST_F(GAUGEHOST_COMMAND, RendersAGaugeFromTheModulesOwnBitmap) {
  std::string out = (dir / "fine.png").string();
  RUN result = run(std::string("render --module ") + TINY_MODULE_PATH + " --gauge Fine --scale 2 -o " + out);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("fine.png (8 x 8 pixels)"), std::string::npos) << result.out;
  cairo_surface_t* picture = cairo_image_surface_create_from_png(out.c_str());
  ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS);
  auto* pixels = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(picture));
  int stride = cairo_image_surface_get_stride(picture) / 4;
  EXPECT_EQ(pixels[1 * stride + 3] & 0xFFFFFF, 0xFF0000u) << "red above";
  EXPECT_EQ(pixels[6 * stride + 3] & 0xFFFFFF, 0x0000FFu) << "blue below";
  cairo_surface_destroy(picture);
  EXPECT_EQ(outputs(), std::vector<std::string>{"fine.png"}) << "no temporary file is left";
}

TEST_F(GAUGEHOST_COMMAND, ListWalksTheBuiltModule) {
  RUN result = run("list");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("12 gauges"), std::string::npos);
  size_t last = result.out.rfind("\ngauge ");
  EXPECT_NE(result.out.find("gauge 11 \"vor2\"", last), std::string::npos) << "vor2 last";
  EXPECT_NE(result.out.find("tooltip with 4 arguments: \"Ground Speed: %1!d! knots, Track: %2!d!\u00B0"),
            std::string::npos);
}

}  // namespace
