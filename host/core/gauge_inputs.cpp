/*
 * Collects the tokens and failure keys a panel reads, merging two sources into sets that drop
 * duplicates. The element trees give the variables and failure lists; one recorded frame then adds
 * the lookups the module makes while it runs. The per-gauge variant repeats both steps with a
 * single gauge loaded each time.
 */
#include "host/core/gauge_inputs.h"

#include "host/core/element_tree.h"
#include "host/core/failures.h"

namespace {

void element_inputs(const ELEMENT_HEADER* element, GAUGE_INPUTS& inputs) {
  element_vars_each(*element, [&](const char*, const MODULE_VAR& var) {
    if (var.token) inputs.tokens.insert(var.token);
  });
  // The list may be null. It ends at a zero key or after FAILURE_LIST_MAX_ENTRIES, so a list
  // without a terminator is not read past that bound.
  if (const FAILURE_RECORD* list = element->failures)
    for (int i = 0; i < FAILURE_LIST_MAX_ENTRIES && list[i].key != 0; ++i) inputs.failure_keys.insert(list[i].key);
}

void lookups_add(const std::vector<HOST_CALL>& calls, GAUGE_INPUTS& inputs) {
  constexpr int LOOKUP_VAR_SLOT = 36;
  for (const HOST_CALL& call : calls)
    if (call.slot == LOOKUP_VAR_SLOT && call.first) inputs.tokens.insert(static_cast<uint32_t>(call.first));
}

}  // namespace

GAUGE_INPUTS panel_inputs(PANEL_HOST& host) {
  GAUGE_INPUTS inputs;
  for (const auto& gauge : host.gauges())
    for (const ELEMENT_NODE& node : gauge->tree.nodes) element_inputs(node.element, inputs);
  // Only the gauges of shown windows run, so a callback's own lookups are
  // seen for those; the element variables of every gauge count.
  lookups_add(host.frame_recorded(), inputs);
  return inputs;
}

std::vector<std::pair<std::string, GAUGE_INPUTS>> module_gauge_inputs(PANEL_HOST& host,
                                                                      const std::vector<std::string>& names) {
  std::vector<std::pair<std::string, GAUGE_INPUTS>> by_gauge;
  for (const std::string& name : names) {
    host.gauge_load(name, 1);
    by_gauge.emplace_back(name, panel_inputs(host));
  }
  return by_gauge;
}
