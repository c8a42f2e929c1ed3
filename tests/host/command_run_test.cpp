// `run`: bad scenarios refused before anything is written, a directory
// gaugehost did not write left alone, and the default flight flown into a
// page, its recording and flight.json.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <utility>

#include "support/command_fixture.h"

namespace {

// A complete, valid first keyframe, put at the front of four of the scenarios below so that each
// fails only at its intended mistake. It holds no newline and no trailing comma: the text joined
// to it supplies both, and the line numbers expected in the messages depend on that.
const char GOOD_START[] =
    "{\"t\": 0, \"position\": {\"lat\": 47.5, \"lon\": -122.3}, \"heading\": 0, \"altitude\": 3000, \"speed\": 100}";


// All cases share one output path, so a directory left behind by one would show up in the
// outputs() check of that case and those after it.
TEST_F(GAUGEHOST_COMMAND, RunBadInputIsOneMessageAndNothingWritten) {
  std::string out = (dir / "out").string();
  std::string malformed = file("malformed.json", "{\n  \"keyframes\": [\n    {\"t\": 0,, }\n  ]\n}\n");
  std::string unknown = file("unknown.json", std::string("{\"keyframes\": [\n  ") + GOOD_START +
                                                 ",\n  {\"t\": 5, \"bnak\": 10}\n]}\n");
  std::string disordered = file("disordered.json", std::string("{\"keyframes\": [\n  ") + GOOD_START +
                                                       ",\n  {\"t\": 9, \"bank\": 10},\n  {\"t\": 5, \"bank\": 0}\n]}\n");
  // A click without a gauge is taken as a screen point; x = 5000 is far beyond the 1000-pixel
  // panel.
  std::string outside = file("outside.json", std::string("{\"keyframes\": [") + GOOD_START +
                                                 "],\n \"clicks\": [\n  {\"t\": 1, \"at\": [5000, 10]}]}\n");
  std::string no_gauge = file("no_gauge.json", std::string("{\"keyframes\": [") + GOOD_START +
                                                   "],\n \"clicks\": [{\"t\": 1, \"gauge\": \"Nope\", \"at\": [1, 1]}]}\n");
  std::string a_file = file("a_file.json", "{}");
  // Each message is matched as a substring, so the temporary directory in front of a file name
  // doesn't matter.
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
    // Exactly one newline means one message on one line, with no usage text or second error after
    // it.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_TRUE(result.out.empty()) << result.out;
    // The streamed text is evaluated only when the expectation fails, so front() is not reached on
    // an empty list.
    EXPECT_TRUE(outputs().empty()) << c.arguments << " left " << outputs().front();
  }
}

TEST_F(GAUGEHOST_COMMAND, RunLeavesSomeoneElsesDirectoryAlone) {
  fs::create_directories(dir / "mine");
  std::ofstream(dir / "mine" / "notes.txt") << "mine\n";
  RUN result = run("run --fps 1 --out " + (dir / "mine").string());
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("holds files that no gaugehost run wrote"), std::string::npos) << result.err;
  EXPECT_EQ(file_read(dir / "mine" / "notes.txt"), "mine\n");
  // With the unchanged text above, a count of one shows that nothing was added beside the file
  // already there.
  EXPECT_EQ(files_in(dir / "mine"), 1u);
}

