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
#include "host/core/hex_text.h"
#include "host/core/host_error.h"
#include "host/core/mouse_areas.h"
#include "host/core/panel_events.h"
#include "host/core/press_record.h"
#include "host/live/live_server.h"
#include "host/render/hotspot_painter.h"
#include "host/report/contact_sheet.h"
#include "host/report/flight_page.h"
#include "host/report/panel_state_json.h"
#include "host/report/press_description.h"
#include "host/session/host_state.h"
#include "host/sim/flight_player.h"
#include "host/system/paths.h"
#include "host/system/process.h"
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
// What the page asked for shows in its state at once, but the state goes
// no more often than this, whatever comes.
constexpr auto STATE_EVERY_LEAST = 40ms;
// Paused, a change is drawn on until nothing moves, or this long: a
// module whose gauges never come to rest is not drawn for ever.
constexpr auto SETTLE_MOST = 10s;
// A turn flies a scenario toward the moment sought for this long, then
// answers the page and draws what it reached.
constexpr auto SEEK_TURN = 50ms;
// Pictures are asked for at scales this close to the one drawn are not
// drawn anew: a page's own rounding is no reason to redraw.
constexpr double SCALE_SAME = 0.005;
// The most pixels a picture has, however large the page: the default
// panel at LIVE_DRAW_SCALE_MAX.
constexpr double PICTURE_PIXELS_MAX = 1024.0 * 768 * LIVE_DRAW_SCALE_MAX * LIVE_DRAW_SCALE_MAX;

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

// The stations the scenario's settings mention, in their order. Settings may name a station
// repeatedly; the first with an ident is kept, so the page's list has no duplicates and handle()
// finds one match.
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

// JSON has no way to write infinity or NaN, so the page gets 0 for them and can count on a number.
double finite_or_zero(double value) { return std::isfinite(value) ? value : 0; }

// What a press of a child area does, as `click` names it: its event by
// name, or the gauge's mouse function, repeated while held.
std::string area_does(const MOUSERECT& child) {
  if (!(child.mouse_flags & MOUSE_LEFTSINGLE)) return "takes no left press";
  std::string does;
  if (child.event_id) {
    const char* name = panel_event_name(child.event_id);
    does = name ? name : "sends event " + hex_text(child.event_id);
  }
  if (child.action.function) does += (does.empty() ? "" : ", and ") + std::string("runs the gauge's mouse function");
  if (does.empty()) does = "does nothing";
  if (child.mouse_flags & MOUSE_REPEAT) does += ", again and again while held";
  return does;
}

// One lambda for each kind of message.
template <typename... F>
struct OVERLOADED : F... {
  using F::operator()...;
};

}  // namespace

LIVE_LOOP::LIVE_LOOP(const LIVE_OPTIONS& options, LIVE_CHANNEL& channel, std::ostream& err)
    : options_(options), channel_(channel) {
  start_ = options_check(options_.host);
  if (options_.host.cold)
    throw HOST_INPUT_ERROR("live flies the aircraft from level flight; --cold is for render, click and list --json");
  if (options_.start_now && !options_.scenario) throw HOST_INPUT_ERROR("--start-now plays a --scenario; none is given");
  if (options_.scenario) scenario_ = scenario_read(*options_.scenario);
  stations_ = stations_of(scenario_ ? *scenario_ : default_flight());
  night_ = options_.host.night;
  hotspots_ = options_.host.hotspots;
  page_awaited_ = scenario_ && !options_.start_now;
  paused_ = !scenario_ || page_awaited_;

  session_ = session_open(err);
  PANEL_HOST& host = session_->host;
  for (const PANEL_WINDOW& window : host.windows()) windows_start_.push_back(window.visible);
  for (uint32_t key : start_.fails) host.failures().insert(key);
  if (start_.plan) gps_plan_write(host.gps(), start_.plan->plan, start_.plan->active_waypoint);
  flight_ = std::make_unique<LIVE_FLIGHT>(host, scenario_, flight_ticks_per_second(LIVE_FPS));
  for (auto [token, raw] : start_.sets) flight_->token_override(token, raw);
  GAUGE_INPUTS inputs = state_frame(host, start_, err);
  tokens_read_ = inputs.tokens;
  failures_read_ = inputs.failure_keys;
  flight_->tick();
  files_watch();
  flown_until_ = drawn_at_ = state_at_ = watched_at_ = CLOCK::now();
}

LIVE_LOOP::~LIVE_LOOP() = default;

