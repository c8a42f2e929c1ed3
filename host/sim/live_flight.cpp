// TEMPORARY local stand-in until the live-flight branch lands; not committed.
#include "host/sim/live_flight.h"
struct LIVE_FLIGHT::PILOT {};
namespace { AIRCRAFT_STATE standing; COCKPIT_RADIOS radios_stub; std::vector<FLIGHT_EVENT> ev; std::vector<FLIGHT_PRESS_RECORD> pr; double t = 0; }
LIVE_FLIGHT::LIVE_FLIGHT(PANEL_HOST& host, std::optional<SCENARIO> scenario, int tps) : host_(&host), ticks_per_second_(tps), scenario_(std::move(scenario)) {
  cockpit_standard_day_write(host.tokens(), host.gps(), host.failures());
}
LIVE_FLIGHT::~LIVE_FLIGHT() = default;
void LIVE_FLIGHT::host_set(PANEL_HOST& host) { host_ = &host; }
double LIVE_FLIGHT::time() const { return t; }
void LIVE_FLIGHT::tick() { t += 1.0 / ticks_per_second_; for (auto [k, v] : overrides_) token_store_set(host_->tokens(), k, v); host_->frame(); }
void LIVE_FLIGHT::refresh() { for (auto [k, v] : overrides_) token_store_set(host_->tokens(), k, v); host_->frame(); }
bool LIVE_FLIGHT::scenario_playing() const { return false; }
void LIVE_FLIGHT::take_over() {}
void LIVE_FLIGHT::controls_set(const LIVE_CONTROLS& c) { controls_ = c; token_store_set(host_->tokens(), TOKEN_BANK, -c.roll * 0.5); }
void LIVE_FLIGHT::setting_apply(const SCENARIO_SETTING&) {}
void LIVE_FLIGHT::token_override(uint32_t token, std::optional<double> raw) { if (raw) overrides_[token] = *raw; else overrides_.erase(token); }
const AIRCRAFT_STATE& LIVE_FLIGHT::aircraft() const { return standing; }
const COCKPIT_RADIOS& LIVE_FLIGHT::radios() const { return radios_stub; }
const std::vector<FLIGHT_EVENT>& LIVE_FLIGHT::events() const { return ev; }
const std::vector<FLIGHT_PRESS_RECORD>& LIVE_FLIGHT::presses() const { return pr; }
