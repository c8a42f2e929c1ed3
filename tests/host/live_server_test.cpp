// The live view's server and messages without a module: what it accepts,
// what it refuses, that a page that reads slowly is sent the latest
// picture rather than every one, and that no crowd of idle, slow,
// pipelining or half-closed connections keeps a page waiting.
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>
#include <thread>
#include <variant>

#include "host/live/live_channel.h"
#include "host/live/live_messages.h"
#include "host/live/live_server.h"
#include "host/sim/scenario.h"

namespace {

// `std::get` throws when the message holds another kind, so reading a field through it also checks
// which kind the parser chose. `id` and `page` belong to the envelope around the message, which is
// why they are read from `press` itself.
TEST(LiveMessages, AcceptsEachKindWithItsFields) {
  LIVE_INPUT press = live_message_parse(R"({"type":"press","x":12,"y":340,"id":7,"page":99})");
  ASSERT_TRUE(std::holds_alternative<LIVE_PRESS>(press.message));
  EXPECT_EQ(std::get<LIVE_PRESS>(press.message).x, 12);
  EXPECT_EQ(std::get<LIVE_PRESS>(press.message).y, 340);
  EXPECT_EQ(press.id, 7u);
  EXPECT_EQ(press.page, 99u);
  LIVE_INPUT controls = live_message_parse(R"({"type":"controls","roll":1,"pitch":-0.5,"rudder":0,"throttle":0})");
  EXPECT_EQ(std::get<LIVE_KEYS>(controls.message).controls.roll, 1);
  EXPECT_EQ(std::get<LIVE_KEYS>(controls.message).controls.pitch, -0.5);
  LIVE_INPUT station = live_message_parse(R"({"type":"setting","name":"nav1_station","value":"SEA"})");
  EXPECT_EQ(std::get<LIVE_SETTING>(station.message).setting, SCENARIO_SETTING_KIND::NAV1_STATION);
  EXPECT_EQ(std::get<LIVE_SETTING>(station.message).station, "SEA");
  // Returns the message by value. The checks below read a field within the same statement, while
  // that temporary still lives; the failure case reads two fields and so keeps a copy.
  auto message = [](const char* text) { return live_message_parse(text).message; };
  // A null value is accepted and leaves the optional station empty, which differs from leaving
  // "value" out. The override below treats null the same way.
  EXPECT_FALSE(std::get<LIVE_SETTING>(message(R"({"type":"setting","name":"nav2_station","value":null})")).station);
  EXPECT_EQ(std::get<LIVE_SETTING>(message(R"({"type":"setting","name":"fuel_selector","value":2})")).value, 2);
  EXPECT_FALSE(std::get<LIVE_OVERRIDE>(message(R"({"type":"override","token":74,"value":null})")).value);
  EXPECT_EQ(std::get<LIVE_OVERRIDE>(message(R"({"type":"override","token":74,"value":5000})")).value, 5000);
  LIVE_FAILURE failure = std::get<LIVE_FAILURE>(message(R"({"type":"failure","key":3,"on":true})"));
  EXPECT_EQ(failure.key, 3u);
  EXPECT_TRUE(failure.failed);
  EXPECT_TRUE(std::get<LIVE_PAUSE>(message(R"({"type":"pause","on":true})")).paused);
  EXPECT_EQ(std::get<LIVE_SCALE>(message(R"({"type":"scale","value":4})")).scale, 4) << "up to LIVE_DRAW_SCALE_MAX";
  EXPECT_EQ(std::get<LIVE_SEEK>(message(R"({"type":"seek","t":65.5})")).t, 65.5);
}

// Each kind written as the page sends it reads back as the same message.
TEST(LiveMessages, EveryKindReadsBackAsWritten) {
  // Settings appear in three shapes (a number, a station's ident, a numbered choice) and overrides
  // both with a value and without. The values have to lie inside the parser's ranges, because each
  // row is read back and a refusal would throw out of the test.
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
      LIVE_SEEK{.t = 12.5},
      LIVE_RESUME{},
  };
  const nlohmann::json schema = live_schema_json()["messages"];
  // Collects variant indices, so rows of the same kind count once: the 21 rows give 17 kinds. A
  // kind added to LIVE_MESSAGE without a row here makes the last check fail.
  std::set<size_t> kinds;
  for (const LIVE_MESSAGE& message : messages) {
    nlohmann::json written = live_message_json(message);
    std::string type = std::visit([](const auto& kind) { return std::string(kind.TYPE); }, message);
    // The schema describes the fields the page sends, no more and no fewer.
    std::set<std::string> described, sent;
    // `at` throws for a kind the schema lacks, so a missing entry fails the test as well as a
    // differing field.
    for (const auto& field : schema.at(type).items()) described.insert(field.key());
    for (const auto& field : written.items()) sent.insert(field.key());
    EXPECT_EQ(described, sent) << type;
    // Added only after the field sets are compared: `live_message_json` writes the fields alone,
    // and "type" would otherwise show up as a field the schema does not describe.
    written["type"] = type;
    LIVE_INPUT read = live_message_parse(written.dump());
    EXPECT_EQ(read.message.index(), message.index()) << written;
    // The messages are compared through their JSON, which needs no equality operator on the
    // variant's structs and prints both sides readably on a mismatch.
    nlohmann::json again = live_message_json(read.message);
    again["type"] = written["type"];
    EXPECT_EQ(again, written);
    kinds.insert(message.index());
  }
  EXPECT_EQ(kinds.size(), std::variant_size_v<LIVE_MESSAGE>) << "every kind";
}

