/*
 * Flies a scenario tick by tick on a panel host. The constructor resolves each press to a screen
 * point and merges settings, notes, failures and presses into one time-ordered action list; each
 * tick then runs the actions that are due, advances the aircraft and writes its readings to the
 * host. Ticks may be sent ahead of the module's answers, each with a snapshot of the player, and
 * settling them rewinds to a snapshot and flies again whatever the host did not run. The scenario
 * is held by reference and indexed throughout, so it must outlive the player with its lists
 * unchanged.
 */
#include "host/sim/flight_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/core/host_error.h"
#include "host/core/name_suggest.h"
#include "host/core/panel_events.h"
#include "model/token_names.h"

namespace {

std::string number_text(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}


// The gauge by its name as given, or else in any case when only one
// gauge of the panel's has that name.
const PANEL_WINDOW* window_holding(const PANEL_HOST& host, const SCENARIO_POINT& point, size_t& gauge_index) {
  // The exact pass comes first, so a gauge spelled just as asked wins even when another differs
  // from it only in case.
  for (bool exact : {true, false}) {
    const PANEL_WINDOW* found = nullptr;
    std::string found_name;
    for (const PANEL_WINDOW& window : host.windows()) {
      if (point.window && window.id != point.window) continue;
      for (size_t index : window.gauges) {
        const std::string& name = host.gauges()[index]->name;
        bool same = exact ? name == point.gauge : name_equal_any_case(name, point.gauge);
        // Several gauges of one name are no conflict: the first found, in window order, is taken.
        if (!same || (found && name == found_name)) continue;
        // Reached only in the any-case pass: asked for "altimeter", a panel with both "Altimeter"
        // and "ALTIMETER" gives null. gauge_index may have been written by then, so it counts only
        // with a non-null result.
        if (found) return nullptr;  // two gauges differ only in case
        found = &window;
        found_name = name;
        gauge_index = index;
      }
    }
    if (found) return found;
  }
  return nullptr;
}

std::vector<std::string> panel_gauge_names(const PANEL_HOST& host) {
  std::vector<std::string> names;
  for (const auto& gauge : host.gauges()) names.push_back(gauge->name);
  return names;
}

}  // namespace

// Has to run before a FLIGHT_PLAYER is built on the scenario: the constructor throws on a gauge it
// can't find, and the player's actions index into the list rebuilt here. Presses given as screen
// points are kept without a check.
std::vector<std::string> scenario_presses_on_panel(SCENARIO& scenario, const PANEL_HOST& host) {
  std::vector<std::string> dropped;
  std::vector<SCENARIO_PRESS> kept;
  for (SCENARIO_PRESS& press : scenario.presses) {
    size_t index = 0;
    if (press.point.on_gauge && !window_holding(host, press.point, index))
      dropped.push_back(press.source + ": the click at " + number_text(press.at_ms / 1000.0, 1) + " s on \"" +
                        press.point.gauge + "\" is skipped: the panel has no such gauge");
    else
      kept.push_back(std::move(press));
  }
  scenario.presses = std::move(kept);
  return dropped;
}

// Divides rounding up, so the result is the smallest multiple of fps that reaches 18: 10 gives 2
// ticks a picture and 20 a second, while 30 gives 1 and 30. fps must be positive.
int flight_ticks_per_second(int fps) {
  int per_picture = (FLIGHT_MIN_TICKS_PER_SECOND + fps - 1) / fps;
  return fps * std::max(per_picture, 1);
}

std::string failure_key_text(uint32_t key) {
  const FAILURE_NAME* name = failure_name_of(key);
  return name ? std::string(name->name) + " (" + std::to_string(key) + ")" : std::to_string(key);
}

