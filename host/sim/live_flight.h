// The flight `gaugehost live` flies in real time: a scenario playing as
// `run` would fly it, or the pilot at the controls. The pilot can take a
// scenario over at any moment, and does at its end: the aircraft flies on
// from where the scenario left it, with no jump in any reading.
//
// The pilot's controls are keys held, each from -1 to 1, as the page reads
// them; they move the aircraft as a pilot's hands would, and what they
// leave holds when they are let go (a banked aircraft stays banked, a
// climb goes on) until moved again. The aircraft's physics is the
// scripted flight's (host/sim/aircraft.h): the turn from bank and speed,
// the vertical speed, fuel, the day's air.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "host/core/panel_host.h"
#include "host/sim/aircraft.h"
#include "host/sim/cockpit_tokens.h"
#include "host/sim/flight_player.h"
#include "host/sim/scenario.h"

// How far and how fast the pilot's controls move the aircraft: a key held
// fully moves its quantity at the rate, until the quantity nears its limit
// and eases onto it. Each rate itself builds up and dies away at the
// acceleration, as an aircraft's inertia has it, so no reading jumps when
// a key goes down or up, or when the pilot takes a scenario over. A
// quantity a scenario left beyond a limit stays there until flown back.
struct LIVE_AXIS {
  double rate;          // per second, the key held fully
  double acceleration;  // of that rate, per second per second
  double low, high;
};
constexpr LIVE_AXIS LIVE_BANK = {15, 60, -45, 45};                   // degrees
constexpr LIVE_AXIS LIVE_VERTICAL_SPEED = {600, 2000, -1500, 1500};  // feet per minute
constexpr LIVE_AXIS LIVE_SLIP = {10, 40, -15, 15};                   // degrees the ball stands out
constexpr LIVE_AXIS LIVE_SPEED = {5, 10, 50, 180};                   // knots
// Per second: how close to its limit a quantity starts to ease onto it.
constexpr double LIVE_LIMIT_EASE = 2;
// The aircraft levels off before the ground and at its ceiling, whatever
// the pilot holds: per minute, the descent it allows per foot of height
// (1,500 ft/min at 1,500 ft), and the climb it allows per foot below its
// ceiling. Beyond either, as a scenario may leave it, it flies level.
constexpr double LIVE_FLOOR_FT = 0;
constexpr double LIVE_CEILING_FT = 20000;
constexpr double LIVE_HEIGHT_EASE = 1;
// What a scenario named outright over the physics (a pitch, a control's
// position) fades into what the physics gives, at these rates.
constexpr double LIVE_PITCH_FADE = 2;    // degrees per second
constexpr double LIVE_CONTROL_FADE = 5;  // degrees per second

struct LIVE_CONTROLS {
  double roll = 0;      // right wing down positive
  double pitch = 0;     // nose up positive: climbs
  double rudder = 0;    // right positive: the ball out to the left, the nose yawing right
  double throttle = 0;  // faster positive
};

class LIVE_FLIGHT {
 public:
  // Without a scenario the pilot flies from the standard-day state: level
  // at 3,000 ft and 110 kt, heading north, settings as before a flight.
  // Throws HOST_INPUT_ERROR as FLIGHT_PLAYER does for a scenario the panel
  // cannot fly.
  LIVE_FLIGHT(PANEL_HOST& host, std::optional<SCENARIO> scenario, int ticks_per_second);
  ~LIVE_FLIGHT();
  // The player holds on to the scenario kept here.
  LIVE_FLIGHT(const LIVE_FLIGHT&) = delete;
  LIVE_FLIGHT& operator=(const LIVE_FLIGHT&) = delete;

  // The flight goes on in another host (the module or panel reloaded),
  // whose tokens, failures and GPS records the caller has carried over. A
  // scenario's press being held is let go.
  void host_set(PANEL_HOST& host);

  int ticks_per_second() const { return ticks_per_second_; }
  double time() const;  // seconds flown, at the last tick
  // What is due by the next tick happens, the aircraft flies on to it,
  // its tokens (the overrides over them) and GPS records are written, and
  // the host runs its frame.
  void tick();
  // The aircraft's tokens (the overrides over them) written again and the
  // host's frame run, without flying on: what a paused flight shows after
  // a setting, an override or a failure changed.
  void refresh();

  bool scenario_playing() const;
  void take_over();
  // The scenario plays again from its start on the host, whose stores the
  // caller has set as they were before it began; the pilot's controls
  // and holds are let go. Nothing without a scenario.
  void scenario_restart();
  // Each held within -1..1; what is not a number is let go.
  void controls_set(const LIVE_CONTROLS& controls);
  const LIVE_CONTROLS& controls() const { return controls_; }

  // A setting made by hand, as a scenario's keyframe makes it; its time is
  // not read.
  void setting_apply(const SCENARIO_SETTING& setting);
  // A token held at a raw value over what the aircraft writes, from now
  // on; nullopt lets it go: the token takes back the value it had before
  // the hold, and the aircraft writes its own over that on the next tick.
  void token_override(uint32_t token, std::optional<double> raw);
  const std::map<uint32_t, double>& overrides() const { return overrides_; }

  const AIRCRAFT_STATE& aircraft() const;
  const COCKPIT_RADIOS& radios() const;
  // The scenario's events and presses so far; empty without one.
  const std::vector<FLIGHT_EVENT>& events() const;
  const std::vector<FLIGHT_PRESS_RECORD>& presses() const;
  // Everything the flight keeps that a longer flight could make more of:
  // events, presses and overrides. Flying on adds nothing to it.
  size_t held_items() const;

 private:
  struct PILOT;
  void overrides_write();

  PANEL_HOST* host_;
  int ticks_per_second_;
  std::optional<SCENARIO> scenario_;
  std::unique_ptr<FLIGHT_PLAYER> player_;  // while the scenario plays
  std::unique_ptr<PILOT> pilot_;           // once the pilot flies
  LIVE_CONTROLS controls_;
  std::map<uint32_t, double> overrides_;
  std::map<uint32_t, double> before_override_;  // what each token held before
  // The scenario's, once the pilot has taken it over.
  std::vector<FLIGHT_EVENT> events_;
  std::vector<FLIGHT_PRESS_RECORD> presses_;
};