// `said` is a part of the error's text, so the wording around it may change freely. Two number
// rows go past what the types hold: 99999999999999999999 does not fit 64 bits and must still be
// refused as out of range, while 1e999 does not fit a double and is refused as JSON already.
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
      {"{\"type\":\"scale\",\"value\":0.2}", "from 0.25 to 4"},
      {"{\"type\":\"scale\",\"value\":4.5}", "from 0.25 to 4"},
      {"{\"type\":\"seek\",\"t\":-1}", "\"t\" must be from 0 to 3600"},
      {"{\"type\":\"release\",\"page\":-3}", "\"page\" must be"},
      {"{\"type\":\"override\",\"token\":76,\"value\":27}", "\"value\" must be from 28.1 to 31.5"},
      {"{\"type\":\"override\",\"token\":307,\"value\":4}", "from 0 to 3"},
      {"{\"type\":\"override\",\"token\":307,\"value\":1.5}", "whole number for token 307"},
      // A token without a setting within its own limits, with the reason:
      // what the simulator reports, what the token is, and for a token
      // the program knows nothing of, only a number's bound.
      {"{\"type\":\"override\",\"token\":74,\"value\":1e9}", "from -1500 to 60000 for token 74: ALTITUDE (indicated altitude) in ft"},
      {"{\"type\":\"override\",\"token\":69,\"value\":20.5}", "from -20 to 20 for token 69: BALL (how far the ball stands out, right positive) in deg, as far as the simulator reports it: the ball lies against the ends of its tube"},
      {"{\"type\":\"override\",\"token\":786,\"value\":-21}", "from -20 to 20 for token 786: RUDDER (rudder, right yaw positive) in deg, as far as the simulator reports it: the control surfaces meet their stops"},
      {"{\"type\":\"override\",\"token\":43,\"value\":1.5}", "whole number for token 43"},
      {"{\"type\":\"override\",\"token\":43,\"value\":3}", "from 0 to 2 for token 43"},
      {"{\"type\":\"override\",\"token\":9999,\"value\":2e9}", "from -1e+09 to 1e+09 for token 9999"},
  };
  for (const CASE& c : cases) {
    // Reaching the line after the call means the message was taken. An exception of another type
    // is not caught here and ends the whole test as a failure, so a refusal has to arrive as
    // LIVE_MESSAGE_ERROR.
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
  // The setting and the keyframe field may have different names: "fuel_quantity" on the page is
  // "fuel" in a scenario.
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
    // Stays null when no schema row bears the name, which the assertion below catches before the
    // ends are read from it.
    nlohmann::json row;
    for (const auto& setting : schema["settings"])
      if (setting["name"] == c.setting) row = setting;
    ASSERT_TRUE(row.is_object()) << c.setting;
    // A row without a "step" is stepped by 1. A selector from 0 to 3 without one is tried at -1,
    // 0, 3 and 4, of which only 0 and 3 must be taken.
    double low = row["min"], high = row["max"], beyond = row.value("step", 1.0);
    for (double value : {low - beyond, low, high, high + beyond}) {
      bool inside = value >= low && value <= high;
      nlohmann::json message = {{"type", "setting"}, {"name", c.setting}, {"value", value}};
      // A double of 3 would be written as 3.0; a choice is sent as an integer, so it goes out as
      // 3.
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
      // The first keyframe carries position, heading, altitude and speed, so the second needs only
      // its time and the setting under test. The line break falls between JSON fields, where
      // whitespace is allowed.
      std::string scenario = R"({"duration": 5, "keyframes": [{"t": 0, "position": {"lat": 47.5, "lon": -122.3},
          "heading": 0, "altitude": 3000, "speed": 100}, )" + std::string(keyframe) + "]}";
      // Set again because the page's refusal may have cleared it; without this a refused message
      // would count as a refused scenario too.
      taken = true;
      try {
        // Anything thrown counts as a refusal, even a mistake in the scenario text itself. The two
        // ends guard against that: they must be taken, so a malformed template fails there.
        scenario_parse(scenario, "ranges.json");
      } catch (const std::exception&) {
        taken = false;
      }
      EXPECT_EQ(taken, inside) << c.setting << " " << value << " by a scenario";
    }
  }
  // "holds" is keyed by the token's number written as a string, since JSON object keys are
  // strings.
  const nlohmann::json& altimeter = schema["holds"][std::to_string(TOKEN_ALTIMETER_SETTING)];
  // Each end is paired with the event that pushes towards it: the maximum with up, the minimum
  // with down.
  for (auto [from, event] : {std::pair{altimeter["max"].get<double>(), EVENT_ALTIMETER_SETTING_UP},
                             std::pair{altimeter["min"].get<double>(), EVENT_ALTIMETER_SETTING_DOWN}}) {
    TOKEN_STORE tokens;
    // Starting on the end itself, one more click must leave the value exactly unchanged.
    token_store_set(tokens, TOKEN_ALTIMETER_SETTING, from);
    panel_event_answer(tokens, event, 0);
    EXPECT_EQ(token_store_get(tokens, TOKEN_ALTIMETER_SETTING), from) << "the knob stops at the page's end";
    token_store_set(tokens, TOKEN_ALTIMETER_SETTING, 30);
    // From 30 the farther of the ends 28.1 and 31.5 is 1.9 away, so 400 clicks arrive if each
    // moves at least 0.00475; a much finer knob step would need more clicks here. The comparison
    // allows for rounding that repeated steps add up.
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
    // Both strings are new for each case, so a reason left by an earlier refusal cannot leak into
    // the next check. `origin` gives the pointer below something to point at; a null pointer, not
    // an empty string, stands for a header that was not sent.
    std::string why, origin = c.origin ? c.origin : "";
    EXPECT_EQ(live_request_addressed(c.address, 8080, c.host, c.origin ? &origin : nullptr, why), c.addressed)
        << c.address << " " << c.host << " " << origin << ": " << why;
    // The reason must be filled exactly when the request is refused.
    EXPECT_EQ(why.empty(), c.addressed);
  }
}

