/*
 * Keeps token values as doubles and answers a module's variable lookups from them. The store holds
 * what was set, apart from truncating enumerated tokens; the reported range is applied only when
 * token_store_fill reads a value out, so token_store_get can return more than a module sees.
 */
#include "host/core/token_store.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "model/numeric.h"

void token_store_set(TOKEN_STORE& store, uint32_t token, double value) {
  // Truncating before the comparison means that 2.3 followed by 2.7 stores 2 both times, and the
  // second call leaves the revision alone.
  if (token_is_enumerated(token)) value = truncate_to_i32(value);
  auto [slot, added] = store.values.try_emplace(token, value);
  // Bitwise, so that setting a NaN again is no change.
  if (added || std::memcmp(&slot->second, &value, sizeof value) != 0) {
    slot->second = value;
    ++store.revision;
  }
}

double token_store_get(const TOKEN_STORE& store, uint32_t token) {
  auto found = store.values.find(token);
  return found == store.values.end() ? 0.0 : found->second;
}

namespace {

constexpr double CONTROL_SURFACE_STOP = CONTROL_SURFACE_STOP_DEGREES * RAW_PER_DEGREE_OF_ARC;
constexpr const char* AT_THE_STOPS = "the control surfaces meet their stops";
constexpr TOKEN_REPORTED_RANGE TOKEN_RANGES[] = {
    {TOKEN_BALL, TOKEN_BALL_END, "the ball lies against the ends of its tube"},
    {TOKEN_ELEVATOR, CONTROL_SURFACE_STOP, AT_THE_STOPS},
    {TOKEN_ELEVATOR_TRIM, CONTROL_SURFACE_STOP, AT_THE_STOPS},
    {TOKEN_AILERON, CONTROL_SURFACE_STOP, AT_THE_STOPS},
    {TOKEN_RUDDER, CONTROL_SURFACE_STOP, AT_THE_STOPS},
};

}  // namespace

const TOKEN_REPORTED_RANGE* token_range_reported(uint32_t token) {
  for (const TOKEN_REPORTED_RANGE& range : TOKEN_RANGES)
    if (range.token == token) return &range;
  return nullptr;
}

double token_value_reported(uint32_t token, double value) {
  if (std::isnan(value)) return value;
  const TOKEN_REPORTED_RANGE* range = token_range_reported(token);
  // With an end of 127, a ball value of 200 reads 127 and -200 reads -127.
  return range ? std::clamp(value, -range->end, range->end) : value;
}

void token_store_fill(const TOKEN_STORE& store, MODULE_VAR& var) {
  // The old value has to be saved before the next line clears it. Clearing all the bytes leaves
  // none of the old number behind a 4-byte integer.
  std::memcpy(var.previous.bytes, var.value.bytes, sizeof var.value.bytes);
  std::memset(var.value.bytes, 0, sizeof var.value.bytes);
  double value = token_value_reported(var.token, token_store_get(store, var.token));
  if (var.token != 0 && token_is_enumerated(var.token)) {
    var.type = MODULE_VAR_ENUM;
    int32_t integer = truncate_to_i32(value);
    std::memcpy(var.value.bytes, &integer, sizeof integer);
  } else {
    var.type = MODULE_VAR_NUMBER;
    std::memcpy(var.value.bytes, &value, sizeof value);
  }
}

double module_var_as_double(const MODULE_VAR& var) {
  // The type must pick the reader, because an integer's bytes read as a double would give an
  // unrelated number.
  return var.type == MODULE_VAR_ENUM ? module_var_integer(var) : module_var_number(var);
}
