// The live view's server and messages without a module: what it accepts,
// what it refuses, and that a page that reads slowly is sent the latest
// picture rather than every one.
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdio>
#include <set>
#include <variant>
#include <thread>

#include "host/live/live_channel.h"
#include "host/live/live_messages.h"
#include "host/live/live_server.h"
#include "host/sim/scenario.h"

namespace {

TEST(LiveMessages, AcceptsEachKindWithItsFields) {
  LIVE_INPUT press = live_message_parse(R"({"type":"press","x":12,"y":340,"id":7})");
  ASSERT_TRUE(std::holds_alternative<LIVE_PRESS>(press.message));
  EXPECT_EQ(std::get<LIVE_PRESS>(press.message).x, 12);
  EXPECT_EQ(std::get<LIVE_PRESS>(press.message).y, 340);
  EXPECT_EQ(press.id, 7u);
  LIVE_INPUT controls = live_message_parse(R"({"type":"controls","roll":1,"pitch":-0.5,"rudder":0,"throttle":0})");
  EXPECT_EQ(std::get<LIVE_KEYS>(controls.message).controls.roll, 1);
  EXPECT_EQ(std::get<LIVE_KEYS>(controls.message).controls.pitch, -0.5);
  LIVE_INPUT station = live_message_parse(R"({"type":"setting","name":"nav1_station","value":"SEA"})");
  EXPECT_EQ(std::get<LIVE_SETTING>(station.message).setting, SCENARIO_SETTING_KIND::NAV1_STATION);
  EXPECT_EQ(std::get<LIVE_SETTING>(station.message).station, "SEA");
  auto message = [](const char* text) { return live_message_parse(text).message; };
  EXPECT_FALSE(std::get<LIVE_SETTING>(message(R"({"type":"setting","name":"nav2_station","value":null})")).station);
  EXPECT_EQ(std::get<LIVE_SETTING>(message(R"({"type":"setting","name":"fuel_selector","value":2})")).value, 2);
  EXPECT_FALSE(std::get<LIVE_OVERRIDE>(message(R"({"type":"override","token":74,"value":null})")).value);
  EXPECT_EQ(std::get<LIVE_OVERRIDE>(message(R"({"type":"override","token":74,"value":5000})")).value, 5000);
  LIVE_FAILURE failure = std::get<LIVE_FAILURE>(message(R"({"type":"failure","key":3,"on":true})"));
  EXPECT_EQ(failure.key, 3u);
  EXPECT_TRUE(failure.failed);
  EXPECT_TRUE(std::get<LIVE_PAUSE>(message(R"({"type":"pause","on":true})")).paused);
  EXPECT_EQ(std::get<LIVE_SCALE>(message(R"({"type":"scale","value":8})")).scale, 8) << "up to HOST_SCALE_MAX";
}

// Each kind written as the page sends it reads back as the same message.
TEST(LiveMessages, EveryKindReadsBackAsWritten) {
  const LIVE_MESSAGE messages[] = {
      LIVE_HOVER{.x = 3, .y = 8191},
      LIVE_PRESS{.x = 0, .y = 17},
      LIVE_HOLD{},
      LIVE_RELEASE{},
      LIVE_KEYS{.controls = {.roll = -1, .pitch = 0.5, .rudder = 0, .throttle = 1}},
      LIVE_TAKE_OVER{},
      LIVE_PAUSE{.paused = true},
      LIVE_RATE{.rate = 0.25},
      LIVE_SETTING{.setting = SCENARIO_SETTING_KIND::ALTIMETER_SETTING, .value = 30.12},
      LIVE_SETTING{.setting = SCENARIO_SETTING_KIND::NAV2_STATION, .station = "PAE"},
      LIVE_SETTING{.setting = SCENARIO_SETTING_KIND::TEMPERATURE_UNITS, .value = 1},
      LIVE_OVERRIDE{.token = 76, .value = 29.5},
      LIVE_OVERRIDE{.token = 74, .value = std::nullopt},
      LIVE_OVERRIDE{.token = 307, .value = 2},
      LIVE_FAILURE{.key = 20, .failed = true},
      LIVE_NIGHT{.night = 0.4},
      LIVE_HOTSPOTS{.shown = true},
      LIVE_INSPECT{.gauge = 11},
      LIVE_SCALE{.scale = 1.5},
  };
  const nlohmann::json schema = live_schema_json()["messages"];
  std::set<size_t> kinds;
  for (const LIVE_MESSAGE& message : messages) {
    nlohmann::json written = live_message_json(message);
    std::string type = std::visit([](const auto& kind) { return std::string(kind.TYPE); }, message);
    // The schema describes the fields the page sends, no more and no fewer.
    std::set<std::string> described, sent;
    for (const auto& field : schema.at(type).items()) described.insert(field.key());
    for (const auto& field : written.items()) sent.insert(field.key());
    EXPECT_EQ(described, sent) << type;
    written["type"] = type;
    LIVE_INPUT read = live_message_parse(written.dump());
    EXPECT_EQ(read.message.index(), message.index()) << written;
    nlohmann::json again = live_message_json(read.message);
    again["type"] = written["type"];
    EXPECT_EQ(again, written);
    kinds.insert(message.index());
  }
  EXPECT_EQ(kinds.size(), std::variant_size_v<LIVE_MESSAGE>) << "every kind";
}

TEST(LiveMessages, RefusesWhatIsMalformedSayingWhy) {
  struct CASE {
    const char* message;
    const char* said;
  } cases[] = {
      {"", "not JSON"},
      {"{\"type\":\"press\",\"x\":1", "not JSON"},
      {"[1,2]", "JSON object"},
      {"{\"x\":1}", "needs a \"type\""},
      {"{\"type\":7}", "needs a \"type\""},
      {"{\"type\":\"format\"}", "no message type \"format\""},
      {"{\"type\":\"press\",\"x\":1}", "needs \"y\""},
      {"{\"type\":\"press\",\"x\":-1,\"y\":0}", "\"x\" must be from 0 to 8191"},
      {"{\"type\":\"press\",\"x\":1.5,\"y\":0}", "whole number"},
      {"{\"type\":\"press\",\"x\":99999999999999999999,\"y\":0}", "\"x\" must be"},
      {"{\"type\":\"press\",\"x\":1,\"y\":2,\"z\":3}", "no field \"z\""},
      {"{\"type\":\"rate\",\"value\":9}", "from 0.25 to 8"},
      {"{\"type\":\"rate\",\"value\":\"fast\"}", "must be a number"},
      {"{\"type\":\"night\",\"value\":1e999}", "not JSON"},
      {"{\"type\":\"controls\",\"roll\":2,\"pitch\":0,\"rudder\":0,\"throttle\":0}", "\"roll\" must be from -1 to 1"},
      {"{\"type\":\"pause\",\"on\":1}", "true or false"},
      {"{\"type\":\"setting\",\"name\":\"autopilot\",\"value\":1}", "names no setting"},
      {"{\"type\":\"setting\",\"name\":\"fuel_selector\",\"value\":4}", "from 0 to 3"},
      {"{\"type\":\"setting\",\"name\":\"nav1_station\",\"value\":5}", "station's ident"},
      {"{\"type\":\"override\",\"token\":0,\"value\":1}", "\"token\" must be from 1"},
      {"{\"type\":\"inspect\",\"gauge\":-2}", "\"gauge\" must be"},
      {"{\"type\":\"hold\",\"id\":-1}", "\"id\" must be"},
      // The program's own limits: the screen's side, the knob's stops, the
      // scale, the tanks, a station's ident, and a held token's setting.
      {"{\"type\":\"hover\",\"x\":0,\"y\":8192}", "\"y\" must be from 0 to 8191"},
      {"{\"type\":\"setting\",\"name\":\"altimeter_setting\",\"value\":27.5}", "from 28.1 to 31.5"},
      {"{\"type\":\"setting\",\"name\":\"altimeter_setting\",\"value\":31.51}", "from 28.1 to 31.5"},
      {"{\"type\":\"setting\",\"name\":\"fuel_quantity\",\"value\":75.5}", "from 0 to 75"},
      {"{\"type\":\"setting\",\"name\":\"nav2_station\",\"value\":\"ABCDEFGHI\"}", "station's ident"},
      {"{\"type\":\"scale\",\"value\":0}", "above 0 and at most 8"},
      {"{\"type\":\"scale\",\"value\":8.5}", "above 0 and at most 8"},
      {"{\"type\":\"override\",\"token\":76,\"value\":27}", "\"value\" must be from 28.1 to 31.5"},
      {"{\"type\":\"override\",\"token\":307,\"value\":4}", "from 0 to 3"},
      {"{\"type\":\"override\",\"token\":307,\"value\":1.5}", "whole number for token 307"},
      {"{\"type\":\"override\",\"token\":74,\"value\":2e9}", "from -1e+09 to 1e+09"},
  };
  for (const CASE& c : cases) {
    try {
      live_message_parse(c.message);
      ADD_FAILURE() << c.message << " was accepted";
    } catch (const LIVE_MESSAGE_ERROR& e) {
      EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos) << c.message << ": " << e.what();
    }
  }
  EXPECT_THROW(live_message_parse(std::string(LIVE_MESSAGE_MAX_BYTES + 1, ' ')), LIVE_MESSAGE_ERROR);
}