// The second server asks for the port the first really got, because 23200 may itself be taken on
// the machine. The port is known from construction on; neither server is started.
TEST(LiveServer, APortInUseIsNotShared) {
  LIVE_CHANNEL first_channel, second_channel;
  LIVE_SERVER first(first_channel, "127.0.0.1", 23200);
  LIVE_SERVER second(second_channel, "127.0.0.1", first.port());
  EXPECT_NE(second.port(), first.port());
  EXPECT_NE(second.url(), first.url());
}

TEST(LiveChannel, QueueIsBoundedAndClosingAnswersWhatWaits) {
  LIVE_CHANNEL channel;
  // The input has to come from a page that has joined: one from any other page is answered at once
  // and would never fill the queue.
  LIVE_INPUT input{.page = channel.page_join()->page};
  std::vector<std::future<LIVE_REPLY>> waiting;
  // Nothing takes from the queue, so these inputs pile up to the limit. A refused submit gives an
  // empty optional instead of a future.
  for (size_t i = 0; i < LIVE_QUEUE_MAX; ++i) waiting.push_back(*channel.submit(input));
  EXPECT_FALSE(channel.submit(input));
  channel.close();
  // Closing has to fulfil the waiting promises; otherwise `get` would block here for good.
  EXPECT_EQ(waiting.front().get().status, 503);
  EXPECT_FALSE(channel.submit(input));
}

