/*
 * Holds a layout's windows and gauges to the core's ranges and to one owning window per gauge, and
 * turns a token store into a flat list and back.
 */
#include "host/runner/runner_messages.h"

#include <algorithm>

std::string wire_layout_fault(const WIRE_LAYOUT& layout) {
  // The ranges the core places windows and gauges in (gauge_host.cpp).
  constexpr int32_t SIDE = HOST_PICTURE_SIDE_MAX;
  // Subtracting from SIDE, once x and y are known not to be negative, keeps huge sizes from
  // overflowing as x + width would.
  for (const PANEL_WINDOW& w : layout.windows)
    if (!(w.x >= 0 && w.y >= 0 && w.width > 0 && w.height > 0 && w.width <= SIDE - w.x && w.height <= SIDE - w.y))
      return "window " + std::to_string(w.number) + " has a place or size out of range";
  auto within = [](int32_t v) { return v >= -SIDE && v <= SIDE; };
  for (size_t g = 0; g < layout.gauges.size(); ++g) {
    const GAUGE_PLACEMENT& p = layout.gauges[g].place;
    if (!(within(p.x) && within(p.y) && p.width > 0 && p.width <= SIDE && p.height >= 0 && p.height <= SIDE))
      return "gauge " + std::to_string(g) + " has a place or size out of range";
  }
  // One flag per gauge: with windows listing {0} and {0}, the second finds owned[0] set and fails.
  std::vector<bool> owned(layout.gauges.size());
  for (const PANEL_WINDOW& w : layout.windows)
    for (size_t g : w.gauges) {
      if (g >= owned.size() || owned[g]) return "a window names a gauge that is not one, or one another window has";
      owned[g] = true;
    }
  if (std::find(owned.begin(), owned.end(), false) != owned.end()) return "a gauge is on no window";
  return "";
}

void tokens_apply(TOKEN_STORE& store, const std::vector<TOKEN_VALUE>& tokens) {
  // The list is the whole set, so a token missing from it is dropped.
  store.values.clear();
  for (const TOKEN_VALUE& t : tokens) store.values[t.token] = t.value;
  ++store.revision;
}

std::vector<TOKEN_VALUE> tokens_list(const TOKEN_STORE& store) {
  std::vector<TOKEN_VALUE> tokens;
  tokens.reserve(store.values.size());
  for (auto [token, value] : store.values) tokens.push_back({token, value});
  return tokens;
}