// Throws on a bad tick rate or press before it writes anything to the host; the starting settings
// and the flight plan go in last.
FLIGHT_PLAYER::FLIGHT_PLAYER(PANEL_HOST& host, const SCENARIO& scenario, int ticks_per_second)
    : host_(&host),
      scenario_(scenario),
      ticks_per_second_(ticks_per_second),
      aircraft_(scenario.profile, scenario.start, scenario.start_heading, STANDARD_DAY_FUEL_GAL) {
  if (ticks_per_second_ <= 0 || ticks_per_second_ > 1000)
    throw HOST_INPUT_ERROR("the host updates its gauges 1 to 1000 times a second");
  // Rounded up so that the last tick falls at or after the scenario's end and no action due by
  // then is missed: 1,001 ms at 18 ticks a second gives tick 19, at about 1,056 ms.
  last_tick_ = (scenario.duration_ms * ticks_per_second_ + 999) / 1000;

  // Every press lands somewhere on the screen, or the scenario is wrong.
  for (const SCENARIO_PRESS& press : scenario.presses) {
    int32_t x, y;
    if (press.point.on_gauge) {
      size_t index = 0;
      const PANEL_WINDOW* window = window_holding(host, press.point, index);
      if (!window)
        throw HOST_INPUT_ERROR(press.source + ": the panel has no gauge \"" + press.point.gauge + "\"" +
                               (press.point.window ? " on window " + std::to_string(*press.point.window) : "") +
                               name_did_you_mean(press.point.gauge, panel_gauge_names(host)));
      const GAUGE_INSTANCE& gauge = *host.gauges()[index];
      // Off the gauge, the press would land on whatever lies beside it.
      if (!(press.point.x >= 0 && press.point.y >= 0 && press.point.x < gauge.design_width &&
            press.point.y < gauge.design_height))
        throw HOST_INPUT_ERROR(press.source + ": \"at\" [" + number_text(press.point.x, 0) + ", " +
                               number_text(press.point.y, 0) + "] lies outside gauge \"" + gauge.name +
                               "\", whose background is " + number_text(gauge.design_width, 0) + " x " +
                               number_text(gauge.design_height, 0) + " pixels");
      // The point is in the gauge's design pixels, so it is scaled to the gauge's drawn size and
      // then shifted by the gauge's and window's corners: 10.7 at an adjust of 1.5 lands 16 pixels
      // in.
      x = window->x + gauge.x + static_cast<int32_t>(std::floor(press.point.x * gauge.x_adjust));
      y = window->y + gauge.y + static_cast<int32_t>(std::floor(press.point.y * gauge.y_adjust));
    } else {
      x = static_cast<int32_t>(std::floor(press.point.x * host.scale()));
      y = static_cast<int32_t>(std::floor(press.point.y * host.scale()));
    }
    // Left and top edges count as inside, right and bottom ones do not, so a window 100 wide at x
    // = 0 takes 0 to 99.
    bool inside = false;
    for (const PANEL_WINDOW& w : host.windows())
      inside |= x >= w.x && x < w.x + w.width && y >= w.y && y < w.y + w.height;
    if (!inside)
      throw HOST_INPUT_ERROR(press.source + ": the click at screen point (" + std::to_string(x) + ", " +
                             std::to_string(y) + ") lies outside every window of the panel");
    // One point for each press, in the same order: an action's index finds both the press and its
    // point.
    points_.emplace_back(x, y);
  }

  // Everything the scenario does, in time order; at one time, settings
  // first, then notes, failures and presses, each in the scenario's order.
  for (size_t i = 0; i < scenario.settings.size(); ++i)
    actions_.push_back({scenario.settings[i].at_ms, ACTION_KIND::SETTING, i});
  for (size_t i = 0; i < scenario.notes.size(); ++i)
    actions_.push_back({scenario.notes[i].at_ms, ACTION_KIND::NOTE, i});
  for (size_t i = 0; i < scenario.failures.size(); ++i)
    actions_.push_back({scenario.failures[i].at_ms, ACTION_KIND::FAILURE, i});
  for (size_t i = 0; i < scenario.presses.size(); ++i) {
    const SCENARIO_PRESS& press = scenario.presses[i];
    actions_.push_back({press.at_ms, ACTION_KIND::PRESS_START, i});
    // The offset from the press's start is kept as well as the absolute time, since the host is
    // told how long the button has been down. A repeat falling exactly on the release still runs,
    // ahead of it.
    for (int32_t at = MOUSE_REPEAT_MS; at <= press.hold_ms; at += MOUSE_REPEAT_MS)
      actions_.push_back({press.at_ms + at, ACTION_KIND::PRESS_REPEAT, i, at});
    actions_.push_back({press.at_ms + press.hold_ms, ACTION_KIND::PRESS_END, i});
  }
  // Stability matters: a click with no hold has its start and end at the same millisecond, and the
  // end must stay behind the start.
  std::stable_sort(actions_.begin(), actions_.end(),
                   [](const ACTION& a, const ACTION& b) { return a.at_ms < b.at_ms; });

  // The cockpit before the first keyframe sets anything.
  cockpit_settings_start(host.tokens());
  gps_plan_write(host.gps(), scenario.plan, scenario.active_waypoint);
}

