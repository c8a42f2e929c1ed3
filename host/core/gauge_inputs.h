// What a gauge reads from the simulator: the tokens of its elements'
// variables, the tokens its callbacks look up themselves while it runs,
// and the failure keys its elements react to. Used to name, for each
// token and failure, the gauges it reaches, and to warn when a value is
// given that nothing on the panel reads.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>
#include <set>
#include <string>

#include "host/core/panel_host.h"

struct GAUGE_INPUTS {
  std::set<uint32_t> tokens;
  std::set<uint32_t> failure_keys;
};

// Every gauge of the loaded panel together. Runs the host's frame, as a
// command would before drawing, and watches its lookups. Token 0 names
// nothing and is left out.
GAUGE_INPUTS panel_inputs(PANEL_HOST& host);

// Each of the gauges named (the module's table, in its order), loaded
// alone in turn. The host's panel is replaced.
std::vector<std::pair<std::string, GAUGE_INPUTS>> module_gauge_inputs(PANEL_HOST& host,
                                                                      const std::vector<std::string>& names);
