/*
 * Flies the live aircraft tick by tick, either by letting a FLIGHT_PLAYER play the scenario or by
 * integrating the pilot's held controls in PILOT. Between calls just one of player_ and pilot_ is
 * set, and the accessors choose by player_. Each tick moves the aircraft, writes its readings to
 * the host's stores, lays the overrides over them and then runs the host's frame, in that order.
 * take_over builds a PILOT from the player's last state and rates; scenario_restart goes the other
 * way.
 */
#include "host/sim/live_flight.h"

#include <algorithm>
#include <cmath>

#include "host/core/host_error.h"

namespace {

// The rate a control held at `control` asks of a quantity at `value`:
// easing off as it nears the limit it is pushed toward, and nothing
// further out once beyond it.
double rate_asked(const LIVE_AXIS& axis, double low, double high, double value, double control) {
  // Bank at 44 with the control fully right asks for 15 degrees a second, but 2 * (45 - 44) allows
  // only 2. At 50 the allowance is 0, so the control cannot push further out, while the opposite
  // control still has its full rate.
  double rate = control * axis.rate;
  if (rate > 0) rate = std::min(rate, std::max(LIVE_LIMIT_EASE * (high - value), 0.0));
  if (rate < 0) rate = std::max(rate, std::min(LIVE_LIMIT_EASE * (low - value), 0.0));
  return rate;
}

// Moves the rate toward the one asked by at most acceleration * dt, without overshooting. Roll
// gains at most 60 * 0.05 = 3 degrees a second in a 50 ms step, so full rate takes five steps.
void rate_ease(double& rate, double asked, double acceleration, double dt) {
  rate += std::clamp(asked - rate, -acceleration * dt, acceleration * dt);
}

// Brings the offset toward zero from either side and stops exactly there, since the amount taken
// off is never larger than the offset.
void fade(double& offset, double per_second, double dt) {
  offset -= std::clamp(offset, -per_second * dt, per_second * dt);
}

// The finite test comes first because clamp would pass a NaN through, and it would then spread
// into the whole state.
double control_clean(double value) { return std::isfinite(value) ? std::clamp(value, -1.0, 1.0) : 0.0; }

}  // namespace

// The aircraft as the pilot flies it: where it is, and how fast each of
// the quantities the controls move is changing.
struct LIVE_FLIGHT::PILOT {
  AIRCRAFT_STATE state;
  COCKPIT_RADIOS radios;
  // Worked back from the outside air at the starting altitude, then fixed for as long as this
  // pilot flies.
  double sea_level_c = STANDARD_TEMPERATURE;
  int64_t next_tick = 0;
  double roll_rate = 0, vertical_acceleration = 0, slip_rate = 0, speed_rate = 0;  // per second
  double pitch_offset = 0;
  AIRCRAFT_CONTROLS control_offset;

  // From a state flown so far, its quantities changing at these rates;
  // what it shows beyond the physics stays on, to fade.
  PILOT(const AIRCRAFT_STATE& from, const COCKPIT_RADIOS& tuned, int64_t tick, double vertical_acceleration_fpm_s,
        double slip_per_s, double speed_per_s)
      : state(from),
        radios(tuned),
        sea_level_c(from.outside_air_c + LAPSE_RATE_PER_FOOT * from.altitude_ft),
        next_tick(tick),
        roll_rate(from.roll_rate),
        vertical_acceleration(vertical_acceleration_fpm_s),
        slip_rate(slip_per_s),
        speed_rate(speed_per_s) {
    // The physics is worked out on a copy, and the offsets are what the given state shows beyond
    // it. A pitch of 8 where the physics gives 5 leaves 3 degrees, gone after 1.5 seconds at
    // LIVE_PITCH_FADE.
    AIRCRAFT_STATE physics = state;
    attitude_fill(physics);
    pitch_offset = from.pitch - physics.pitch;
    control_offset = {.elevator = from.controls.elevator - physics.controls.elevator,
                      .trim = from.controls.trim - physics.controls.trim,
                      .aileron = from.controls.aileron - physics.controls.aileron,
                      .rudder = from.controls.rudder - physics.controls.rudder};
  }