void gps_plan_write(GPS_RECORDS& gps, const std::vector<SCENARIO_WAYPOINT>& waypoints, uint32_t active) {
  std::vector<GPS_WAYPOINT> plan;
  for (const SCENARIO_WAYPOINT& w : waypoints) {
    // Zeroed first, and at most one byte less than the field is copied, so a long ident is cut and
    // still ends in a null.
    GPS_WAYPOINT entry = {};
    entry.kind = GPS_WAYPOINT_KIND_DRAWN;
    entry.position = earth_position_words(w.position, w.altitude_ft * METRES_PER_FOOT);
    entry.altitude = w.altitude_ft * METRES_PER_FOOT;
    std::copy_n(w.ident.begin(), std::min<size_t>(w.ident.size(), sizeof entry.ident - 1), entry.ident);
    plan.push_back(entry);
  }
  gps_records_set_plan(gps, plan);
  // Stored as given; an index at or past the plan's count makes cockpit_gps_write report no valid
  // waypoint.
  gps.data.active_waypoint = active;
}

// Settles first, so that this tick's actions meet the panel as the module's answers left it.
void FLIGHT_PLAYER::tick() {
  settle();
  tick_fly();
  host_->frame();
}

// Events are only appended, so their count is enough to undo them. The held press and its records
// are left out because a tick that touches them is not sent ahead.
FLIGHT_PLAYER::TICK_START FLIGHT_PLAYER::tick_start() const {
  return {next_tick_, next_action_, events_.size(), aircraft_.state(), radios_};
}

// Uses the same due test as tick_fly, and the two must agree, or a press could run in a tick sent
// ahead. At 18 ticks a second an action at 100 ms is first due at tick 2, about 111 ms.
bool FLIGHT_PLAYER::presses_due() const {
  for (size_t a = next_action_; a < actions_.size() && actions_[a].at_ms * ticks_per_second_ <= next_tick_ * 1000; ++a)
    if (actions_[a].kind == ACTION_KIND::PRESS_START || actions_[a].kind == ACTION_KIND::PRESS_REPEAT ||
        actions_[a].kind == ACTION_KIND::PRESS_END)
      return true;
  return false;
}

// Repeats the conditions under which tick_ahead settles, so a change to either belongs in both.
bool FLIGHT_PLAYER::tick_waits() const {
  size_t most = host_->frames_ahead_max();
  return most == 0 || ahead_.size() >= most || presses_due();
}

void FLIGHT_PLAYER::tick_ahead() {
  size_t most = host_->frames_ahead_max();
  if (most == 0 || presses_due()) return tick();
  if (ahead_.size() >= most) settle();
  // The snapshot has to come before tick_fly, which moves the tick, the next action, the events
  // and the aircraft on.
  ahead_.push_back(tick_start());
  tick_fly();
  host_->frame_ahead();
}

// Loops until the host has run everything sent. With four ticks ahead and two run, the first two
// stand, the last two are flown and sent again, and the next pass asks about those.
void FLIGHT_PLAYER::settle() {
  while (!ahead_.empty()) {
    size_t ran = 0;
    try {
      ran = host_->frames_settle();
    } catch (...) {
      // The host has let go of them: the flight goes no further.
      ahead_.clear();
      throw;
    }
    if (ran >= ahead_.size()) {
      ahead_.clear();
      return;
    }
    // The module's answer to tick `ran - 1` changed what the ticks after
    // were made from: they are flown again from where they began, on the
    // stores as that answer left them, as if they had waited for it.
    std::vector<TICK_START> again(ahead_.begin() + static_cast<ptrdiff_t>(ran), ahead_.end());
    ahead_.clear();
    const TICK_START& start = again.front();
    next_tick_ = start.tick;
    next_action_ = start.next_action;
    // Drops the events the undone ticks added; their actions run again and add them anew.
    events_.resize(start.events);
    aircraft_.state_restore(start.aircraft);
    radios_ = start.radios;
    for (size_t k = 0; k < again.size(); ++k) {
      // A fresh snapshot is taken each time, since the tick may now start from a different state,
      // for example with the fuel selector turned off.
      ahead_.push_back(tick_start());
      tick_fly();
      host_->frame_ahead();
    }
  }
}

