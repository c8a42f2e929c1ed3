#include "host/live/live_loop.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <thread>
#include <utility>
#include <variant>

#include "host/core/build_version.h"
#include "host/core/cp1252_text.h"
#include "host/core/gauge_inputs.h"
#include "host/core/host_error.h"
#include "host/core/mouse_areas.h"
#include "host/core/press_record.h"
#include "host/live/live_server.h"
#include "host/render/hotspot_painter.h"
#include "host/report/flight_page.h"
#include "host/report/panel_state_json.h"
#include "host/report/press_description.h"
#include "host/session/host_state.h"
#include "host/sim/flight_player.h"
#include "model/token_names.h"

namespace {

using JSON = nlohmann::json;
using namespace std::chrono_literals;

// The flight's state goes to the page this often while it flies.
constexpr auto STATE_EVERY = 250ms;
// The files are looked at this often; a change is taken once it has held
// still for one look, so a file being written is not loaded half-done.
constexpr auto WATCH_EVERY = 250ms;
// A held button whose page stops saying so is let go.
constexpr auto HOLD_QUIET_MAX = 1000ms;
constexpr auto DRAW_EVERY = std::chrono::microseconds(1000000 / LIVE_FPS);

std::string reply_error(const std::string& text) { return JSON{{"error", text}}.dump(); }

// The cursor the page shows for a mouse area's.
const char* css_cursor(int32_t cursor) {
  switch (cursor) {
    case CURSOR_UPARROW: return "n-resize";
    case CURSOR_DOWNARROW: return "s-resize";
    case CURSOR_HAND: return "pointer";
    case CURSOR_NONE: return "default";
    default: return "crosshair";
  }
}

std::vector<NAV_STATION> stations_of(const SCENARIO& scenario) {
  std::vector<NAV_STATION> stations;
  for (const SCENARIO_SETTING& setting : scenario.settings)
    if (setting.station && !setting.station->ident.empty() &&
        std::none_of(stations.begin(), stations.end(),
                     [&](const NAV_STATION& s) { return s.ident == setting.station->ident; }))
      stations.push_back(*setting.station);
  return stations;
}

// Notices are cut to this many bytes, with the count of what was cut: a
// panel of 100,000 typos is not sent whole to every page.
constexpr size_t NOTICE_BYTES_MAX = 2000;
// Warnings of a reload, in its notice.
constexpr size_t NOTICE_WARNINGS_MAX = 5;
// A failed module is started again after a delay that doubles from the
// first to the last while it keeps failing; one that has run this long
// since its last start starts the count again.
constexpr auto RESTART_DELAY_FIRST = 500ms;
constexpr auto RESTART_DELAY_MOST = 30s;
constexpr auto RESTART_FORGOTTEN_AFTER = 30s;

std::string text_cut(const std::string& text, size_t most) {
  if (text.size() <= most) return text;
  size_t at = most;
  while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;  // a whole UTF-8 character
  return text.substr(0, at) + " … (" + std::to_string(text.size() - at) + " more bytes cut)";
}

// What a reload's panel reader said, a few warnings of it and the count
// of the rest.
std::string warnings_text(const std::string& said) {
  std::istringstream in(said);
  std::string text;
  size_t count = 0;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && ++count <= NOTICE_WARNINGS_MAX) text += (text.empty() ? "" : "; ") + line;
  if (count > NOTICE_WARNINGS_MAX) text += "; and " + std::to_string(count - NOTICE_WARNINGS_MAX) + " more warnings";
  return text;
}

std::string file_problem(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::file_status status = fs::status(path, error);
  if (error) {
    if (error == std::errc::too_many_symbolic_link_levels) return "is a loop of symbolic links";
    if (!fs::exists(fs::symlink_status(path, error))) return "is gone";
    return "cannot be read (" + error.message() + ")";
  }
  switch (status.type()) {
    case fs::file_type::regular: return "";
    case fs::file_type::directory: return "is a directory";
    case fs::file_type::fifo: return "is a pipe (FIFO)";
    case fs::file_type::not_found: return "is gone";
    default: return "is not a regular file";
  }
}