// Pages past the limit are turned away, and only a page that watches
// drives the panel: one turned away, one gone, one that names no page or
// a page of its own making is answered at once and nothing reaches the
// loop. A page let in hears of nothing from before it came.
TEST(LiveChannel, OnlyThePagesWatchingDriveThePanel) {
  // No loop runs in this test, so a reply that is ready can only have come from the channel
  // itself.
  LIVE_CHANNEL channel;
  channel.notice_publish(R"({"kind":"notice","text":"before any page"})");
  std::vector<LIVE_WATCH> watching;
  for (size_t i = 0; i < LIVE_PAGES_MAX; ++i) watching.push_back(*channel.page_join());
  EXPECT_FALSE(channel.page_join()) << "a fifth page";
  EXPECT_EQ(channel.pages().size(), LIVE_PAGES_MAX);
  EXPECT_EQ(channel.pages_joined(), LIVE_PAGES_MAX);
  uint64_t gone = watching.back().page;
  channel.page_leave(gone);
  std::optional<LIVE_WATCH> again = channel.page_join();
  ASSERT_TRUE(again) << "a place freed is taken";
  // A freed place is given out under a new number, so a late message from the page that left
  // cannot pass for the new page's.
  EXPECT_NE(again->page, gone);
  // Flipping the lowest bit makes a number nobody was given, which holds only while page numbers
  // are not handed out consecutively: counting from 1, the page gone would be 4 and 4 ^ 1 is 5,
  // the number of the page that followed it.
  for (std::optional<uint64_t> page : {std::optional<uint64_t>(), std::optional<uint64_t>(gone),
                                       std::optional<uint64_t>(gone ^ 1)}) {
    std::future<LIVE_REPLY> reply = *channel.submit(LIVE_INPUT{.page = page});
    // Asserted before `get`, which would block forever on a reply that waits for a loop.
    ASSERT_EQ(reply.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(reply.get().status, 403);
  }
  EXPECT_TRUE(channel.take().empty()) << "nothing refused waits for the loop";
  // The counterpart to the refusals: the same empty input from a watching page does reach the
  // queue, so the empty result above is not just a queue that takes nothing.
  channel.submit(LIVE_INPUT{.page = again->page});
  EXPECT_EQ(channel.take().size(), 1u);
  // A wait of zero returns at once with whatever is new for this cursor. The notice published
  // before the page joined must lie behind it, while the one published next must be delivered.
  LIVE_UPDATE update = channel.wait(again->cursor, std::chrono::milliseconds(0));
  EXPECT_TRUE(update.notices.empty()) << "an old notice reached a new page";
  channel.notice_publish(R"({"kind":"notice","text":"after"})");
  EXPECT_EQ(channel.wait(again->cursor, std::chrono::milliseconds(0)).notices.size(), 1u);
}

// A server on a free port with a loop of the test's own behind it.
class LiveServerTest : public ::testing::Test {
 protected:
  // The thread plays the loop's part: it takes what the server queued, counts it and answers 200.
  // The server may settle on a port other than 23100, so tests ask it for `port()`.
  void SetUp() override {
    server = std::make_unique<LIVE_SERVER>(channel, "127.0.0.1", 23100);
    server->start();
    loop = std::thread([this] {
      while (!channel.closed()) {
        // The 50 ms deadline bounds how long the thread can sleep before it looks at `closed()`
        // again.
        channel.wait_input(std::chrono::steady_clock::now() + std::chrono::milliseconds(50));
        for (LIVE_REQUEST& request : channel.take()) {
          // Counted before the reply is set, so a client that has received its answer also finds
          // the count raised. The other way round, a test reading `acted` right after a 200 could
          // still see the old number.
          ++acted;
          request.reply.set_value({200, R"({"ok":true})"});
        }
      }
    });
  }
  void TearDown() override {
    // Stopping must come before joining: the thread runs until the channel is closed, and nothing
    // else here closes it, so the reverse order would wait forever.
    server->stop();
    loop.join();
  }
  httplib::Client client() {
    httplib::Client c("127.0.0.1", server->port());
    // A server that goes silent then fails the request after 5 s instead of holding up the test
    // run.
    c.set_read_timeout(std::chrono::seconds(5));
    return c;
  }

  // Declared before the server that is built on it, so it is destroyed after the server.
  LIVE_CHANNEL channel;
  std::unique_ptr<LIVE_SERVER> server;
  std::thread loop;
  // Atomic because the loop's thread raises it while the test's thread reads it.
  std::atomic<int> acted{0};
};

TEST_F(LiveServerTest, RefusesBeforeAnythingActs) {
  httplib::Client c = client();
  auto page = c.Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("live.js"), std::string::npos);
  // A result without any response becomes -1, which no HTTP status equals, so a dropped connection
  // shows up as a failed comparison rather than a null dereference.
  auto status = [](const httplib::Result& result) { return result ? result->status : -1; };
  EXPECT_EQ(status(c.Get("/live.js")), 200);
  for (const char* path : {"/etc/passwd", "/../live.js", "/index.html/"}) EXPECT_EQ(status(c.Get(path)), 404) << path;
  EXPECT_EQ(status(c.Get("/", {{"Host", "evil.example"}})), 403);
  EXPECT_EQ(status(c.Post("/input", {{"Origin", "http://evil.example"}}, R"({"type":"release"})", "application/json")),
            403);
  // This message names no page either, yet the answer is 400 and not the 403 of the next line: its
  // form is judged before its page.
  EXPECT_EQ(status(c.Post("/input", R"({"type":"release","extra":1})", "application/json")), 400);
  EXPECT_EQ(status(c.Post("/input", R"({"type":"release"})", "application/json")), 403) << "no page";
  // Joins through the channel directly, so a valid page number exists without a stream being
  // opened and read.
  uint64_t watching = channel.page_join()->page;
  std::string from_page = R"({"type":"release","page":)" + std::to_string(watching) + "}";
  std::string from_another = R"({"type":"release","page":)" + std::to_string(watching ^ 1) + "}";
  EXPECT_EQ(status(c.Post("/input", from_another, "application/json")), 403) << "a page that does not watch";
  // Has to stand before the accepted request below, which raises the count to one.
  EXPECT_EQ(acted, 0) << "nothing refused reaches the loop";
  EXPECT_EQ(status(c.Post("/input", from_page, "application/json")), 200);
  EXPECT_EQ(acted, 1);
}

