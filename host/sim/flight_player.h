// A scenario flown on a host. The host updates its gauges `ticks_per_second`
// times a second; at each tick, first whatever the scenario does by then
// happens (settings, failures switched, presses and the repeats of held
// buttons, in time order), acting on the panel as the last tick left it,
// as a pilot acts on what the panel shows; then the aircraft flies on to
// the tick's time, its tokens and GPS records are written and the host
// runs its frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/core/panel_host.h"
#include "host/core/panel_mouse.h"
#include "host/core/press_record.h"
#include "host/sim/aircraft.h"
#include "host/sim/cockpit_tokens.h"
#include "host/sim/scenario.h"

// A press of the scenario: when and why, and what it found and did. Until
// the press is let go its record holds only the point pressed.
struct FLIGHT_PRESS_RECORD {
  int64_t at_ms = 0, until_ms = 0;
  std::string note, source;
  PRESS_RECORD press;
};

enum class FLIGHT_EVENT_KIND { SETTING, FAILURE, REPAIR, PRESS, NOTE };

struct FLIGHT_EVENT {
  int64_t at_ms = 0;
  FLIGHT_EVENT_KIND kind = FLIGHT_EVENT_KIND::SETTING;
  std::string text;
  int press = -1;  // index into presses()
  std::string source;
};

constexpr int FLIGHT_MIN_TICKS_PER_SECOND = 18;  // as the simulator updates its panels

class FLIGHT_PLAYER {
 public:
  // Resolves every press to a point of the host's screen first, so a point
  // outside every window fails (HOST_INPUT_ERROR naming the scenario's
  // line) before anything has flown.
  FLIGHT_PLAYER(PANEL_HOST& host, const SCENARIO& scenario, int ticks_per_second);

  int ticks_per_second() const { return ticks_per_second_; }
  // Ticks 0 to last_tick(); the last reaches the scenario's end.
  int64_t last_tick() const { return last_tick_; }
  int64_t next_tick() const { return next_tick_; }
  bool finished() const { return next_tick_ > last_tick_; }
  double tick_time(int64_t tick) const { return static_cast<double>(tick) / ticks_per_second_; }
  // Runs the next tick; past the end the aircraft flies on as it was.
  void tick();
  // The same, its frame sent ahead of the module's answer where the host
  // can (PANEL_HOST::frame_ahead); a tick that presses waits for those
  // before it. settle() takes the answers in, flying again any tick the
  // module did not run, and must come before anything reads the panel.
  void tick_ahead();
  void settle();
  // Whether tick_ahead() would wait for the answers to the ticks before:
  // a host that sends none ahead, a tick that presses, or as many ahead
  // as the host takes.
  bool tick_waits() const;
  // The tick but the host's frame, for a caller with more to write first.
  void tick_fly();

  // The flight goes on in another host, which carries the tokens, failures
  // and GPS records on. A press being held is let go unrecorded: what it
  // found lies in the old host.
  void host_set(PANEL_HOST& host);
  // A setting made, in words; one made by hand rather than by the
  // scenario is not an event.
  std::string setting_set(const SCENARIO_SETTING& setting);
  // The press being held, if any, ends now and its record is written.
  void press_let_go();

  const AIRCRAFT_STATE& aircraft() const { return aircraft_.state(); }
  const COCKPIT_RADIOS& radios() const { return radios_; }
  const std::vector<FLIGHT_PRESS_RECORD>& presses() const { return press_records_; }
  const std::vector<FLIGHT_EVENT>& events() const { return events_; }
  // The screen point each press of the scenario lands on.
  const std::vector<std::pair<int32_t, int32_t>>& press_points() const { return points_; }

 private:
  enum class ACTION_KIND { SETTING, NOTE, FAILURE, PRESS_START, PRESS_REPEAT, PRESS_END };
  struct ACTION {
    int64_t at_ms;
    ACTION_KIND kind;
    size_t index;
    int32_t repeat_ms = 0;
  };
  void action_run(const ACTION& action);
  void press_finish();
  bool presses_due() const;
  // What a tick changes of the player, so it can be flown again.
  struct TICK_START {
    int64_t tick;
    size_t next_action, events;
    AIRCRAFT_STATE aircraft;
    COCKPIT_RADIOS radios;
  };
  TICK_START tick_start() const;

  PANEL_HOST* host_;
  const SCENARIO& scenario_;
  int ticks_per_second_;
  int64_t last_tick_ = 0;
  int64_t next_tick_ = 0;
  AIRCRAFT aircraft_;
  COCKPIT_RADIOS radios_;
  std::vector<ACTION> actions_;  // in time order
  size_t next_action_ = 0;
  std::vector<std::pair<int32_t, int32_t>> points_;
  std::vector<FLIGHT_PRESS_RECORD> press_records_;
  std::vector<FLIGHT_EVENT> events_;
  // The press being held, the windows' visibility before it and what its
  // steps have changed of the tokens so far.
  std::optional<PRESS_REPORT> held_;
  size_t held_record_ = 0;
  std::vector<bool> held_windows_before_;
  std::vector<TOKEN_CHANGE> held_changes_;
  std::vector<TICK_START> ahead_;  // the ticks sent ahead, unanswered
};

// The default flight is written for the default panel: on another panel
// its clicks on gauges the panel lacks are taken out, and each is named in
// the returned texts, so the flight flies on without them.
std::vector<std::string> scenario_presses_on_panel(SCENARIO& scenario, const PANEL_HOST& host);

// Applies a setting as a keyframe makes it, to the tokens, the radios and
// the fuel aboard; returns it in words for the flight's events.
std::string scenario_setting_apply(const SCENARIO_SETTING& setting, TOKEN_STORE& tokens, COCKPIT_RADIOS& radios,
                                   double& fuel_gal);

// The receiver's flight plan, as a scenario gives it.
void gps_plan_write(GPS_RECORDS& gps, const std::vector<SCENARIO_WAYPOINT>& plan, uint32_t active);

// Ticks per second for pictures at `fps`: the smallest multiple of it the
// simulator's own rate does not exceed, so every picture is a tick.
int flight_ticks_per_second(int fps);

// "pitot_static (3)", or "17" for a key without a name.
std::string failure_key_text(uint32_t key);
