#include "host/report/flight_states.h"

#include <cmath>
#include <map>
#include <string>

#include "host/core/cp1252_text.h"

namespace {

using JSON = nlohmann::json;

JSON number(double v) { return std::isfinite(v) ? JSON(v) : JSON(nullptr); }

JSON element_json(const ELEMENT_HEADER& element, const ELEMENT_STATE& s) {
  if (!s.visible) return {{"hidden", true}};
  switch (element.kind) {
    case ELEMENT_TYPE_NEEDLE: return {{"angle", number(s.angle)}};
    case ELEMENT_TYPE_SLIDER:
    case ELEMENT_TYPE_MOVING_IMAGE: return {{"offset", {number(s.x), number(s.y)}}};
    case ELEMENT_TYPE_SPRITE: return {{"offset", {number(s.x), number(s.y)}}, {"rotation", number(s.rotation)}};
    case ELEMENT_TYPE_ICON: return {{"frame", s.frame}};
    case ELEMENT_TYPE_STRING: return {{"text", text_cp1252_to_utf8(s.text)}};
  }
  return JSON::object();
}

}  // namespace

nlohmann::json flight_state_json(const PANEL_HOST& host, double t) {
  // In token order, so frames diff line by line.
  std::map<uint32_t, double> tokens(host.tokens().values.begin(), host.tokens().values.end());
  JSON token_values = JSON::object();
  for (const auto& [token, value] : tokens) token_values[std::to_string(token)] = number(value);
  std::vector<bool> shown(host.gauges().size(), false);
  for (const PANEL_WINDOW& window : host.windows())
    for (size_t index : window.gauges) shown[index] = shown[index] || window.visible;
  JSON gauges = JSON::array();
  for (size_t g = 0; g < host.gauges().size(); ++g) {
    const GAUGE_INSTANCE& gauge = *host.gauges()[g];
    bool showing = shown[g] && gauge.updated;
    JSON elements = JSON::array();
    if (showing)
      for (size_t i = 0; i < gauge.tree.nodes.size(); ++i)
        elements.push_back(element_json(*gauge.tree.nodes[i].element, gauge.states[i]));
    gauges.push_back({{"index", g}, {"name", gauge.name}, {"shown", showing}, {"elements", elements}});
  }
  return {{"t", t},
          {"tokens", token_values},
          {"failures", JSON(std::vector<uint32_t>(host.failures().begin(), host.failures().end()))},
          {"gauges", gauges}};
}