// At the layout's scale of the command line, whatever the pages ask for:
// that is the renderer's.
std::unique_ptr<HOST_SESSION> LIVE_LOOP::session_open(std::ostream& err) {
  auto session = std::make_unique<HOST_SESSION>(options_.host, err, true);
  session->renderer.bitmaps_check(session->host);
  session->renderer.draw_scale_set(draw_scale_);
  return session;
}

// What the pilot and the page set lives in the host's stores; the new
// session starts from them, so the flight goes on as it was.
void LIVE_LOOP::session_carry(HOST_SESSION& from, HOST_SESSION& to) {
  for (const auto& [token, value] : from.host.tokens().values) token_store_set(to.host.tokens(), token, value);
  for (uint32_t key : from.host.failures()) to.host.failures().insert(key);
  to.host.gps() = from.host.gps();
}

LIVE_LOOP::FILE_STAMP LIVE_LOOP::file_stamp(const std::filesystem::path& path) {
  FILE_STAMP now;
  now.problem = file_problem(path);
  if (!now.problem.empty()) return now;
  std::error_code error;
  now.time = std::filesystem::last_write_time(path, error);
  now.size = std::filesystem::file_size(path, error);
  return now;
}

void LIVE_LOOP::files_watch() {
  watched_.clear();
  for (const auto& module : session_->modules)
    watched_.push_back({path_of(module->path), true, file_stamp(path_of(module->path)), std::nullopt});
  if (options_.host.panel)
    watched_.push_back(
        {path_of(*options_.host.panel), false, file_stamp(path_of(*options_.host.panel)), std::nullopt});
}

// A file that changed and has held still for one look is ready. One that
// became something a module or panel cannot be is said of until it is put
// right, and the session runs on: a module's runner holds the file it
// mapped, even when the file is gone.
std::string LIVE_LOOP::files_changed() {
  std::string ready;
  std::vector<WATCHED> before = watched_;
  files_watch();
  for (size_t i = 0; i < watched_.size() && i < before.size(); ++i) {
    WATCHED& file = watched_[i];
    FILE_STAMP now = file.stamp;
    file.stamp = before[i].stamp;
    std::string cause = "file " + path_text(file.path);
    if (now.problem.empty()) problem_clear(cause);
    if (now == file.stamp) continue;
    if (!before[i].pending || !(now == *before[i].pending)) {
      file.pending = now;
      continue;
    }
    if (now.problem.empty()) {
      ready += (ready.empty() ? "" : "; ") + path_text(file.path) +
               (file.module ? ": the module file changed while it was loaded" : ": the panel file changed");
      continue;
    }
    file.stamp = now;
    std::string path = path_text(file.path);
    if (now.problem == "is gone")
      problem_set(cause, file.module ? path + ": the module file was removed while it was loaded; the module runs on as "
                                              "it was loaded, and is loaded again once the file is back"
                                     : path + ": the panel file was removed; the panel runs on as it was read, and is "
                                              "read again once the file is back");
    else
      problem_set(cause, path + " " + now.problem + ", so it is not loaded again; " +
                             (error_.empty() ? "the one loaded before runs on" : "no module runs"));
  }
  return ready;
}