// What the page may set is what the rest of the program takes: each
// setting's ends, as the schema gives them to the page, are accepted by a
// scenario's keyframe and the message alike and a step beyond them by
// neither, and the altimeter knob stops at the same ends.
TEST(LiveMessages, TheSettingsRangesAreThoseOfTheScenarioAndTheKnob) {
  struct CASE {
    const char* setting;
    const char* keyframe;  // the same setting in a scenario: "%g" is its value
  } cases[] = {
      {"altimeter_setting", R"({"t": 1, "altimeter_setting": %g})"},
      {"fuel_quantity", R"({"t": 1, "fuel": %g})"},
      {"fuel_selector", R"({"t": 1, "fuel_selector": %g})"},
  };
  const nlohmann::json schema = live_schema_json();
  for (const CASE& c : cases) {
    nlohmann::json row;
    for (const auto& setting : schema["settings"])
      if (setting["name"] == c.setting) row = setting;
    ASSERT_TRUE(row.is_object()) << c.setting;
    double low = row["min"], high = row["max"], beyond = row.value("step", 1.0);
    for (double value : {low - beyond, low, high, high + beyond}) {
      bool inside = value >= low && value <= high;
      nlohmann::json message = {{"type", "setting"}, {"name", c.setting}, {"value", value}};
      if (row["control"] == "choice") message["value"] = static_cast<int64_t>(value);
      bool taken = true;
      try {
        live_message_parse(message.dump());
      } catch (const LIVE_MESSAGE_ERROR&) {
        taken = false;
      }
      EXPECT_EQ(taken, inside) << c.setting << " " << value << " by the page";
      char keyframe[128];
      std::snprintf(keyframe, sizeof keyframe, c.keyframe, value);
      std::string scenario = R"({"duration": 5, "keyframes": [{"t": 0, "position": {"lat": 47.5, "lon": -122.3},
          "heading": 0, "altitude": 3000, "speed": 100}, )" + std::string(keyframe) + "]}";
      taken = true;
      try {
        scenario_parse(scenario, "ranges.json");
      } catch (const std::exception&) {
        taken = false;
      }
      EXPECT_EQ(taken, inside) << c.setting << " " << value << " by a scenario";
    }
  }
  const nlohmann::json& altimeter = schema["holds"][std::to_string(TOKEN_ALTIMETER_SETTING)];
  for (auto [from, event] : {std::pair{altimeter["max"].get<double>(), EVENT_ALTIMETER_SETTING_UP},
                             std::pair{altimeter["min"].get<double>(), EVENT_ALTIMETER_SETTING_DOWN}}) {
    TOKEN_STORE tokens;
    token_store_set(tokens, TOKEN_ALTIMETER_SETTING, from);
    panel_event_answer(tokens, event, 0);
    EXPECT_EQ(token_store_get(tokens, TOKEN_ALTIMETER_SETTING), from) << "the knob stops at the page's end";
    token_store_set(tokens, TOKEN_ALTIMETER_SETTING, 30);
    for (int click = 0; click < 400; ++click) panel_event_answer(tokens, event, 0);
    EXPECT_NEAR(token_store_get(tokens, TOKEN_ALTIMETER_SETTING), from, 1e-9) << "and reaches it";
  }
}