TEST_F(LiveServerTest, ASlowPageIsSentTheLatestPictureOnly) {
  // Builds a picture of one plain shade. With no earlier frame and the whole area marked as
  // damaged, its tiles cover the entire 64 by 32 frame.
  auto picture = [](uint64_t number, uint8_t shade) {
    auto p = std::make_shared<LIVE_PICTURE>();
    p->number = number;
    p->width = 64;
    p->height = 32;
    cairo_surface_t* frame = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 64, 32);
    cairo_t* cr = cairo_create(frame);
    cairo_set_source_rgb(cr, shade / 255.0, shade / 255.0, shade / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    p->tiles = frame_tiles_next(nullptr, frame, screen_damage_whole(64, 32));
    // The surface is released only after the tiles have been made from it, and the picture keeps
    // the tiles alone.
    cairo_surface_destroy(frame);
    return p;
  };
  // Ten pictures before the page reads any.
  for (uint64_t n = 1; n <= 10; ++n) channel.picture_publish(picture(n, static_cast<uint8_t>(n * 20)));
  std::vector<nlohmann::json> records;
  std::string buffer;
  httplib::Client c = client();
  // Chunks arrive cut at arbitrary places, so one may end inside a record or hold several. They
  // are gathered in `buffer`, and whole records are taken off its front.
  c.Get("/stream", [&](const char* data, size_t size) {
    buffer.append(data, size);
    // A record is two 4-byte lengths, a JSON header and a payload. With a header of 20 bytes and a
    // payload of 100 it takes 8 + 20 + 100 = 128 bytes, and nothing is parsed until all of them
    // are there.
    while (buffer.size() >= 8) {
      auto length = [&](size_t at) {
        uint32_t n = 0;
        // The lengths are little-endian: bytes 44, 1, 0, 0 give 44 + 1 * 256 = 300. The cast to
        // `uint8_t` keeps a byte above 127 from being extended as a negative number.
        for (int i = 0; i < 4; ++i) n |= uint32_t{static_cast<uint8_t>(buffer[at + i])} << (8 * i);
        return n;
      };
      uint32_t header = length(0), payload = length(4);
      if (buffer.size() < 8 + header + payload) break;
      nlohmann::json record = nlohmann::json::parse(buffer.substr(8, header));
      // Only the payload's size is kept, under a key of the test's own, for the check that the
      // frame was not empty.
      record["payload"] = payload;
      records.push_back(record);
      buffer.erase(0, 8 + header + payload);
      // The eleventh picture is published only once the first frame has arrived as the second
      // record. Any earlier it could replace picture 10 as the latest, and no third record would
      // follow.
      if (record["kind"] == "frame" && records.size() == 2) channel.picture_publish(picture(11, 7));
    }
    // The stream has no end of its own; returning false after the third record makes the client
    // break it off. That is why the result of `Get` is not looked at.
    return records.size() < 3;
  });
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0]["kind"], "hello");
  EXPECT_EQ(records[0]["schema"], live_schema_json()) << "the page's controls come with the stream";
  EXPECT_EQ(channel.pages().count(records[0]["page"].get<uint64_t>()), 1u) << "and the page's number";
  EXPECT_EQ(records[1]["kind"], "frame");
  // Pictures 1 to 9 were overtaken before the page read anything and are never sent.
  EXPECT_EQ(records[1]["number"], 10);
  EXPECT_EQ(records[1]["key"], true);
  EXPECT_GT(records[1]["payload"], 0u);
  EXPECT_EQ(records[2]["number"], 11);
  // Pictures 10 and 11 were built the same way, so what makes a frame a key is being the first
  // this page gets, not how the picture was made.
  EXPECT_EQ(records[2]["key"], false);
}

