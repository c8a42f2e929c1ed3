/*
 * Turns the text of the command's options into typed starting values and puts them into a panel
 * host. options_check does the parsing and throws HOST_INPUT_ERROR on bad input without needing a
 * host, so mistakes surface before any state is touched. The HOST_STATE it returns then goes to
 * state_apply, which writes it into the host's stores, and to state_frame, which compares it with
 * what the panel's gauges read and warns of settings that have no effect.
 */
#include "host/session/host_state.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <set>

#include "host/core/host_error.h"
#include "host/core/name_suggest.h"
#include "host/sim/cockpit_tokens.h"
#include "host/sim/flight_player.h"
#include "host/system/files.h"
#include "model/token_names.h"

namespace {

// Base 0 lets the prefix choose the notation: "74" and "0x4A" both give 74, while "010" is octal
// and gives 8. Signs and blanks are refused up front because strtoull would skip leading blanks
// and wrap "-1" round to a huge value.
std::optional<uint32_t> whole_number(const std::string& text) {
  if (text.empty() || text.find_first_of(" \t+-") != std::string::npos) return std::nullopt;
  // strtoull sets errno on overflow but never clears it, so a stale value would refuse a good
  // number.
  errno = 0;
  char* end = nullptr;
  unsigned long long value = std::strtoull(text.c_str(), &end, 0);
  if (errno || *end || value > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(value);
}

}  // namespace

std::pair<uint32_t, double> token_setting_parse(const std::string& text) {
  size_t equals = text.find('=');
  if (equals == std::string::npos)
    throw HOST_INPUT_ERROR("--set " + text + ": write it as NAME=VALUE or TOKEN=VALUE, for example ALTITUDE=5000 or 74=5000");
  // Only the first "=" splits, so "74=5=6" leaves "5=6" as the value, which the number check below
  // refuses.
  std::string token_text = text.substr(0, equals), value_text = text.substr(equals + 1);
  // A name takes its value in the unit people use; a number, raw.
  const TOKEN_NAME* named = token_name_find(token_text);
  std::optional<uint32_t> token = named ? std::optional<uint32_t>(named->token) : whole_number(token_text);
  // Token 0 is refused like an unknown name, even though it parses as a number.
  if (!token || *token == 0) {
    std::vector<std::string> names;
    for (const TOKEN_NAME& entry : TOKEN_NAMES) names.push_back(entry.name);
    std::string hint = name_did_you_mean(token_text, names);
    throw HOST_INPUT_ERROR("--set " + text + ": the token \"" + token_text + "\" is not a token name or number" +
                           (hint.empty() ? "; gaugehost tokens lists them" : hint));
  }
  errno = 0;
  char* end = nullptr;
  double value = std::strtod(value_text.c_str(), &end);
  // A value too small for a double's full precision (4.9e-324) is still
  // that number; only one past the largest double is not.
  if (value_text.empty() || *end || (errno == ERANGE && std::isinf(value)))
    throw HOST_INPUT_ERROR("--set " + text + ": the value \"" + value_text + "\" is not a number");
  // With a raw_per_unit of 16, NAME=5 yields 80, while the same token given by number yields 5.
  return {*token, named ? value * named->raw_per_unit : value};
}

// Names are tried before numbers, as for tokens, and key 0 is refused.
uint32_t failure_key_parse(const std::string& text) {
  if (const FAILURE_NAME* named = failure_name_find(text)) return named->key;
  std::optional<uint32_t> key = whole_number(text);
  if (!key || *key == 0) {
    std::vector<std::string> names;
    for (const FAILURE_NAME& entry : FAILURE_NAMES) names.push_back(entry.name);
    std::string hint = name_did_you_mean(text, names);
    throw HOST_INPUT_ERROR("--fail " + text + ": not a failure name or key number" +
                           (hint.empty() ? "; gaugehost tokens lists them" : hint));
  }
  return *key;
}

HOST_STATE options_check(const HOST_OPTIONS& options) {
  // Written as a negated comparison so that NaN, which compares false with everything, is refused
  // too; the night check does the same.
  if (!(options.scale > 0) || options.scale > HOST_SCALE_MAX)
    throw HOST_INPUT_ERROR("--scale must be above 0 and at most " + std::to_string(static_cast<int>(HOST_SCALE_MAX)));
  if (!(options.night >= 0 && options.night <= 1))
    throw HOST_INPUT_ERROR("--night must be from 0 (day) to 1 (dark)");
  if (options.output && options.output->empty()) throw HOST_INPUT_ERROR("-o needs a file name");
  if (options.output) {
    std::string name = *options.output;
    // A name under four characters gets an empty ending, which keeps the subtraction from wrapping
    // below zero.
    std::string ending = name.size() >= 4 ? name.substr(name.size() - 4) : "";
    for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A device or a pipe takes the picture whatever its name; a directory
    // is refused for what it is, when the picture is written.
    FILE_KIND kind = file_kind(name);
    bool not_a_name = kind == FILE_KIND::DEVICE || kind == FILE_KIND::DIRECTORY;
    if (ending != ".png" && !not_a_name)
      throw HOST_INPUT_ERROR("-o " + name + ": the picture is a PNG; give a name ending in .png");
  }
  if (options.gauge && options.panel)
    throw HOST_INPUT_ERROR("--gauge shows one gauge alone and takes no --panel");
  HOST_STATE state;
  for (const std::string& set : options.sets) state.sets.push_back(token_setting_parse(set));
  for (const std::string& fail : options.fails) state.fails.push_back(failure_key_parse(fail));
  if (options.plan) state.plan = scenario_plan_read(*options.plan);
  return state;
}

// Order matters: the standard day is written from the failures and plan already in place, and the
// --set values come last so they override it. A cold start skips only the standard day.
void state_apply(PANEL_HOST& host, const HOST_STATE& state, bool cold) {
  for (uint32_t key : state.fails) host.failures().insert(key);
  // The plan before the receiver works out its next waypoint.
  if (state.plan) gps_plan_write(host.gps(), state.plan->plan, state.plan->active_waypoint);
  if (!cold) cockpit_standard_day_write(host.tokens(), host.gps(), host.failures());
  for (auto [token, value] : state.sets) token_store_set(host.tokens(), token, value);
}

namespace {

std::string token_text(uint32_t token) {
  const TOKEN_NAME* name = token_name_of(token);
  return name ? std::string(name->name) + " (token " + std::to_string(token) + ")" : "token " + std::to_string(token);
}

}  // namespace

GAUGE_INPUTS state_frame(PANEL_HOST& host, const HOST_STATE& state, std::ostream& err) {
  GAUGE_INPUTS inputs = panel_inputs(host);
  // A token set twice is warned of once.
  std::set<uint32_t> warned;
  for (auto [token, value] : state.sets)
    if (!inputs.tokens.count(token) && warned.insert(token).second)
      err << "gaugehost: warning: --set " << token_text(token) << ": no gauge on the panel reads it\n";
  for (uint32_t key : state.fails)
    if (!inputs.failure_keys.count(key))
      err << "gaugehost: warning: --fail " << failure_key_text(key) << ": no gauge on the panel reacts to it\n";
  return inputs;
}
