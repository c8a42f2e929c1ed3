#include "host/core/gauge_inputs.h"

#include "host/core/failures.h"

namespace {

void element_inputs(const ELEMENT_HEADER* element, GAUGE_INPUTS& inputs) {
  auto add = [&](const MODULE_VAR& var) {
    if (var.token) inputs.tokens.insert(var.token);
  };
  auto* mutable_element = const_cast<ELEMENT_HEADER*>(element);
  switch (element->kind) {
    case ELEMENT_TYPE_NEEDLE: add(reinterpret_cast<ELEMENT_NEEDLE*>(mutable_element)->source); break;
    case ELEMENT_TYPE_ICON: add(reinterpret_cast<ELEMENT_ICON*>(mutable_element)->source); break;
    case ELEMENT_TYPE_STRING:
      for (const MODULE_VAR& var : reinterpret_cast<ELEMENT_STRING*>(mutable_element)->source) add(var);
      break;
    case ELEMENT_TYPE_SLIDER: {
      auto* slider = reinterpret_cast<ELEMENT_SLIDER*>(mutable_element);
      add(slider->source_x);
      add(slider->source_y);
      break;
    }
    case ELEMENT_TYPE_MOVING_IMAGE: {
      auto* moving = reinterpret_cast<ELEMENT_MOVING_IMAGE*>(mutable_element);
      add(moving->source_x);
      add(moving->source_y);
      break;
    }
    case ELEMENT_TYPE_SPRITE: {
      auto* sprite = reinterpret_cast<ELEMENT_SPRITE*>(mutable_element);
      add(sprite->source_x);
      add(sprite->source_y);
      add(sprite->source_rotation);
      break;
    }
    default: break;
  }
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