double seconds_of(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

double finite_or_zero(double value) { return std::isfinite(value) ? value : 0; }

// One lambda for each kind of message.
template <typename... F>
struct OVERLOADED : F... {
  using F::operator()...;
};

}  // namespace

LIVE_LOOP::LIVE_LOOP(const LIVE_OPTIONS& options, LIVE_CHANNEL& channel, std::ostream& err)
    : options_(options), channel_(channel) {
  HOST_STATE state = options_check(options_.host);
  if (options_.host.cold)
    throw HOST_INPUT_ERROR("live flies the aircraft from level flight; --cold is for render, click and list --json");
  if (options_.scenario) scenario_ = scenario_read(*options_.scenario);
  stations_ = stations_of(scenario_ ? *scenario_ : default_flight());
  scale_ = options_.host.scale;
  night_ = options_.host.night;
  hotspots_ = options_.host.hotspots;
  paused_ = !scenario_;

  session_ = session_open(err);
  PANEL_HOST& host = session_->host;
  for (uint32_t key : state.fails) host.failures().insert(key);
  if (state.plan) gps_plan_write(host.gps(), state.plan->plan, state.plan->active_waypoint);
  flight_ = std::make_unique<LIVE_FLIGHT>(host, scenario_, flight_ticks_per_second(LIVE_FPS));
  for (auto [token, raw] : state.sets) flight_->token_override(token, raw);
  GAUGE_INPUTS inputs = state_frame(host, state, err);
  tokens_read_ = inputs.tokens;
  failures_read_ = inputs.failure_keys;
  flight_->tick();
  files_watch();
  flown_until_ = drawn_at_ = state_at_ = watched_at_ = CLOCK::now();
}

LIVE_LOOP::~LIVE_LOOP() = default;

std::unique_ptr<HOST_SESSION> LIVE_LOOP::session_open(std::ostream& err) {
  HOST_OPTIONS options = options_.host;
  options.scale = scale_;
  auto session = std::make_unique<HOST_SESSION>(options, err, true);
  session->renderer.bitmaps_check(session->host);
  return session;
}

// What the pilot and the page set lives in the host's stores; the new
// session starts from them, so the flight goes on as it was.
void LIVE_LOOP::session_carry(HOST_SESSION& from, HOST_SESSION& to) {
  for (const auto& [token, value] : from.host.tokens().values) token_store_set(to.host.tokens(), token, value);
  for (uint32_t key : from.host.failures()) to.host.failures().insert(key);
  to.host.gps() = from.host.gps();
}

void LIVE_LOOP::files_watch() {
  watched_.clear();
  auto stamp = [](const std::filesystem::path& path) {
    FILE_STAMP now;
    now.problem = file_problem(path);
    if (!now.problem.empty()) return now;
    std::error_code error;
    now.time = std::filesystem::last_write_time(path, error);
    now.size = std::filesystem::file_size(path, error);
    return now;
  };
  for (const auto& module : session_->modules) watched_.push_back({module->path, stamp(module->path), std::nullopt});
  if (options_.host.panel) watched_.push_back({*options_.host.panel, stamp(*options_.host.panel), std::nullopt});
}

// A file that changed and has held still for one look is ready; one that
// became something a module or panel cannot be is said once, and the
// session runs on.
bool LIVE_LOOP::files_changed() {
  bool ready = false;
  std::vector<WATCHED> before = watched_;
  files_watch();
  for (size_t i = 0; i < watched_.size() && i < before.size(); ++i) {
    WATCHED& file = watched_[i];
    FILE_STAMP now = file.stamp;
    file.stamp = before[i].stamp;
    if (now == file.stamp) continue;
    if (!before[i].pending || !(now == *before[i].pending)) {
      file.pending = now;
      continue;
    }
    if (now.problem.empty()) {
      ready = true;
      continue;
    }
    file.stamp = now;
    notice_send("error", file.path.string() + " " + now.problem + ", so it is not loaded again; " +
                             (error_.empty() ? "the one loaded before runs on" : "no module runs"));
  }
  return ready;
}