TEST(LiveServer, AnswersOnlyRequestsAddressedToIt) {
  struct CASE {
    const char* address;
    const char* host;
    const char* origin;  // null: none sent
    bool addressed;
  } cases[] = {
      {"127.0.0.1", "127.0.0.1:8080", nullptr, true},
      {"127.0.0.1", "localhost:8080", "http://localhost:8080", true},
      {"127.0.0.1", "[::1]:8080", nullptr, true},
      {"127.0.0.1", "127.0.0.1:8081", nullptr, false},
      {"127.0.0.1", "127.0.0.1", nullptr, false},
      {"127.0.0.1", "evil.example:8080", nullptr, false},
      {"127.0.0.1", "127.0.0.1.evil.example:8080", nullptr, false},
      {"127.0.0.1", "127.0.0.1:8080", "http://evil.example", false},
      {"127.0.0.1", "127.0.0.1:8080", "null", false},
      {"127.0.0.1", "127.0.0.1:8080", "http://localhost:8080", false},
      {"192.0.2.7", "192.0.2.7:8080", nullptr, true},
      {"192.0.2.7", "localhost:8080", nullptr, false},
      {"0.0.0.0", "192.0.2.7:8080", "http://192.0.2.7:8080", true},
      {"0.0.0.0", "panel.example:8080", nullptr, false},
  };
  for (const CASE& c : cases) {
    std::string why, origin = c.origin ? c.origin : "";
    EXPECT_EQ(live_request_addressed(c.address, 8080, c.host, c.origin ? &origin : nullptr, why), c.addressed)
        << c.address << " " << c.host << " " << origin << ": " << why;
    EXPECT_EQ(why.empty(), c.addressed);
  }
}