std::string LIVE_LOOP::module_file_change() const {
  for (const WATCHED& file : watched_)
    if (file.module && !(file_stamp(file.path) == file.stamp))
      return path_text(file.path) + (std::filesystem::exists(file.path)
                                         ? ": the module file changed while it was loaded"
                                         : ": the module file was removed while it was loaded");
  return "";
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
    problem_set("reload", why + ", but " + e.what() + "; the module loaded before runs on");
    return false;
  }
  held_.reset();
  flight_->host_set(fresh->host);
  session_ = std::move(fresh);
  shown_whole_ = true;
  // A panel of another size may take another scale.
  draw_scale_choose();
  tokens_read_ = inputs.tokens;
  failures_read_ = inputs.failure_keys;
  files_watch();
  bool was_down = !error_.empty();
  error_.clear();
  problem_clear("reload");
  running_since_ = CLOCK::now();
  if (!was_down) failures_ = 0;
  std::string warnings = warnings_text(said.str());
  notice_send("reload", why + ": reloaded, with the flight kept, in a new runner" +
                            (warnings.empty() ? "" : " (" + warnings + ")"));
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
// keeps failing. A module whose file changed under it is not to blame:
// its runner read a file being written, and it is loaded again at once.
void LIVE_LOOP::crashed(const std::string& what) {
  held_.reset();
  auto now = CLOCK::now();
  if (std::string changed = module_file_change(); !changed.empty()) {
    error_ = changed;
    restart_at_ = now;
    reload(changed);
    return;
  }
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

void LIVE_LOOP::problem_set(const std::string& cause, const std::string& text) {
  std::string& held = problems_[cause];
  if (held == text) return;
  held = text;
  state_due_ = true;
}

void LIVE_LOOP::problem_clear(const std::string& cause) {
  if (problems_.erase(cause)) state_due_ = true;
}

void LIVE_LOOP::refresh() {
  if (!error_.empty()) return;
  flight_->refresh();
  changed_ = true;
  state_due_ = true;
  if (paused_) {
    settling_ = true;
    settle_until_ = CLOCK::now() + SETTLE_MOST;
  }
}

// A frame more without flying on: the needles the host moves a step a
// frame go on toward what they show.
void LIVE_LOOP::settle_step() {
  if (!settling_ || !paused_ || seek_to_ || !error_.empty()) {
    settling_ = false;
    return;
  }
  auto now = CLOCK::now();
  if (now - drawn_at_ < DRAW_EVERY || pages_.empty()) return;
  if (now > settle_until_) {
    settling_ = false;
    return;
  }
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
  if (under.child) answer["does"] = area_does(*under.area->rect);
  return answer.dump(-1, ' ', false, JSON::error_handler_t::replace);
}

LIVE_REPLY LIVE_LOOP::handle(const LIVE_INPUT& input) {
  if (input.id) input_id_ = std::max(input_id_, *input.id);
  const LIVE_MESSAGE& message = input.message;
  if (!error_.empty() && !std::holds_alternative<LIVE_PAUSE>(message) && !std::holds_alternative<LIVE_RATE>(message) &&
      !std::holds_alternative<LIVE_SCALE>(message))
    return {409, reply_error("no module runs: " + error_)};
  PANEL_HOST& host = session_->host;
  const LIVE_REPLY done = {200, R"({"ok":true})"};
  // What changes the flight's state: the page hears of it at once.
  auto stated = [&] {
    state_due_ = true;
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
            bool flying = c.roll || c.pitch || c.rudder || c.throttle;
            if (flying && flight_->scenario_playing()) {
              flight_->take_over();
              seek_to_.reset();
              notice_send("info", "you have the controls: the scenario stopped at " + clock_text(flight_->time()) +
                                      "; \"Resume the scenario\" gives it back");
            }
            // A key that flies the aircraft means to fly it now.
            if (flying && paused_) {
              pause_set(false);
              notice_send("info", "flying again: a flying key resumes a paused flight");
            }
            flight_->controls_set(c);
            return stated();
          },
          [&](const LIVE_TAKE_OVER&) {
            if (flight_->scenario_playing()) flight_->take_over();
            seek_to_.reset();
            return stated();
          },
          [&](const LIVE_PAUSE& pause) {
            pause_set(pause.paused);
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
            scales_asked_[input.page.value_or(0)] = scale.scale;
            draw_scale_choose();
            return done;
          },
          [&](const LIVE_SEEK& seek) {
            if (!scenario_) return LIVE_REPLY{409, reply_error("there is no scenario to seek in: gaugehost live flies "
                                                               "one given with --scenario")};
            if (seek.t * 1000 > scenario_->duration_ms)
              return LIVE_REPLY{400, reply_error("the scenario lasts " + clock_text(scenario_->duration_ms / 1000.0) +
                                                 ": there is no " + clock_text(seek.t) + " in it")};
            scenario_seek(seek.t);
            return stated();
          },
          [&](const LIVE_RESUME&) {
            if (!scenario_) return LIVE_REPLY{409, reply_error("there is no scenario to resume: gaugehost live flies "
                                                               "one given with --scenario")};
            if (!flight_->scenario_playing()) scenario_seek(std::min(flight_->time(), scenario_->duration_ms / 1000.0));
            return stated();
          },
      },
      message);
}

void LIVE_LOOP::pause_set(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  page_awaited_ = false;
  flown_until_ = CLOCK::now();
  tick_debt_ = 0;
  // Time stops, and what was on its way comes to rest.
  if (paused_) refresh();
}