bool LIVE_LOOP::reload(const std::string& why) {
  std::ostringstream said;
  std::unique_ptr<HOST_SESSION> fresh;
  GAUGE_INPUTS inputs;
  try {
    fresh = session_open(said);
    session_carry(*session_, *fresh);
    // Its first frame runs before it takes over, so a module that fails
    // at once leaves the one before it running.
    inputs = panel_inputs(fresh->host);
  } catch (const std::exception& e) {
    for (WATCHED& file : watched_) file.pending.reset();
    files_watch();
    if (!error_.empty()) {
      crashed(why + ", but " + e.what());
      return false;
    }
    notice_send("error", why + ", but " + e.what() + "; the module loaded before runs on");
    return false;
  }
  held_.reset();
  flight_->host_set(fresh->host);
  session_ = std::move(fresh);
  shown_whole_ = true;
  tokens_read_ = inputs.tokens;
  failures_read_ = inputs.failure_keys;
  files_watch();
  bool was_down = !error_.empty();
  error_.clear();
  running_since_ = CLOCK::now();
  if (!was_down) failures_ = 0;
  std::string warnings = warnings_text(said.str());
  notice_send("reload", why + ": reloaded, with the flight kept" + (warnings.empty() ? "" : " (" + warnings + ")"));
  try {
    refresh();
  } catch (const MODULE_ERROR& e) {
    crashed(e.what());
    return false;
  }
  return true;
}

// The runner has gone with the module; the host's stores are gaugehost's
// own and still hold the flight, so a session started again from the
// file carries on from them, after a delay that grows while the module
// keeps failing.
void LIVE_LOOP::crashed(const std::string& what) {
  held_.reset();
  auto now = CLOCK::now();
  if (error_.empty() && now - running_since_ >= RESTART_FORGOTTEN_AFTER) failures_ = 0;
  ++failures_;
  auto delay = RESTART_DELAY_FIRST * (1 << std::min(failures_ - 1, 10));
  if (delay > RESTART_DELAY_MOST) delay = RESTART_DELAY_MOST;
  restart_at_ = now + delay;
  error_ = what;
  char when[64];
  std::snprintf(when, sizeof when, "%.1f s", seconds_of(delay));
  notice_send("error", what + "; gaugehost starts it again in " + when +
                           (failures_ > 1 ? " (it failed " + std::to_string(failures_) + " times in a row)" : ""));
}

void LIVE_LOOP::restart_if_due() {
  if (error_.empty() || CLOCK::now() < restart_at_) return;
  reload("started the module again after it failed");
}

void LIVE_LOOP::notice_send(const std::string& level, const std::string& text) {
  channel_.notice_publish(JSON{{"kind", "notice"}, {"level", level}, {"text", text_cut(text, NOTICE_BYTES_MAX)}}.dump(
      -1, ' ', false, JSON::error_handler_t::replace));
}

void LIVE_LOOP::refresh() {
  if (!error_.empty()) return;
  flight_->refresh();
  changed_ = true;
}

LIVE_REPLY LIVE_LOOP::press_start(int32_t x, int32_t y) {
  PANEL_HOST& host = session_->host;
  if (x >= host.screen_width() || y >= host.screen_height())
    return {400, reply_error("the point (" + std::to_string(x) + ", " + std::to_string(y) +
                             ") lies outside the panel's " + std::to_string(host.screen_width()) + " x " +
                             std::to_string(host.screen_height()) + " pixels")};
  press_end();
  PRESS_BEFORE before = press_before(host);
  PRESS_REPORT press = host.press_start(x, y);
  std::vector<TOKEN_CHANGE> changes;
  token_changes_add(changes, before.tokens, host.tokens());
  press_show(press_record(press, host, before.shown, changes));
  JSON answer = {{"press_record", last_press_record_}, {"repeats", press.repeats}};
  if (press.repeats) {
    auto now = CLOCK::now();
    held_ = HELD{.press = std::move(press),
                 .started = now,
                 .seen = now,
                 .shown_before = std::move(before.shown),
                 .changes = std::move(changes)};
  }
  refresh();
  return {200, answer.dump(-1, ' ', false, JSON::error_handler_t::replace)};
}

void LIVE_LOOP::press_end() { held_.reset(); }

