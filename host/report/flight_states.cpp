/*
 * Records what a panel shows at one moment and turns it into JSON, in two steps. flight_state_of
 * reads the host; flight_state_json then needs just the state it returned. That split lets
 * flight_run take the state between ticks and leave the slower text to a worker thread while the
 * flight goes on.
 */
#include "host/report/flight_states.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "host/core/cp1252_text.h"

namespace {

using JSON = nlohmann::json;

// JSON has no NaN or infinity, so these become null.
JSON number(double v) { return std::isfinite(v) ? JSON(v) : JSON(nullptr); }

JSON element_json(uint32_t kind, const ELEMENT_STATE& s) {
  if (!s.visible) return {{"hidden", true}};
  switch (kind) {
    case ELEMENT_TYPE_NEEDLE: return {{"angle", number(s.angle)}};
    case ELEMENT_TYPE_SLIDER:
    case ELEMENT_TYPE_MOVING_IMAGE: return {{"offset", {number(s.x), number(s.y)}}};
    case ELEMENT_TYPE_SPRITE: return {{"offset", {number(s.x), number(s.y)}}, {"rotation", number(s.rotation)}};
    case ELEMENT_TYPE_ICON: return {{"frame", s.frame}};
    // JSON strings must be UTF-8: a strict dump, as flight_run does, throws on other bytes.
    case ELEMENT_TYPE_STRING: return {{"text", text_cp1252_to_utf8(s.text)}};
  }
  return JSON::object();
}

}  // namespace

FLIGHT_STATE flight_state_of(const PANEL_HOST& host, double t) {
  FLIGHT_STATE state{.t = t};
  state.tokens.assign(host.tokens().values.begin(), host.tokens().values.end());
  std::sort(state.tokens.begin(), state.tokens.end());
  state.failures.assign(host.failures().begin(), host.failures().end());
  std::vector<bool> shown(host.gauges().size(), false);
  // One visible window is enough: a gauge in a hidden and a visible window counts as shown.
  for (const PANEL_WINDOW& window : host.windows())
    for (size_t index : window.gauges) shown[index] = shown[index] || window.visible;
  state.gauges.reserve(host.gauges().size());
  for (size_t g = 0; g < host.gauges().size(); ++g) {
    const GAUGE_INSTANCE& gauge = *host.gauges()[g];
    FLIGHT_STATE::GAUGE& out = state.gauges.emplace_back();
    out.name = gauge.name;
    // A gauge not shown or not yet updated keeps its entry, without elements, so positions still
    // match the host's gauge list and "index" holds.
    out.shown = shown[g] && gauge.updated;
    if (out.shown)
      for (size_t i = 0; i < gauge.tree.nodes.size(); ++i)
        out.elements.push_back({static_cast<uint32_t>(gauge.tree.nodes[i].element->kind), gauge.states[i]});
  }
  return state;
}

nlohmann::json flight_state_json(const FLIGHT_STATE& state) {
  JSON token_values = JSON::object();
  // Object keys are strings and sort as text, so token 10 comes before token 9 in the output.
  for (const auto& [token, value] : state.tokens) token_values[std::to_string(token)] = number(value);
  JSON gauges = JSON::array();
  for (size_t g = 0; g < state.gauges.size(); ++g) {
    const FLIGHT_STATE::GAUGE& gauge = state.gauges[g];
    JSON elements = JSON::array();
    for (const FLIGHT_STATE::ELEMENT& element : gauge.elements) elements.push_back(element_json(element.kind, element.state));
    gauges.push_back({{"index", g}, {"name", gauge.name}, {"shown", gauge.shown}, {"elements", elements}});
  }
  return {{"t", state.t}, {"tokens", token_values}, {"failures", JSON(state.failures)}, {"gauges", gauges}};
}

nlohmann::json flight_state_json(const PANEL_HOST& host, double t) { return flight_state_json(flight_state_of(host, t)); }
