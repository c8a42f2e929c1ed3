#include "host/core/token_store.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "model/numeric.h"

void token_store_set(TOKEN_STORE& store, uint32_t token, double value) {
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

double token_value_reported(uint32_t token, double value) {
  if (token == TOKEN_BALL && !std::isnan(value)) return std::clamp(value, -TOKEN_BALL_END, TOKEN_BALL_END);
  return value;
}

void token_store_fill(const TOKEN_STORE& store, MODULE_VAR& var) {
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
  return var.type == MODULE_VAR_ENUM ? module_var_integer(var) : module_var_number(var);
}
