/*
 * Turns a press into a record that owns its data, so it can outlive the panel's state at that
 * moment. press_before captures the tokens and window visibility, the press then runs elsewhere,
 * and press_record compares that capture with the host as it stands afterwards. token_changes_add
 * does the token part and can run once per step of a held press, folding each step into one sorted
 * list.
 */
#include "host/core/press_record.h"

#include <algorithm>
#include <cstring>

PRESS_BEFORE press_before(const PANEL_HOST& host) {
  PRESS_BEFORE before{.tokens = host.tokens(), .shown = {}};
  for (const PANEL_WINDOW& window : host.windows()) before.shown.push_back(window.visible);
  return before;
}

namespace {

// Bit for bit, so a NaN that stays a NaN is no change and -0 after 0 is.
bool same_value(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

void token_changes_add(std::vector<TOKEN_CHANGE>& changes, const TOKEN_STORE& before, const TOKEN_STORE& after) {
  // The tokens of both stores are walked, since one missing from a store still reads 0 there. A
  // token first set to 0 is therefore no change.
  std::vector<uint32_t> tokens;
  for (const auto& [token, value] : after.values) tokens.push_back(token);
  for (const auto& [token, value] : before.values) tokens.push_back(token);
  std::sort(tokens.begin(), tokens.end());
  tokens.erase(std::unique(tokens.begin(), tokens.end()), tokens.end());
  for (uint32_t token : tokens) {
    double from = token_store_get(before, token), to = token_store_get(after, token);
    if (same_value(from, to)) continue;
    // The search needs `changes` in token order, and inserting at the place it finds keeps that
    // order.
    auto at = std::lower_bound(changes.begin(), changes.end(), token,
                               [](const TOKEN_CHANGE& change, uint32_t t) { return change.token < t; });
    if (at != changes.end() && at->token == token) {
      // Only the end moves: 0 to 5 followed by 5 to 0 leaves 0 to 0, and the entry is dropped.
      at->to = to;
      if (same_value(at->from, at->to)) changes.erase(at);
    } else {
      changes.insert(at, {.token = token, .from = from, .to = to});
    }
  }
}

PRESS_RECORD press_record(const PRESS_REPORT& press, const PANEL_HOST& host, const PRESS_BEFORE& before) {
  std::vector<TOKEN_CHANGE> changes;
  token_changes_add(changes, before.tokens, host.tokens());
  return press_record(press, host, before.shown, std::move(changes));
}

PRESS_RECORD press_record(const PRESS_REPORT& press, const PANEL_HOST& host, const std::vector<bool>& shown_before,
                          std::vector<TOKEN_CHANGE> changes) {
  PRESS_RECORD record{.x = press.x,
                      .y = press.y,
                      .held_ms = press.held_ms,
                      .design_x = press.design_x,
                      .design_y = press.design_y,
                      .cursor = press.cursor,
                      .help_id = press.help_id,
                      .has_tooltip = press.has_tooltip,
                      .tooltip = press.tooltip,
                      .mouse_calls = press.mouse_calls,
                      .host_calls = press.host_calls,
                      .events = press.events,
                      .changes = std::move(changes)};
  // Window, gauge and area are tested separately; where one is null, its fields keep their
  // defaults.
  if (press.window) {
    record.on_window = true;
    record.window_number = press.window->number;
    record.window_ident = press.window->ident;
  }
  if (press.gauge) {
    record.on_gauge = true;
    record.gauge = press.gauge->name;
  }
  if (press.area) {
    const MOUSERECT& r = *press.area->rect;
    record.area = PRESS_AREA{
        .type = r.type, .entry = press.area->entry, .x = r.x, .y = r.y, .width = r.width, .height = r.height};
  }
  // Windows are matched by position, so their order must not change between the two looks. One
  // beyond the end of shown_before has no earlier state and is left out.
  for (size_t i = 0; i < host.windows().size() && i < shown_before.size(); ++i) {
    const PANEL_WINDOW& window = host.windows()[i];
    if (window.visible != shown_before[i])
      record.windows.push_back({.number = window.number, .ident = window.ident, .shown = window.visible});
  }
  return record;
}