  void attitude_fill(AIRCRAFT_STATE& s) const {
    // The vertical speed expected one span ahead if the acceleration holds. take_over divides by
    // the same span, so right after it this gives back the scenario's own later climb.
    double later = s.vertical_speed_fpm + vertical_acceleration * AIRCRAFT_PITCH_RATE_SPAN;
    aircraft_attitude_fill(s, sea_level_c, later, {});
  }

  double vertical_acceleration_asked(double pitch) const {
    const AIRCRAFT_STATE& s = state;
    double vs = s.vertical_speed_fpm;
    // The descent the height above the ground allows, and the climb the
    // height below the ceiling: these the aircraft keeps to whatever the
    // pilot holds, while beyond them it may fly level.
    double sink = std::min(LIVE_HEIGHT_EASE * (LIVE_FLOOR_FT - s.altitude_ft), 0.0);
    double climb = std::max(LIVE_HEIGHT_EASE * (LIVE_CEILING_FT - s.altitude_ft), 0.0);
    // The axis limits are narrowed by the height: at 500 ft the lowest vertical speed is -500, not
    // -1500.
    double asked = rate_asked(LIVE_VERTICAL_SPEED, std::max(LIVE_VERTICAL_SPEED.low, sink),
                              std::min(LIVE_VERTICAL_SPEED.high, climb), vs, pitch);
    // Here the height overrules the pilot. Sinking at 500 ft/min at 400 ft, where 400 is allowed,
    // asks for at least 2 * 100 = 200 ft/min more each second, even with the nose held down.
    if (vs < sink) asked = std::max(asked, LIVE_LIMIT_EASE * (sink - vs));
    if (vs > climb) asked = std::min(asked, LIVE_LIMIT_EASE * (climb - vs));
    return asked;
  }

  void step(const LIVE_CONTROLS& c, double dt, bool fuel_flowing) {
    AIRCRAFT_STATE& s = state;
    auto asked = [&](const LIVE_AXIS& axis, double value, double control) {
      return rate_asked(axis, axis.low, axis.high, value, control);
    };
    // The four rates are settled first, from the state as the step found it; only then does
    // anything move.
    rate_ease(roll_rate, asked(LIVE_BANK, s.bank, c.roll), LIVE_BANK.acceleration, dt);
    // Right rudder yaws the nose right and swings the ball out left.
    rate_ease(slip_rate, asked(LIVE_SLIP, s.slip, -c.rudder), LIVE_SLIP.acceleration, dt);
    rate_ease(speed_rate, asked(LIVE_SPEED, s.speed_kt, c.throttle), LIVE_SPEED.acceleration, dt);
    rate_ease(vertical_acceleration, vertical_acceleration_asked(c.pitch), LIVE_VERTICAL_SPEED.acceleration, dt);

    // The turn and the way flown, the climb and the burn, at the step's middle.
    double bank = s.bank + roll_rate * dt / 2, slip = s.slip + slip_rate * dt / 2;
    double speed = std::max(s.speed_kt + speed_rate * dt / 2, 0.0);
    // From level flight with an acceleration of 600, a 0.05 s step ends at 30 ft/min but climbs at
    // the middle value of 15. The state's own vertical speed must therefore change only after
    // this.
    double vertical_speed = s.vertical_speed_fpm + vertical_acceleration * dt / 2;
    aircraft_move(s, aircraft_turn_rate(bank, slip, speed), speed, dt);
    if (fuel_flowing) s.fuel_gal = std::max(0.0, s.fuel_gal - aircraft_fuel_flow(vertical_speed) * dt / 3600);
    s.altitude_ft += vertical_speed * dt / 60;
    s.vertical_speed_fpm += vertical_acceleration * dt;
    s.bank += roll_rate * dt;
    s.roll_rate = roll_rate;
    s.slip += slip_rate * dt;
    s.speed_kt = std::max(s.speed_kt + speed_rate * dt, 0.0);

    attitude_fill(s);
    // The offsets fade first and are added after the physics has filled in the attitude, so the
    // named values die away step by step instead of jumping.
    fade(pitch_offset, LIVE_PITCH_FADE, dt);
    fade(control_offset.elevator, LIVE_CONTROL_FADE, dt);
    fade(control_offset.trim, LIVE_CONTROL_FADE, dt);
    fade(control_offset.aileron, LIVE_CONTROL_FADE, dt);
    fade(control_offset.rudder, LIVE_CONTROL_FADE, dt);
    s.pitch += pitch_offset;
    s.controls.elevator += control_offset.elevator;
    s.controls.trim += control_offset.trim;
    s.controls.aileron += control_offset.aileron;
    s.controls.rudder += control_offset.rudder;
  }

