// The simulator's values, by token, as the host hands them to a module.
// Every token reads 0 until it is set. The host decides per token whether
// it is a double or an enumerated integer; the integer sits in the low
// 4 bytes of the value field.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "model/token_names.h"
#include "platform/gauge_interface.h"

// Which tokens are enumerated integers the shared list decides
// (token_is_enumerated).
struct TOKEN_STORE {
  std::unordered_map<uint32_t, double> values;
  // Bumped on every change, so a frame can tell nothing moved.
  uint64_t revision = 0;
};

// An enumerated token keeps its value truncated toward zero to 32 bits.
void token_store_set(TOKEN_STORE& store, uint32_t token, double value);

double token_store_get(const TOKEN_STORE& store, uint32_t token);

// Some tokens the simulator reports only within a range, however far
// what they measure would go. The ball's runs to ±127, where the ball
// lies against the ends of its tube. The control surfaces of the aircraft
// gaugehost flies meet their stops 20 degrees either way.
constexpr double TOKEN_BALL_END = 127;
constexpr double CONTROL_SURFACE_STOP_DEGREES = 20;

// A token the simulator reports within a range of raw values, from -end
// to end, and what lies at its ends.
struct TOKEN_REPORTED_RANGE {
  uint32_t token;
  double end;
  const char* why;
};
// Null for a token reported as it is.
const TOKEN_REPORTED_RANGE* token_range_reported(uint32_t token);

// A token's value as the simulator reports it: held within its range (a
// NaN passes), or as it is for a token without one.
double token_value_reported(uint32_t token, double value);

// Fills a token variable as lookup_var answers it: type, the value as
// reported, and the previous value moved down. Token 0 names no variable
// and reads 0.
void token_store_fill(const TOKEN_STORE& store, MODULE_VAR& var);

// A variable's value as a double, whichever type the host gave it.
double module_var_as_double(const MODULE_VAR& var);