// A connection of the test's own, speaking bytes rather than HTTP.
struct RAW_CONNECTION {
  explicit RAW_CONNECTION(int port) {
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Only recorded here, because gtest's fatal assertions cannot be used in a constructor; the
    // tests check it themselves.
    connected = connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
  }
  // The object owns its descriptor, and a copy would close it twice. The crowds of connections
  // below are therefore held by `unique_ptr`.
  ~RAW_CONNECTION() { close(fd); }
  bool send_text(const std::string& text) const { return write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()); }
  // What comes until the server closes, `enough` is in it, or the time is up.
  std::string read_until(std::chrono::milliseconds within, const std::string& enough = "") const {
    std::string got;
    // One deadline covers the whole call: each poll gets only the time left, so a server that
    // sends a little at a time cannot stretch it.
    auto until = std::chrono::steady_clock::now() + within;
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      // An empty `enough` would be found in any text, even an empty one, so it is tested first and
      // means reading until the close or the deadline.
      if (left.count() <= 0 || (!enough.empty() && got.find(enough) != std::string::npos)) return got;
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return got;
      char buffer[4096];
      ssize_t n = read(fd, buffer, sizeof buffer);
      // Zero bytes means the server closed the connection. An error is written into the returned
      // text, so it shows up in the message of whatever check fails next.
      if (n <= 0) return got + (n < 0 ? "[read: " + std::string(strerror(errno)) + "]" : "");
      got.append(buffer, static_cast<size_t>(n));
    }
  }
  int fd = -1;
  bool connected = false;
};

// `extra` must consist of whole header lines, each with its own line end, because the empty line
// that closes the header follows directly. The port in Host has to be the server's own, or the
// request is refused as addressed elsewhere.
std::string request_text(int port, const std::string& path, const std::string& extra = "") {
  return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" + extra + "\r\n";
}