  // Flies on to `time` in steps of at most 50 ms, as the scripted aircraft does.
  void advance(const LIVE_CONTROLS& c, double time, bool fuel_flowing) {
    while (state.time < time) {
      // The last step lands on `time` itself rather than on a sum, so rounding cannot leave a
      // sliver to fly. A gap of 0.12 s is flown as 0.05, 0.05 and 0.02.
      double next = time - state.time <= AIRCRAFT_MAX_STEP ? time : state.time + AIRCRAFT_MAX_STEP;
      step(c, next - state.time, fuel_flowing);
      state.time = next;
    }
    state.fuel_flow_gph = fuel_flowing && state.fuel_gal > 0 ? aircraft_fuel_flow(state.vertical_speed_fpm) : 0;
  }
};

LIVE_FLIGHT::LIVE_FLIGHT(PANEL_HOST& host, std::optional<SCENARIO> scenario, int ticks_per_second)
    : host_(&host), ticks_per_second_(ticks_per_second), scenario_(std::move(scenario)) {
  if (scenario_) {
    // The player is given the scenario kept in the member, not the moved-from argument. scenario_
    // is declared before player_, so it also outlives it.
    player_ = std::make_unique<FLIGHT_PLAYER>(host, *scenario_, ticks_per_second);
    return;
  }
  // tick() divides by this number.
  if (ticks_per_second_ <= 0 || ticks_per_second_ > 1000)
    throw HOST_INPUT_ERROR("the host updates its gauges 1 to 1000 times a second");
  cockpit_standard_day_write(host.tokens(), host.gps(), host.failures());
  pilot_ = std::make_unique<PILOT>(cockpit_standard_day_state(), COCKPIT_RADIOS{}, 0, 0, 0, 0);
}

// Defined here because destroying the unique_ptr needs the full PILOT, which the header only
// declares.
LIVE_FLIGHT::~LIVE_FLIGHT() = default;

void LIVE_FLIGHT::host_set(PANEL_HOST& host) {
  host_ = &host;
  if (player_) player_->host_set(host);
}

double LIVE_FLIGHT::time() const { return aircraft().time; }

bool LIVE_FLIGHT::scenario_playing() const { return player_ != nullptr; }

void LIVE_FLIGHT::tick() {
  if (player_) {
    player_->tick_fly();
    overrides_write();
    host_->frame();
    // Taken over after the frame, so the scenario's last tick is shown before the pilot's first.
    if (player_->finished()) take_over();
    return;
  }
  PILOT& pilot = *pilot_;
  int64_t tick = pilot.next_tick++;
  // Time comes from the tick count rather than from adding up intervals, so rounding does not
  // build up: tick 90 at 30 a second is exactly 3 s.
  double t = static_cast<double>(tick) / ticks_per_second_;
  host_->flight_time_set(t);
  // Read from the store at every tick, so a selector moved by a setting or held by an override
  // stops the burn from the next tick on.
  bool fuel_flowing = token_store_get(host_->tokens(), TOKEN_FUEL_SELECTOR) != 0;
  pilot.advance(controls_, t, fuel_flowing);
  refresh();
}

void LIVE_FLIGHT::refresh() {
  cockpit_tokens_write(host_->tokens(), aircraft(), radios(), host_->failures());
  cockpit_gps_write(host_->gps(), aircraft());
  overrides_write();
  host_->frame();
}