std::string LIVE_LOOP::hover_json(int32_t x, int32_t y) {
  PANEL_HOST& host = session_->host;
  if (x >= host.screen_width() || y >= host.screen_height()) return JSON{{"cursor", "default"}}.dump();
  PRESS_REPORT under = host.hover(x, y);
  // The held button is let go once the pointer leaves its area.
  if (held_ && under.area != held_->press.area) press_end();
  JSON answer = {{"cursor", css_cursor(under.cursor)}, {"help_id", under.help_id}};
  if (under.window) answer["window"] = under.window->ident;
  if (under.gauge) answer["gauge"] = under.gauge->name;
  if (under.area) answer["cursor_name"] = mouse_cursor_name(under.cursor);
  if (under.has_tooltip) answer["tooltip"] = text_cp1252_to_utf8(under.tooltip);
  return answer.dump(-1, ' ', false, JSON::error_handler_t::replace);
}

LIVE_REPLY LIVE_LOOP::handle(const LIVE_INPUT& input) {
  if (input.id) input_id_ = std::max(input_id_, *input.id);
  const LIVE_MESSAGE& message = input.message;
  if (!error_.empty() && !std::holds_alternative<LIVE_PAUSE>(message) && !std::holds_alternative<LIVE_RATE>(message))
    return {409, reply_error("no module runs: " + error_)};
  PANEL_HOST& host = session_->host;
  const LIVE_REPLY done = {200, R"({"ok":true})"};
  // What changes the flight's state: the page hears of it at once.
  auto stated = [&] {
    state_at_ = {};
    return done;
  };
  return std::visit(
      OVERLOADED{
          [&](const LIVE_PRESS& press) { return press_start(press.x, press.y); },
          [&](const LIVE_HOLD&) {
            if (held_) held_->seen = CLOCK::now();
            return done;
          },
          [&](const LIVE_RELEASE&) {
            press_end();
            return done;
          },
          [&](const LIVE_HOVER& hover) { return LIVE_REPLY{200, hover_json(hover.x, hover.y)}; },
          [&](const LIVE_KEYS& keys) {
            const LIVE_CONTROLS& c = keys.controls;
            if (flight_->scenario_playing() && (c.roll || c.pitch || c.rudder || c.throttle)) {
              flight_->take_over();
              notice_send("info", "you have the controls: the scenario stopped at " +
                                      std::to_string(static_cast<int>(flight_->time())) + " s");
            }
            flight_->controls_set(c);
            return done;
          },
          [&](const LIVE_TAKE_OVER&) {
            if (flight_->scenario_playing()) flight_->take_over();
            return done;
          },
          [&](const LIVE_PAUSE& pause) {
            paused_ = pause.paused;
            flown_until_ = CLOCK::now();
            tick_debt_ = 0;
            return stated();
          },
          [&](const LIVE_RATE& rate) {
            rate_ = rate.rate;
            return stated();
          },
          [&](const LIVE_SETTING& given) {
            SCENARIO_SETTING setting;
            setting.kind = given.setting;
            setting.value = given.value;
            setting.source = "the live page";
            if (given.station) {
              auto found = std::find_if(stations_.begin(), stations_.end(),
                                        [&](const NAV_STATION& s) { return s.ident == *given.station; });
              if (found == stations_.end())
                return LIVE_REPLY{400, reply_error("there is no station \"" + *given.station + "\"")};
              setting.station = *found;
            }
            flight_->setting_apply(setting);
            refresh();
            return stated();
          },
          [&](const LIVE_OVERRIDE& hold) {
            std::optional<double> raw;
            if (hold.value) {
              const TOKEN_NAME* name = token_name_of(hold.token);
              raw = *hold.value * (name ? name->raw_per_unit : 1);
            }
            flight_->token_override(hold.token, raw);
            refresh();
            return stated();
          },
          [&](const LIVE_FAILURE& failure) {
            // The page lists the failures by name and those the module
            // reads: any other key would only grow what every page is sent.
            if (failure.failed && !failure_name_of(failure.key) && !failures_read_.count(failure.key) &&
                !host.failures().count(failure.key))
              return LIVE_REPLY{400, reply_error("the failure key " + std::to_string(failure.key) +
                                                 " has no name and no gauge on the panel reads it")};
            if (failure.failed)
              host.failures().insert(failure.key);
            else
              host.failures().erase(failure.key);
            refresh();
            return stated();
          },
          [&](const LIVE_NIGHT& night) {
            night_ = night.night;
            changed_ = true;
            return stated();
          },
          [&](const LIVE_HOTSPOTS& hotspots) {
            hotspots_ = hotspots.shown;
            shown_whole_ = true;
            changed_ = true;
            return stated();
          },
          [&](const LIVE_INSPECT& inspect) {
            if (inspect.gauge >= host.gauges().size())
              return LIVE_REPLY{400, reply_error("the panel has no gauge " + std::to_string(inspect.gauge))};
            return LIVE_REPLY{200, report_gauge_json(host, inspect.gauge, session_->bitmaps_of(inspect.gauge))};
          },
          [&](const LIVE_SCALE& scale) {
            if (scale.scale != scale_) {
              // The session is built at scale_; one that cannot be leaves the
              // panel at the scale it shows.
              double shown = std::exchange(scale_, scale.scale);
              if (!reload("the scale is now " + std::to_string(scale_).substr(0, 4))) scale_ = shown;
            }
            return stated();
          },
      },
      message);
}