// The main job: the default flight, frames, contact sheets and a page that
// plays them from relative paths, its data the same as flight.json.
TEST_F(GAUGEHOST_COMMAND, RunFliesTheDefaultFlightIntoAPage) {
  fs::path out = dir / "out";
  RUN result = run("run --fps 1 --frames --out " + out.string());
  ASSERT_EQ(result.status, 0) << result.err;
  // The closing hint goes to standard output and the progress to standard error, so they are
  // looked for in different streams.
  EXPECT_NE(result.out.find("open " + out.string() + "/index.html"), std::string::npos) << result.out;
  EXPECT_NE(result.err.find("flying: 100% 121/121"), std::string::npos) << result.err;
  EXPECT_EQ(files_in(out / "frames"), 121u) << "0 to 120 s at one a second";
  EXPECT_EQ(files_in(out / "contact"), 12u) << "one sheet per gauge";
  int width = 0, height = 0;
  // Called only for the picture's size; the pixel it returns is ignored.
  png_pixel((out / "frames" / "frame-00060.png").string(), 0, 0, &width, &height);
  EXPECT_EQ(width, 1000);
  EXPECT_EQ(height, 440);

  std::string html = file_read(out / "index.html");
  nlohmann::json data = nlohmann::json::parse(file_read(out / "flight.json"));
  // Found by hand: the page's data is too long for std::regex's recursion.
  const std::string open = "<script id=\"flight\" type=\"application/json\">";
  // The closing tag is searched for from the opening one, past any earlier script. If the opening
  // tag is absent, begin is npos, the second search gives npos too, and the assertion stops the
  // test before substr.
  size_t begin = html.find(open), end = html.find("</script>", begin);
  ASSERT_TRUE(begin != std::string::npos && end != std::string::npos);
  begin += open.size();
  nlohmann::json page_data = data;
  page_data.erase("states");
  // Both sides are compared as parsed JSON, so spacing and the order of fields are free to differ.
  EXPECT_EQ(nlohmann::json::parse(html.substr(begin, end - begin)), page_data)
      << "the page carries its own data; only the per-frame states stay in flight.json";
  for (const char* part : {"<input id=\"slider\" type=\"range\"", "<button id=\"play\"", "<ol id=\"timeline\">",
                           "<canvas id=\"frame\"", "<script src=\"replay.js\">"})
    EXPECT_NE(html.find(part), std::string::npos) << part;
  // A page opened from disk must not reach for a server: these catch absolute addresses and a src
  // that starts at the root, anywhere in the page, its data included.
  for (const char* network : {"http:", "https:", "//cdn", "src=\"/"}) EXPECT_EQ(html.find(network), std::string::npos) << network;
  // The build that drew it, as --version names it (no Wine asked).
  RUN version = command_run(GAUGEHOST_PATH, "--version", dir, "PATH=" + dir.string());
  std::string own = version.out.substr(0, version.out.find('\n'));
  ASSERT_TRUE(own.starts_with("gaugehost ")) << version.out;
  EXPECT_EQ("gaugehost " + data["gaugehost"].get<std::string>(), own);
  // The two escaped bytes are a middle dot in UTF-8.
  EXPECT_NE(html.find(" \xC2\xB7 " + own + "</p>"), std::string::npos) << "the modules' line names the build";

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
    if (changes[i].is_null()) continue;
    // At one frame a second, ten seconds are ten frames, so the keys fall on frames 0, 10, 20 and
    // so on to 120.
    EXPECT_EQ(changes[i]["key"], i % 10 == 0) << i;
    // Regions are a flat list of six numbers each: x, y, width and height on the panel, then the x
    // and y to copy from in the picture.
    EXPECT_EQ(changes[i]["regions"].size() % 6, 0u) << i;
    EXPECT_TRUE(fs::exists(out / changes[i]["picture"].get<std::string>())) << i;
  }
  EXPECT_TRUE(fs::exists(out / "replay.js"));
  // Gathered over all presses, since no single press has to show all three.
  bool map_request = false, tooltip = false, toggle = false;
  for (const auto& press : data["presses"]) {
    for (const auto& call : press["host_calls"])
      map_request |= call == "initialize_var_by_name(\"FS2002 GPS DATA REQUEST\")";
    tooltip |= press["tooltip"].is_string() && press["tooltip"].get<std::string>().rfind("Ground Speed: ", 0) == 0;
    for (const auto& window : press["windows"]) toggle |= window == "1003 shown";
  }
  EXPECT_TRUE(map_request && tooltip && toggle) << "each click's tooltip, host calls and windows";

  // Every frame's tokens and element states, for tools: at 110 s the panel
  // power is failed, so the second VOR shows OFF and the OAT is dark.
  ASSERT_EQ(data["states"].size(), 121u);
  EXPECT_EQ(data["states"][0]["tokens"]["76"], 29.92) << "the altimeter setting at the start";
  // At one frame a second the index equals the time in seconds; the check of "t" guards that.
  const nlohmann::json& at_110 = data["states"][110];
  EXPECT_EQ(at_110["t"], 110);
  EXPECT_EQ(at_110["failures"], nlohmann::json::array({20}));
  // Without these flags the loop would pass even if neither gauge were in the list.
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
      // Compared whole, so a hidden element must carry no other field.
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
  // 120 s at two frames a second, plus the frame at 0, make 241.
  EXPECT_EQ(files_in(out / "frames"), 241u);
  // And a run without --frames leaves none of the first run's frames.
  result = run("run --fps 2 --out " + out.string());
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_FALSE(fs::exists(out / "frames"));
  EXPECT_EQ(std::vector<std::string>{"out"}, outputs()) << "no staging directory left beside it";
}

// Each press of the flight is described as `click` describes the same
// press: the held knob's events counted, and its whole change in the
// pilot's units, none of the climb the aircraft flew while it was held.
TEST_F(GAUGEHOST_COMMAND, RunDescribesEachPressAsClickDoes) {
  fs::path out = dir / "out";
  ASSERT_EQ(run("run --fps 1 --out " + out.string()).status, 0);
  nlohmann::json data = nlohmann::json::parse(file_read(out / "flight.json"));
  // The assertions below pin down which press this is, because the hold of 1900 ms is repeated by
  // hand in the `click` command.
  const nlohmann::json& knob = data["presses"][0];
  ASSERT_EQ(knob["gauge"], "Altimetro");
  ASSERT_EQ(knob["hold_ms"], 1900);
  // Twenty events, counted at the end of this test, move the setting by 0.20, which is 0.01 inHg
  // each.
  EXPECT_EQ(knob["changes"], nlohmann::json::array({"altimeter setting 29.92 \u2192 30.12 inHg"}));
  EXPECT_EQ(knob["help_id_hex"], "0xAB08");
  EXPECT_EQ(knob["help_id"], 0xAB08);

  // The point comes from the recorded press, so both commands press the same spot.
  RUN click = run("click " + std::to_string(knob["x"].get<int>()) + " " + std::to_string(knob["y"].get<int>()) +
                  " --hold 1900");
  ASSERT_EQ(click.status, 0) << click.err;
  // Only the first entry names std::pair; it fixes the list's type for the braced entries after
  // it. The newline ending each search keeps a longer value from matching.
  for (const auto& [field, line] : {std::pair{"area", "area: "}, {"cursor", "cursor: "}, {"help_id_hex", "help id: "}})
    EXPECT_NE(click.out.find(line + knob[field].get<std::string>() + "\n"), std::string::npos)
        << field << "\n" << click.out;
  // Each recorded entry must be a whole indented line of what `click` prints; their order is not
  // checked.
  for (const char* field : {"events", "changes", "host_calls"})
    for (const auto& entry : knob[field])
      EXPECT_NE(click.out.find("\n  " + entry.get<std::string>() + "\n"), std::string::npos)
          << field << ": " << entry << "\n" << click.out;
  EXPECT_NE(click.out.find("  altimeter setting up (0x1015B), value 0 (20 times)\n"), std::string::npos) << click.out;
}

}  // namespace