void LIVE_FLIGHT::take_over() {
  if (!player_) return;
  player_->press_let_go();
  // A reference into the player, so player_ must stay until the new pilot has copied it and the
  // records below are saved.
  const AIRCRAFT_STATE& last = player_->aircraft();
  // The rates the scenario's quantities were changing at, to carry on
  // from and die away; the climb's over the look-ahead the pitch rate
  // is taken over, so the elevator carries on too.
  const FLIGHT_PROFILE& profile = scenario_->profile;
  double t = last.time;
  // The profile's slope is in feet per second; times 60 it is in feet per minute, so 10 becomes
  // 600.
  double later = profile[FLIGHT_ALTITUDE].slope(t + AIRCRAFT_PITCH_RATE_SPAN) * 60;
  double vertical_acceleration = (later - last.vertical_speed_fpm) / AIRCRAFT_PITCH_RATE_SPAN;
  pilot_ = std::make_unique<PILOT>(last, player_->radios(), player_->next_tick(), vertical_acceleration,
                                   profile[FLIGHT_SLIP].slope(t), profile[FLIGHT_SPEED].slope(t));
  events_ = player_->events();
  presses_ = player_->presses();
  player_.reset();
}

void LIVE_FLIGHT::scenario_restart() {
  if (!scenario_) return;
  // Built before anything is dropped: if the constructor throws, the flight in progress stays as
  // it was.
  player_ = std::make_unique<FLIGHT_PLAYER>(*host_, *scenario_, ticks_per_second_);
  pilot_.reset();
  controls_ = {};
  overrides_.clear();
  // The saved values are not written back, because the caller has already reset the stores.
  before_override_.clear();
  events_.clear();
  presses_.clear();
}

void LIVE_FLIGHT::controls_set(const LIVE_CONTROLS& c) {
  // While a scenario plays these are stored but do not move the aircraft; they take effect from
  // the first tick after a take-over.
  controls_ = {.roll = control_clean(c.roll),
               .pitch = control_clean(c.pitch),
               .rudder = control_clean(c.rudder),
               .throttle = control_clean(c.throttle)};
}

void LIVE_FLIGHT::setting_apply(const SCENARIO_SETTING& setting) {
  if (player_) {
    player_->setting_set(setting);
    return;
  }
  // No frame is run here, so the gauges show the change at the next tick or refresh.
  scenario_setting_apply(setting, host_->tokens(), pilot_->radios, pilot_->state.fuel_gal);
}

void LIVE_FLIGHT::token_override(uint32_t token, std::optional<double> raw) {
  TOKEN_STORE& tokens = host_->tokens();
  if (raw) {
    // Saved only at the first hold. A token at 5 held at 8 and then at 9 still goes back to 5;
    // saving again would keep the 8.
    if (!overrides_.count(token)) before_override_[token] = token_store_get(tokens, token);
    overrides_[token] = *raw;
    token_store_set(tokens, token, *raw);
    return;
  }
  auto before = before_override_.find(token);
  // A token that is not held has no saved value, so letting it go changes nothing.
  if (before == before_override_.end()) return;
  token_store_set(tokens, token, before->second);
  before_override_.erase(before);
  overrides_.erase(token);
}

void LIVE_FLIGHT::overrides_write() {
  // Must follow the aircraft's own writes, which may cover the same tokens, and come before the
  // frame that shows them.
  for (const auto& [token, raw] : overrides_) token_store_set(host_->tokens(), token, raw);
}

// The reference points into the player or the pilot, so it must not be kept across take_over or
// scenario_restart.
const AIRCRAFT_STATE& LIVE_FLIGHT::aircraft() const { return player_ ? player_->aircraft() : pilot_->state; }
const COCKPIT_RADIOS& LIVE_FLIGHT::radios() const { return player_ ? player_->radios() : pilot_->radios; }
const std::vector<FLIGHT_EVENT>& LIVE_FLIGHT::events() const { return player_ ? player_->events() : events_; }
const std::vector<FLIGHT_PRESS_RECORD>& LIVE_FLIGHT::presses() const {
  return player_ ? player_->presses() : presses_;
}

size_t LIVE_FLIGHT::held_items() const {
  // A held token counts twice, having an entry in both maps.
  return events().size() + presses().size() + overrides_.size() + before_override_.size();
}