void LIVE_LOOP::ticks_fly() {
  auto now = CLOCK::now();
  double elapsed = std::chrono::duration<double>(now - flown_until_).count();
  flown_until_ = now;
  if (paused_) return;
  tick_debt_ += elapsed * rate_ * flight_->ticks_per_second();
  // A loop that falls behind flies the flight slower rather than ever
  // further behind.
  double most = std::max(2.0, rate_ * flight_->ticks_per_second() / 4);
  if (tick_debt_ > most) tick_debt_ = most;
  while (tick_debt_ >= 1) {
    tick_debt_ -= 1;
    flight_->tick();
    changed_ = true;
  }
}

void LIVE_LOOP::repeats_run() {
  if (!held_) return;
  auto now = CLOCK::now();
  if (now - held_->seen > HOLD_QUIET_MAX) {
    press_end();
    return;
  }
  int32_t held_ms = static_cast<int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - held_->started).count());
  PANEL_HOST& host = session_->host;
  bool acted = false;
  while (held_ && held_->next_ms <= held_ms && held_->next_ms <= MOUSE_HOLD_MAX_MS) {
    TOKEN_STORE before = host.tokens();
    host.press_repeat(held_->press, held_->next_ms);
    token_changes_add(held_->changes, before, host.tokens());
    held_->next_ms += MOUSE_REPEAT_MS;
    acted = true;
  }
  if (!acted) return;
  press_show(press_record(held_->press, host, held_->shown_before, held_->changes));
  refresh();
}

void LIVE_LOOP::press_show(const PRESS_RECORD& press) { last_press_record_ = press_json(press); }

void LIVE_LOOP::picture_draw() {
  HOST_SESSION& session = *session_;
  cairo_surface_t* picture = session.renderer.draw(session.host, night_);
  SCREEN_DAMAGE damage = session.renderer.stats().damage;
  if (std::exchange(shown_whole_, false)) {
    damage = screen_damage_whole(cairo_image_surface_get_width(picture), cairo_image_surface_get_height(picture));
    marked_.reset();
  }
  if (hotspots_) picture = marked_.over(picture, damage, session.host, session.fonts);
  shown_ = frame_tiles_next(shown_, picture, damage);
  auto shown = std::make_shared<LIVE_PICTURE>();
  shown->tiles = shown_;
  shown->number = ++pictures_;
  shown->width = cairo_image_surface_get_width(picture);
  shown->height = cairo_image_surface_get_height(picture);
  shown->scale = scale_;
  shown->input_id = input_id_;
  channel_.picture_publish(std::move(shown));
}

