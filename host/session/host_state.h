// The state a picture, a report or the live view starts from: the command
// line's tokens, failures and flight plan, checked, then set on a panel.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "host/core/gauge_inputs.h"
#include "host/core/panel_host.h"
#include "host/session/host_options.h"
#include "host/sim/scenario.h"

// "ALTITUDE=5000" (a name, any case, and a value in its unit), or
// "74=12000", "0x4A=1.5e3" (a token number and a raw value): the token and
// its raw value. Throws HOST_INPUT_ERROR, with a near name, for anything else.
std::pair<uint32_t, double> token_setting_parse(const std::string& text);
// "pitot_static" or "3".
uint32_t failure_key_parse(const std::string& text);

// The command line's tokens, failures and flight plan, checked.
struct HOST_STATE {
  std::vector<std::pair<uint32_t, double>> sets;
  std::vector<uint32_t> fails;
  std::optional<SCENARIO> plan;
};

HOST_STATE options_check(const HOST_OPTIONS& options);

// The failures first, so the aircraft's state is what they leave (no
// power: no signal), then the values given, over it.
void state_apply(PANEL_HOST& host, const HOST_STATE& state, bool cold);

// Runs a frame and warns of a value given that no gauge of the panel
// reads: accepted, since a module may read it in a state not reached
// here, but most often a slip of the finger. Returns what the panel reads.
GAUGE_INPUTS state_frame(PANEL_HOST& host, const HOST_STATE& state, std::ostream& err);