// Pipelined requests answered in order, one followed by a half-close, and
// refusals that say why, each over a connection of its own.
TEST_F(LiveServerTest, AnswersEveryWayARequestComesAndSaysWhyItRefuses) {
  int port = server->port();
  std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
  // The oversized cases go past the limits their answers name: a body of 5000 bytes against 4096,
  // and a header with 9000 bytes of filler against 8192.
  struct CASE {
    const char* name;
    std::string sent;
    bool half_close;
    std::vector<std::string> said;  // in this order
  } cases[] = {
      {"pipelined", request_text(port, "/live.js") + request_text(port, "/live.css", "Connection: close\r\n"), false,
       {"HTTP/1.1 200", "Content-Type: text/javascript", "HTTP/1.1 200", "Content-Type: text/css"}},
      {"half-closed", request_text(port, "/"), true, {"HTTP/1.1 200", "live.js"}},
      {"body too large",
       "POST /input HTTP/1.1\r\n" + host + "Content-Length: 5000\r\n\r\n" + std::string(5000, ' '), false,
       {"HTTP/1.1 413", "a message is limited to 4096 bytes; this one has 5000"}},
      {"header too large", request_text(port, "/", "X-Filler: " + std::string(9000, 'x') + "\r\n"), false,
       {"HTTP/1.1 431", "the request's header is over 8192 bytes"}},
      {"not HTTP", "HELLO THERE\r\n\r\n", false, {"HTTP/1.1 400", "the request is not HTTP the live view reads"}},
      {"another method", "DELETE / HTTP/1.1\r\n" + host + "\r\n", false,
       {"HTTP/1.1 405", "the live view answers GET, and POST to /input; not DELETE /"}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    RAW_CONNECTION connection(port);
    ASSERT_TRUE(connection.connected);
    ASSERT_TRUE(connection.send_text(c.sent));
    // Ends only the sending side. The server sees the end of input while the test can still read,
    // and it must not take that for a page that has gone.
    if (c.half_close) shutdown(connection.fd, SHUT_WR);
    // Stops as soon as the last expected part is there, so a connection the server keeps open does
    // not cost the full 3 s.
    std::string got = connection.read_until(std::chrono::seconds(3), c.said.back());
    size_t at = 0;
    for (const std::string& part : c.said) {
      at = got.find(part, at);
      ASSERT_NE(at, std::string::npos) << "no \"" << part << "\" in order in:\n" << got.substr(0, 2000);
      // The search goes on behind each match, so the two "HTTP/1.1 200" of the pipelined case need
      // two separate answers, with the script's type between them and the stylesheet's after the
      // second.
      at += part.size();
    }
  }
}

// The issue's own bound: a page's request is answered within 100 ms while
// 50 connections sit silent and 30 dribble their headers a byte at a time.
// A machine too loaded to answer anything in 100 ms is held to five times
// its own time without them.
TEST_F(LiveServerTest, APageIsAnsweredAtOnceWhileIdleAndSlowConnectionsAreOpen) {
  int port = server->port();
  // Takes the best of three attempts, so a single hiccup of the machine does not decide the
  // result. The clock starts once the connection is made and stops when the end of the page has
  // been read; the 20 s limit lets a slow answer be measured instead of cut off.
  auto page_time = [&] {
    auto best = std::chrono::steady_clock::duration::max();
    for (int attempt = 0; attempt < 3; ++attempt) {
      RAW_CONNECTION page(port);
      auto started = std::chrono::steady_clock::now();
      page.send_text(request_text(port, "/", "Connection: close\r\n"));
      std::string got = page.read_until(std::chrono::seconds(20), "</html>");
      auto took = std::chrono::steady_clock::now() - started;
      EXPECT_NE(got.find("HTTP/1.1 200"), std::string::npos) << got.substr(0, 300);
      best = std::min(best, took);
    }
    return best;
  };
  // Measured before the crowd exists, as the yardstick for this machine.
  auto alone = page_time();
  std::vector<std::unique_ptr<RAW_CONNECTION>> idle, slow;
  for (int i = 0; i < 50; ++i) idle.push_back(std::make_unique<RAW_CONNECTION>(port));
  for (int i = 0; i < 30; ++i) slow.push_back(std::make_unique<RAW_CONNECTION>(port));
  std::atomic<bool> done{false};
  std::thread dribbler([&] {
    std::string header = request_text(port, "/");
    // The last two bytes, the empty line that ends the header, are held back, so these requests
    // never become complete. With a five-digit port the header has 41 bytes; 39 of them at 20 ms
    // each keep the dribble going for about 0.8 s, and the connections stay open afterwards.
    for (size_t at = 0; !done && at < header.size() - 2; ++at) {
      for (const auto& connection : slow) connection->send_text(header.substr(at, 1));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  // Gives the server time to take in the crowd and the first dribbled bytes before the page is
  // timed.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  auto crowded = page_time();
  // The flag must be set and the thread joined before the test returns: the thread uses `slow` and
  // `done` by reference, and destroying a running `std::thread` ends the program. Nothing between
  // its start and this join may leave the test early.
  done = true;
  dribbler.join();
  // Confirms that the crowd really was connected, without which the second timing would prove
  // nothing.
  for (const auto& connection : idle) EXPECT_TRUE(connection->connected);
  // With 8 ms alone, five times is 40 and the bound stays at 100 ms; with 60 ms alone it rises to
  // 300. The type is spelled out because `std::max` needs both arguments to have the same duration
  // type.
  auto bound = std::max<std::chrono::steady_clock::duration>(std::chrono::milliseconds(100), alone * 5);
  EXPECT_LT(crowded, bound) << "answered in " << std::chrono::duration<double, std::milli>(crowded).count()
                            << " ms with the connections open, "
                            << std::chrono::duration<double, std::milli>(alone).count() << " ms without";
}

}  // namespace