void LIVE_LOOP::state_send() {
  JSON state = {{"kind", "state"}, {"paused", paused_}, {"rate", rate_}, {"night", night_},
                {"hotspots", hotspots_}, {"scale", scale_}, {"error", text_cut(error_, NOTICE_BYTES_MAX)}};
  // While a failed module waits to be started again: in how long.
  if (!error_.empty()) state["restart_in"] = std::max(0.0, seconds_of(restart_at_ - CLOCK::now()));
  state["scenario"] = scenario_ ? JSON{{"name", scenario_->name.empty() ? scenario_->source : scenario_->name},
                                       {"playing", flight_->scenario_playing()},
                                       {"duration", scenario_->duration_ms / 1000.0}}
                                : JSON(nullptr);
  state["time"] = flight_->time();
  const AIRCRAFT_STATE& a = flight_->aircraft();
  state["aircraft"] = {{"altitude", a.altitude_ft}, {"speed", a.speed_kt},      {"heading", a.heading},
                       {"bank", a.bank},            {"pitch", a.pitch},         {"vertical_speed", a.vertical_speed_fpm},
                       {"slip", a.slip},            {"fuel", a.fuel_gal},       {"turn_rate", a.turn_rate}};
  state["controls"] = live_message_json(LIVE_KEYS{flight_->controls()});
  const PANEL_HOST& host = session_->host;
  JSON tokens = JSON::array();
  for (uint32_t token : tokens_read_) {
    const TOKEN_NAME* name = token_name_of(token);
    double raw = token_store_get(host.tokens(), token);
    double per = name ? name->raw_per_unit : 1;
    tokens.push_back({{"token", token},
                      {"name", name ? name->name : ""},
                      {"unit", name ? name->unit : "raw"},
                      {"meaning", name ? name->meaning : ""},
                      {"value", finite_or_zero(raw / per)},
                      {"raw", finite_or_zero(raw)},
                      {"overridden", flight_->overrides().count(token) > 0}});
  }
  state["tokens"] = tokens;
  JSON failures = JSON::array();
  std::set<uint32_t> keys = failures_read_;
  for (const FAILURE_NAME& name : FAILURE_NAMES) keys.insert(name.key);
  for (uint32_t key : host.failures()) keys.insert(key);
  for (uint32_t key : keys) {
    const FAILURE_NAME* name = failure_name_of(key);
    failures.push_back({{"key", key},
                        {"name", name ? name->name : std::to_string(key)},
                        {"meaning", name ? name->meaning : ""},
                        {"read", failures_read_.count(key) > 0},
                        {"on", host.failures().count(key) > 0}});
  }
  state["failures"] = failures;
  const COCKPIT_RADIOS& radios = flight_->radios();
  JSON settings = JSON::object();
  for (const LIVE_SETTING_ROW& row : LIVE_SETTINGS) {
    auto station = [](const std::optional<NAV_STATION>& tuned) { return tuned ? JSON(tuned->ident) : JSON(nullptr); };
    switch (row.kind) {
      case SCENARIO_SETTING_KIND::NAV1_STATION: settings[row.name] = station(radios.nav1); break;
      case SCENARIO_SETTING_KIND::NAV2_STATION: settings[row.name] = station(radios.nav2); break;
      // What is aboard, which the fuel token shows unless it is held.
      case SCENARIO_SETTING_KIND::FUEL_QUANTITY: settings[row.name] = a.fuel_gal; break;
      default: {
        const TOKEN_NAME* name = token_name_of(row.token);
        settings[row.name] = finite_or_zero(token_store_get(host.tokens(), row.token) / (name ? name->raw_per_unit : 1));
      }
    }
  }
  state["settings"] = settings;
  JSON stations = JSON::array();
  for (const NAV_STATION& station : stations_) stations.push_back(station.ident);
  state["stations"] = stations;
  JSON windows = JSON::array(), gauges = JSON::array();
  for (const PANEL_WINDOW& window : host.windows()) {
    windows.push_back({{"number", window.number}, {"ident", window.ident}, {"visible", window.visible},
                       {"x", window.x}, {"y", window.y}, {"width", window.width}, {"height", window.height}});
    for (size_t index : window.gauges) {
      const GAUGE_INSTANCE& gauge = *host.gauges()[index];
      gauges.push_back({{"index", index}, {"name", gauge.name}, {"window", window.ident}, {"visible", window.visible},
                        {"x", window.x + gauge.x}, {"y", window.y + gauge.y}, {"width", gauge.width},
                        {"height", gauge.height}, {"design_width", gauge.design_width},
                        {"design_height", gauge.design_height}});
    }
  }
  state["windows"] = windows;
  state["gauges"] = gauges;
  state["screen"] = {host.screen_width(), host.screen_height()};
  state["modules"] = modules_json(session_->loaded());
  state["gaugehost"] = build_version_text();
  state["panel"] = options_.host.panel ? *options_.host.panel : "default panel";
  state["press_record"] = last_press_record_;
  if (scenario_) {
    JSON events = JSON::array();
    for (const FLIGHT_EVENT& event : flight_->events())
      events.push_back({{"at", event.at_ms / 1000.0}, {"text", event.text}});
    state["events"] = events;
  }
  channel_.state_publish(state.dump(-1, ' ', false, JSON::error_handler_t::replace));
}