TEST(LiveServer, APortInUseIsNotShared) {
  LIVE_CHANNEL first_channel, second_channel;
  LIVE_SERVER first(first_channel, "127.0.0.1", 23200);
  LIVE_SERVER second(second_channel, "127.0.0.1", first.port());
  EXPECT_NE(second.port(), first.port());
  EXPECT_NE(second.url(), first.url());
}

TEST(LiveChannel, QueueIsBoundedAndClosingAnswersWhatWaits) {
  LIVE_CHANNEL channel;
  std::vector<std::future<LIVE_REPLY>> waiting;
  for (size_t i = 0; i < LIVE_QUEUE_MAX; ++i) waiting.push_back(*channel.submit({}));
  EXPECT_FALSE(channel.submit({}));
  channel.close();
  EXPECT_EQ(waiting.front().get().status, 503);
  EXPECT_FALSE(channel.submit({}));
}

// A server on a free port with a loop of the test's own behind it.
class LiveServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<LIVE_SERVER>(channel, "127.0.0.1", 23100);
    server->start();
    loop = std::thread([this] {
      while (!channel.closed()) {
        channel.wait_input(std::chrono::steady_clock::now() + std::chrono::milliseconds(50));
        for (LIVE_REQUEST& request : channel.take()) {
          ++acted;
          request.reply.set_value({200, R"({"ok":true})"});
        }
      }
    });
  }
  void TearDown() override {
    server->stop();
    loop.join();
  }
  httplib::Client client() {
    httplib::Client c("127.0.0.1", server->port());
    c.set_read_timeout(std::chrono::seconds(5));
    return c;
  }

  LIVE_CHANNEL channel;
  std::unique_ptr<LIVE_SERVER> server;
  std::thread loop;
  std::atomic<int> acted{0};
};

TEST_F(LiveServerTest, RefusesBeforeAnythingActs) {
  httplib::Client c = client();
  auto page = c.Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("live.js"), std::string::npos);
  auto status = [](const httplib::Result& result) { return result ? result->status : -1; };
  EXPECT_EQ(status(c.Get("/live.js")), 200);
  for (const char* path : {"/etc/passwd", "/../live.js", "/index.html/"}) EXPECT_EQ(status(c.Get(path)), 404) << path;
  EXPECT_EQ(status(c.Get("/", {{"Host", "evil.example"}})), 403);
  EXPECT_EQ(status(c.Post("/input", {{"Origin", "http://evil.example"}}, R"({"type":"release"})", "application/json")),
            403);
  EXPECT_EQ(status(c.Post("/input", R"({"type":"release","extra":1})", "application/json")), 400);
  EXPECT_EQ(acted, 0) << "nothing refused reaches the loop";
  EXPECT_EQ(status(c.Post("/input", R"({"type":"release"})", "application/json")), 200);
  EXPECT_EQ(acted, 1);
}

TEST_F(LiveServerTest, ASlowPageIsSentTheLatestPictureOnly) {
  auto picture = [](uint64_t number, uint8_t shade) {
    auto p = std::make_shared<LIVE_PICTURE>();
    p->number = number;
    p->width = 64;
    p->height = 32;
    p->rgb.assign(64 * 32 * 3, shade);
    return p;
  };
  // Ten pictures before the page reads any.
  for (uint64_t n = 1; n <= 10; ++n) channel.picture_publish(picture(n, static_cast<uint8_t>(n * 20)));
  std::vector<nlohmann::json> records;
  std::string buffer;
  httplib::Client c = client();
  c.Get("/stream", [&](const char* data, size_t size) {
    buffer.append(data, size);
    while (buffer.size() >= 8) {
      auto length = [&](size_t at) {
        uint32_t n = 0;
        for (int i = 0; i < 4; ++i) n |= uint32_t{static_cast<uint8_t>(buffer[at + i])} << (8 * i);
        return n;
      };
      uint32_t header = length(0), payload = length(4);
      if (buffer.size() < 8 + header + payload) break;
      nlohmann::json record = nlohmann::json::parse(buffer.substr(8, header));
      record["payload"] = payload;
      records.push_back(record);
      buffer.erase(0, 8 + header + payload);
      if (record["kind"] == "frame" && records.size() == 2) channel.picture_publish(picture(11, 7));
    }
    return records.size() < 3;
  });
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0]["kind"], "hello");
  EXPECT_EQ(records[0]["schema"], live_schema_json()) << "the page's controls come with the stream";
  EXPECT_EQ(records[1]["kind"], "frame");
  EXPECT_EQ(records[1]["number"], 10);
  EXPECT_EQ(records[1]["key"], true);
  EXPECT_GT(records[1]["payload"], 0u);
  EXPECT_EQ(records[2]["number"], 11);
  EXPECT_EQ(records[2]["key"], false);
}

}  // namespace