void LIVE_LOOP::pages_follow() {
  std::set<uint64_t> pages = channel_.pages();
  uint64_t joined = channel_.pages_joined();
  if (pages == pages_ && joined == pages_joined_) return;
  bool came = joined != pages_joined_;
  pages_ = std::move(pages);
  pages_joined_ = joined;
  std::erase_if(scales_asked_, [&](const auto& asked) { return !pages_.count(asked.first); });
  draw_scale_choose();
  if (!came) return;
  // The newcomer is sent a picture of now and the state at once.
  changed_ = true;
  state_due_ = true;
  if (page_awaited_) pause_set(false);
}

// The largest scale a page asks for, so every page can show it sharp (a
// smaller page shrinks it), within what a picture may take.
void LIVE_LOOP::draw_scale_choose() {
  double asked = 1;
  if (!scales_asked_.empty()) {
    asked = 0;
    for (const auto& [page, scale] : scales_asked_) asked = std::max(asked, scale);
  }
  const PANEL_HOST& host = session_->host;
  double width = std::max(1, host.screen_width()), height = std::max(1, host.screen_height());
  double most = std::min({LIVE_DRAW_SCALE_MAX / options_.host.scale, std::sqrt(PICTURE_PIXELS_MAX / (width * height)),
                          (HOST_PICTURE_SIDE_MAX - 1) / std::max(width, height)});
  double scale = std::clamp(asked, std::min(LIVE_DRAW_SCALE_MIN, most), most);
  if (std::fabs(scale - draw_scale_) <= SCALE_SAME * draw_scale_) return;
  draw_scale_ = scale;
  session_->renderer.draw_scale_set(draw_scale_);
  changed_ = true;
  state_due_ = true;
}

void LIVE_LOOP::scenario_seek(double t) {
  held_.reset();
  if (!flight_->scenario_playing() || t < flight_->time()) {
    // As the command line began it: the stores, the windows, the holds.
    PANEL_HOST& host = session_->host;
    std::vector<uint32_t> tokens;
    for (const auto& [token, value] : host.tokens().values) tokens.push_back(token);
    for (uint32_t token : tokens) token_store_set(host.tokens(), token, 0);
    host.failures().clear();
    for (uint32_t key : start_.fails) host.failures().insert(key);
    gps_records_reset(host.gps());
    if (start_.plan) gps_plan_write(host.gps(), start_.plan->plan, start_.plan->active_waypoint);
    for (size_t i = 0; i < windows_start_.size() && i < host.windows().size(); ++i)
      host.window_visible_set(i, windows_start_[i]);
    flight_->scenario_restart();
    for (auto [token, raw] : start_.sets) flight_->token_override(token, raw);
    scenario_presses_shown_ = 0;
    last_press_record_ = nullptr;
    flight_->tick();
  }
  seek_to_ = t;
  changed_ = true;
}

// Flown as fast as the module goes, a turn's share at a time, so the
// pages are answered and shown how far it got on the way.
void LIVE_LOOP::seek_step() {
  if (!seek_to_) return;
  auto until = CLOCK::now() + SEEK_TURN;
  int64_t target = std::llround(*seek_to_ * flight_->ticks_per_second());
  while (flight_->scenario_playing() && std::llround(flight_->time() * flight_->ticks_per_second()) < target &&
         CLOCK::now() < until)
    flight_->tick();
  changed_ = true;
  if (flight_->scenario_playing() && std::llround(flight_->time() * flight_->ticks_per_second()) < target) return;
  seek_to_.reset();
  flown_until_ = CLOCK::now();
  tick_debt_ = 0;
  refresh();
}

void LIVE_LOOP::scenario_presses_show() {
  const std::vector<FLIGHT_PRESS_RECORD>& presses = flight_->presses();
  int64_t now_ms = std::llround(flight_->time() * 1000);
  size_t done = scenario_presses_shown_;
  while (done < presses.size() && presses[done].until_ms <= now_ms) ++done;
  if (done == scenario_presses_shown_) return;
  scenario_presses_shown_ = done;
  last_press_record_ = flight_press_json(presses[done - 1]);
  state_due_ = true;
}

void LIVE_LOOP::ticks_fly() {
  auto now = CLOCK::now();
  double elapsed = std::chrono::duration<double>(now - flown_until_).count();
  flown_until_ = now;
  if (paused_ || seek_to_) return;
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
  if (hotspots_) picture = marked_.over(picture, damage, session.host, session.fonts, draw_scale_);
  shown_ = frame_tiles_next(shown_, picture, damage);
  auto shown = std::make_shared<LIVE_PICTURE>();
  shown->tiles = shown_;
  shown->number = ++pictures_;
  shown->width = cairo_image_surface_get_width(picture);
  shown->height = cairo_image_surface_get_height(picture);
  shown->scale = draw_scale_;
  shown->screen_width = session.host.screen_width();
  shown->screen_height = session.host.screen_height();
  shown->input_id = input_id_;
  channel_.picture_publish(std::move(shown));
}