void FLIGHT_PLAYER::host_set(PANEL_HOST& host) {
  // The ticks ahead were sent to the old host, so their answers must be taken in before the
  // pointer changes.
  settle();
  host_ = &host;
  // With nothing held, the press's remaining repeats and its end do nothing when they come due.
  held_.reset();
}

void FLIGHT_PLAYER::press_let_go() { press_finish(); }

// Order matters here: the actions run before the selector is read and the aircraft moves, and the
// readings are written last, from the state just reached.
void FLIGHT_PLAYER::tick_fly() {
  int64_t tick = next_tick_++;
  host_->flight_time_set(tick_time(tick));
  // Due when its time is at or before the tick's, in whole milliseconds.
  while (next_action_ < actions_.size() &&
         actions_[next_action_].at_ms * ticks_per_second_ <= tick * 1000)
    action_run(actions_[next_action_++]);
  // Read after the actions, so a selector turned in this tick decides the burn for the whole step
  // up to it. Any tank choice but 0 lets fuel flow.
  bool fuel_flowing = token_store_get(host_->tokens(), TOKEN_FUEL_SELECTOR) != 0;
  aircraft_.advance(tick_time(tick), fuel_flowing);
  cockpit_tokens_write(host_->tokens(), aircraft_.state(), radios_, host_->failures());
  cockpit_gps_write(host_->gps(), aircraft_.state());
}

std::string scenario_setting_apply(const SCENARIO_SETTING& s, TOKEN_STORE& tokens, COCKPIT_RADIOS& radios,
                                   double& fuel_gal) {
  std::string text = std::string(scenario_setting_name(s.kind)) + " ";
  using KIND = SCENARIO_SETTING_KIND;
  switch (s.kind) {
    case KIND::ALTIMETER_SETTING:
      token_store_set(tokens, TOKEN_ALTIMETER_SETTING, s.value);
      text += number_text(s.value, 2) + " inHg";
      break;
    case KIND::NAV1_COURSE:
    case KIND::NAV2_COURSE:
      token_store_set(tokens, s.kind == KIND::NAV1_COURSE ? TOKEN_VOR1_COURSE : TOKEN_VOR2_COURSE, s.value);
      text += number_text(s.value, 0) + "\u00B0";
      break;
    case KIND::NAV1_STATION:
    case KIND::NAV2_STATION:
      (s.kind == KIND::NAV1_STATION ? radios.nav1 : radios.nav2) = s.station;
      text += s.station ? (s.station->ident.empty() ? "tuned" : s.station->ident) +
                              (s.station->glide_slope ? " with glide slope" : "")
                        : "none";
      break;
    case KIND::FUEL_QUANTITY:
      // A negative quantity leaves the tanks empty. The other kinds do not touch fuel_gal, so the
      // caller's value stands.
      fuel_gal = std::max(s.value, 0.0);
      text += number_text(s.value, 1) + " gal";
      break;
    case KIND::FUEL_SELECTOR: {
      const char* names[] = {"off", "both", "left", "right"};
      token_store_set(tokens, TOKEN_FUEL_SELECTOR, s.value);
      // The mask keeps the index within the four names; the token itself gets the value unmasked.
      text += names[static_cast<int>(s.value) & 3];
      break;
    }
    case KIND::TEMPERATURE_UNITS:
      token_store_set(tokens, TOKEN_TEMPERATURE_UNITS, s.value);
      text += s.value != 0 ? "Celsius" : "Fahrenheit";
      break;
  }
  return text;
}