void LIVE_LOOP::turn() {
  auto now = CLOCK::now();
  bool answered = false;
  try {
    for (LIVE_REQUEST& request : channel_.take()) {
      answered = true;
      LIVE_REPLY reply;
      try {
        reply = handle(request.input);
      } catch (const MODULE_ERROR&) {
        request.reply.set_value({500, reply_error("the module failed while it acted on this")});
        throw;
      } catch (const std::exception& e) {
        reply = {400, reply_error(e.what())};
      }
      request.reply.set_value(std::move(reply));
    }
    if (error_.empty()) {
      ticks_fly();
      repeats_run();
    }
  } catch (const MODULE_ERROR& e) {
    crashed(e.what());
  }
  if (now - watched_at_ >= WATCH_EVERY) {
    watched_at_ = now;
    if (files_changed()) reload("the module or panel file changed");
  }
  restart_if_due();
  // What the page asked for is drawn at once; the flight's own changes
  // at most LIVE_FPS times a second.
  if (error_.empty() && changed_ && (answered || now - drawn_at_ >= DRAW_EVERY)) {
    drawn_at_ = now;
    changed_ = false;
    try {
      session_->host.surfaces_fetch();
      picture_draw();
    } catch (const MODULE_ERROR& e) {
      crashed(e.what());
    }
  }
  if (now - state_at_ >= (paused_ ? STATE_EVERY * 8 : STATE_EVERY)) {
    state_at_ = now;
    state_send();
  }
}

void LIVE_LOOP::run(const std::atomic<bool>& stop) {
  while (!stop && !channel_.closed()) {
    turn();
    // The next thing due: a tick, a repeat, a picture, a look at the files.
    auto now = CLOCK::now();
    auto next = now + WATCH_EVERY;
    if (!paused_ && error_.empty()) {
      double wait = std::max(0.0, (1 - tick_debt_) / (rate_ * flight_->ticks_per_second()));
      next = std::min(next, now + std::chrono::duration_cast<CLOCK::duration>(std::chrono::duration<double>(wait)));
    }
    if (held_) next = std::min(next, held_->started + std::chrono::milliseconds(held_->next_ms));
    if (!error_.empty()) next = std::min(next, std::max(now, restart_at_));
    if (changed_) next = std::min(next, drawn_at_ + DRAW_EVERY);
    channel_.wait_input(next);
  }
}

int command_live(const LIVE_OPTIONS& options, std::ostream& out, std::ostream& err, const std::atomic<bool>& stop) {
  if (options.port < 1 || options.port > 65535) throw HOST_INPUT_ERROR("--port must be from 1 to 65535");
  LIVE_CHANNEL channel;
  LIVE_LOOP loop(options, channel, err);
  LIVE_SERVER server(channel, options.bind, options.port);
  if (server.port() != options.port)
    out << "gaugehost: port " << options.port << " is taken; serving on " << server.port() << " instead\n";
  bool loopback_only = options.bind.rfind("127.", 0) == 0 || options.bind == "::1" || options.bind == "localhost";
  if (!loopback_only)
    err << "gaugehost: WARNING: serving on " << options.bind
        << ": the panel can be seen and driven from other machines that reach this address\n";
  server.start();
  out << "gaugehost live: open " << server.url() << " (Ctrl-C stops)" << std::endl;
  loop.run(stop);
  server.stop();
  out << "gaugehost live: stopped" << std::endl;
  return 0;
}