void LIVE_LOOP::state_send() {
  JSON state = {{"kind", "state"}, {"paused", paused_}, {"rate", rate_}, {"night", night_}, {"hotspots", hotspots_},
                {"scale", draw_scale_}, {"layout_scale", options_.host.scale},
                {"error", text_cut(error_, NOTICE_BYTES_MAX)}};
  // While a failed module waits to be started again: in how long.
  if (!error_.empty()) state["restart_in"] = std::max(0.0, seconds_of(restart_at_ - CLOCK::now()));
  // What is wrong now, each until it is put right: the pages show these
  // and take them down when they are gone.
  JSON problems = JSON::array();
  if (!error_.empty())
    problems.push_back({{"cause", "module"}, {"text", "no module runs: " + text_cut(error_, NOTICE_BYTES_MAX)}});
  for (const auto& [cause, text] : problems_) problems.push_back({{"cause", cause}, {"text", text}});
  state["problems"] = problems;
  state["scenario"] = scenario_ ? JSON{{"name", scenario_->name.empty() ? scenario_->source : scenario_->name},
                                       {"playing", flight_->scenario_playing()},
                                       {"duration", scenario_->duration_ms / 1000.0},
                                       {"seeking", seek_to_ ? JSON(*seek_to_) : JSON(nullptr)}}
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
  pages_follow();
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
      seek_step();
      ticks_fly();
      repeats_run();
      settle_step();
      scenario_presses_show();
    }
  } catch (const MODULE_ERROR& e) {
    crashed(e.what());
  }
  if (now - watched_at_ >= WATCH_EVERY) {
    watched_at_ = now;
    if (std::string changed = files_changed(); !changed.empty()) reload(changed);
  }
  restart_if_due();
  // Nothing is drawn or said while no page watches. What a page asked for
  // is drawn at once; the flight's own changes at most LIVE_FPS times a
  // second.
  if (pages_.empty()) return;
  if (error_.empty() && changed_ && (answered || now - drawn_at_ >= DRAW_EVERY)) {
    drawn_at_ = now;
    changed_ = false;
    try {
      session_->host.surfaces_fetch();
      picture_draw();
      // Paused, the drawing stops once a frame moved nothing.
      const PANEL_DRAW_STATS& drawn = session_->renderer.stats();
      if (settling_ && drawn.layers_drawn == 0 && !drawn.composited) {
        settling_ = false;
        state_due_ = true;
      }
    } catch (const MODULE_ERROR& e) {
      crashed(e.what());
    }
  }
  auto since = now - state_at_;
  if ((state_due_ && since >= STATE_EVERY_LEAST) || since >= (paused_ ? STATE_EVERY * 8 : STATE_EVERY)) {
    state_at_ = now;
    state_due_ = false;
    state_send();
  }
}

void LIVE_LOOP::run(const std::atomic<bool>& stop) {
  while (!stop && !channel_.closed()) {
    turn();
    // The next thing due: a tick, a repeat, a picture, the state, a look
    // at the files.
    auto now = CLOCK::now();
    auto next = now + WATCH_EVERY;
    if (!paused_ && error_.empty()) {
      double wait = std::max(0.0, (1 - tick_debt_) / (rate_ * flight_->ticks_per_second()));
      next = std::min(next, now + std::chrono::duration_cast<CLOCK::duration>(std::chrono::duration<double>(wait)));
    }
    if (seek_to_) next = now;
    if (!error_.empty()) next = std::min(next, std::max(now, restart_at_));
    if (held_) next = std::min(next, held_->started + std::chrono::milliseconds(held_->next_ms));
    if (!pages_.empty()) {
      if (changed_ || settling_) next = std::min(next, drawn_at_ + DRAW_EVERY);
      if (state_due_) next = std::min(next, state_at_ + STATE_EVERY_LEAST);
    }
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
  if (options.open)
    if (std::string failure = browser_open(server.url()); !failure.empty())
      err << "gaugehost: warning: cannot open " << server.url() << " in a browser: " << failure << "\n";
  loop.run(stop);
  server.stop();
  out << "gaugehost live: stopped" << std::endl;
  return 0;
}