// Passes the present fuel through and puts it back, so only a fuel setting changes it. Made by
// hand, a setting needs settle() before it: ticks flown again restore the radios and fuel from
// their snapshots.
std::string FLIGHT_PLAYER::setting_set(const SCENARIO_SETTING& s) {
  double fuel = aircraft_.state().fuel_gal;
  std::string text = scenario_setting_apply(s, host_->tokens(), radios_, fuel);
  aircraft_.fuel_set(fuel);
  return text;
}

// The index points into the scenario list that matches the kind. Events carry the scenario's own
// time, which can be a little before the tick that runs them.
void FLIGHT_PLAYER::action_run(const ACTION& action) {
  switch (action.kind) {
    case ACTION_KIND::SETTING: {
      const SCENARIO_SETTING& setting = scenario_.settings[action.index];
      std::string text = setting_set(setting);
      events_.push_back(
          {.at_ms = setting.at_ms, .kind = FLIGHT_EVENT_KIND::SETTING, .text = text, .source = setting.source});
      return;
    }
    case ACTION_KIND::FAILURE: {
      const SCENARIO_FAILURE& f = scenario_.failures[action.index];
      // The event is recorded even when the failure was already in the state asked for.
      if (f.failed) host_->failures().insert(f.key);
      else host_->failures().erase(f.key);
      events_.push_back({.at_ms = f.at_ms,
                         .kind = f.failed ? FLIGHT_EVENT_KIND::FAILURE : FLIGHT_EVENT_KIND::REPAIR,
                         .text = (f.failed ? "failed: " : "repaired: ") + failure_key_text(f.key) +
                                 (f.note.empty() ? "" : ": " + f.note),
                         .source = f.source});
      return;
    }
    case ACTION_KIND::PRESS_START: {
      const SCENARIO_PRESS& press = scenario_.presses[action.index];
      auto [x, y] = points_[action.index];
      // Taken before the host handles the press, as the window visibility and token changes are
      // measured against it.
      PRESS_BEFORE before = press_before(*host_);
      held_windows_before_ = before.shown;
      held_ = host_->press_start(x, y);
      held_changes_.clear();
      token_changes_add(held_changes_, before.tokens, host_->tokens());
      // The index of the record pushed next, by which press_finish finds it again.
      held_record_ = press_records_.size();
      press_records_.push_back({.at_ms = press.at_ms,
                                .until_ms = press.at_ms + press.hold_ms,
                                .note = press.note,
                                .source = press.source,
                                .press = {.x = x, .y = y}});
      std::string text = std::string(press.hold_ms ? "press held " + std::to_string(press.hold_ms) + " ms" : "click") +
                         " at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
      if (held_->gauge) text += " on " + held_->gauge->name;
      if (!press.note.empty()) text += ": " + press.note;
      events_.push_back({.at_ms = press.at_ms,
                         .kind = FLIGHT_EVENT_KIND::PRESS,
                         .text = text,
                         .press = static_cast<int>(held_record_),
                         .source = press.source});
      return;
    }
    case ACTION_KIND::NOTE: {
      const SCENARIO_NOTE& note = scenario_.notes[action.index];
      events_.push_back(
          {.at_ms = note.at_ms, .kind = FLIGHT_EVENT_KIND::NOTE, .text = note.text, .source = note.source});
      return;
    }
    case ACTION_KIND::PRESS_REPEAT:
      if (held_) {
        // Only the press's own step: the aircraft writes tokens between.
        TOKEN_STORE before = host_->tokens();
        host_->press_repeat(*held_, action.repeat_ms);
        token_changes_add(held_changes_, before, host_->tokens());
      }
      return;
    case ACTION_KIND::PRESS_END:
      press_finish();
      return;
  }
}

// Does nothing when no press is held, so a press let go early is not recorded twice when its
// scheduled end arrives.
void FLIGHT_PLAYER::press_finish() {
  if (!held_) return;
  press_records_[held_record_].press = press_record(*held_, *host_, held_windows_before_, std::move(held_changes_));
  // A moved-from vector has unspecified contents, so it is emptied before its next use.
  held_changes_.clear();
  held_.reset();
}
