/*
 * Turns the page's JSON text into a checked LIVE_INPUT, writes a message back as JSON, and builds
 * the schema the page draws its controls from. Each message struct hands its fields to one of
 * three visitors: READER checks and stores them, WRITER emits them, and DESCRIBER records their
 * ranges. Parsing finds the kind by name, starts from that kind's default message, lets READER
 * fill it, then refuses leftover fields. The name table and the default messages share the
 * variant's index order. live_token_range decides what a token may be held at for all but the
 * fixed ranges, so refusals, output and schema agree.
 */
#include "host/live/live_messages.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdio>
#include <set>
#include <utility>

#include "host/core/token_store.h"
#include "model/token_names.h"

namespace {

using JSON = nlohmann::json;

// "%g" keeps six significant digits, so large bounds are rounded in the text only: 4294967295
// reads "4.29497e+09", while the check itself uses the exact value.
std::string number_text(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return buffer;
}

std::string range_text(const LIVE_RANGE& range) {
  return range.above_low ? "above " + number_text(range.low) + " and at most " + number_text(range.high)
                         : "from " + number_text(range.low) + " to " + number_text(range.high);
}

// NaN and the infinities are refused whatever the range. With above_low set and low 0, a value of
// 0 fails and 0.001 passes.
bool range_holds(const LIVE_RANGE& range, double value) {
  return std::isfinite(value) && (range.above_low ? value > range.low : value >= range.low) && value <= range.high;
}

const char* control_name(LIVE_CONTROL control) {
  switch (control) {
    case LIVE_CONTROL::NUMBER: return "number";
    case LIVE_CONTROL::SLIDER: return "slider";
    case LIVE_CONTROL::CHOICE: return "choice";
    case LIVE_CONTROL::STATION: return "station";
  }
  // Reached only by a value outside the enumerators, since the switch returns for each of them.
  return "number";
}

// The optional keys are left out when unset, so a missing "step" means any step.
JSON range_json(const LIVE_RANGE& range) {
  JSON out = {{"min", range.low}, {"max", range.high}};
  if (range.above_low) out["above_min"] = true;
  if (range.step) out["step"] = range.step;
  if (!range.choices.empty()) out["choices"] = std::vector<double>(range.choices.begin(), range.choices.end());
  return out;
}

// Reads a message's fields from its JSON object, each checked as it is
// read, and then refuses any field the kind does not have.
class READER {
 public:
  READER(const JSON& object, const char* type) : object_(object), type_(type) {}

  // The library keeps a non-negative whole number as unsigned and a negative one as signed, and
  // each is compared in its own type. Cast to signed first, 18446744073709551615 would become -1
  // and could pass a range that starts below 0. Both ends are taken as inclusive, and high must
  // not be negative, since it is cast to unsigned.
  template <typename INTEGER>
  void whole(const char* name, INTEGER& target, const LIVE_RANGE& range) {
    const JSON& value = need(name);
    if (!value.is_number_integer()) fail("\"" + std::string(name) + "\" must be a whole number");
    auto low = static_cast<int64_t>(range.low);
    auto high = static_cast<uint64_t>(range.high);
    // A low of 0 or less holds for every unsigned value and is tested first, so a negative low is
    // never cast to a huge unsigned one. For 1 to 4294967295, an unsigned 0 fails at the low end
    // and -1 fails in the signed branch.
    bool inside = value.is_number_unsigned()
                      ? value.get<uint64_t>() <= high && (low <= 0 || value.get<uint64_t>() >= static_cast<uint64_t>(low))
                      : value.get<int64_t>() >= low && value.get<int64_t>() <= static_cast<int64_t>(high);
    if (!inside) fail("\"" + std::string(name) + "\" must be " + range_text(range));
    // The narrowing follows the range check, so the caller's range has to fit the target's type.
    target = value.is_number_unsigned() ? static_cast<INTEGER>(value.get<uint64_t>())
                                        : static_cast<INTEGER>(value.get<int64_t>());
  }
  void number(const char* name, double& target, const LIVE_RANGE& range) { target = number_of(name, need(name), range); }
  void flag(const char* name, bool& target) {
    const JSON& value = need(name);
    if (!value.is_boolean()) fail("\"" + std::string(name) + "\" must be true or false");
    target = value.get<bool>();
  }

  // The name picks the row, and the row picks how "value" is read. A name that is not a string
  // matches no row and gets the same refusal as an unknown one.
  void setting(LIVE_SETTING& message) {
    const JSON& name = need("name");
    const LIVE_SETTING_ROW* row = nullptr;
    for (const LIVE_SETTING_ROW& candidate : LIVE_SETTINGS)
      if (name.is_string() && name.get<std::string>() == candidate.name) row = &candidate;
    if (!row) fail("names no setting the page can make");
    message.setting = row->kind;
    switch (row->control) {
      case LIVE_CONTROL::NUMBER:
      case LIVE_CONTROL::SLIDER: number("value", message.value, row->range); break;
      case LIVE_CONTROL::CHOICE: {
        // Read as an integer first, so 1.5 is refused as a choice although the message stores a
        // double.
        int64_t choice = 0;
        whole("value", choice, row->range);
        message.value = static_cast<double>(choice);
        break;
      }
      case LIVE_CONTROL::STATION: {
        const JSON& station = need("value");
        // An empty or overlong string falls through to the refusal. Only null means no station,
        // and it leaves the default, empty optional in place.
        if (station.is_string() && !station.get<std::string>().empty() &&
            station.get<std::string>().size() <= NAV_STATION_IDENT_MAX)
          message.station = station.get<std::string>();
        else if (!station.is_null())
          fail("\"value\" must be a station's ident, or null for none");
        break;
      }
    }
  }
  // The token must have been read already, since it decides the range; LIVE_OVERRIDE visits
  // "token" before "value" for this. A null returns early and leaves the target empty, which lets
  // the token go.
  void token_value(const char* name, uint32_t token, std::optional<double>& target) {
    const JSON& value = need(name);
    if (value.is_null()) return;
    LIVE_HOLD_RANGE hold = live_token_range(token);
    std::string why = hold.why.empty() ? "" : ": " + hold.why;
    if (hold.whole && !value.is_number_integer())
      fail("\"" + std::string(name) + "\" must be a whole number for token " + std::to_string(token) + why);
    if (!value.is_number()) fail("\"" + std::string(name) + "\" must be a number");
    if (!range_holds(hold.range, value.get<double>()))
      fail("\"" + std::string(name) + "\" must be " + range_text(hold.range) + " for token " + std::to_string(token) +
           why);
    target = value.get<double>();
  }

  // After the fields: anything else is refused.
  void rest_refuse() const {
    // Runs after every field has been visited, since known_ is complete only then. "type", "id"
    // and "page" are accepted on every kind.
    for (const auto& [name, value] : object_.items())
      if (name != "type" && name != "id" && name != "page" && !known_.count(name)) fail("has no field \"" + name + "\"");
  }

  // Ends every check by throwing, so the code after a failed test can rely on the value.
  [[noreturn]] void fail(const std::string& what) const {
    throw LIVE_MESSAGE_ERROR("a \"" + std::string(type_) + "\" message " + what);
  }

 private:
  // Notes the name as one the kind has, then returns a reference into the parsed object. A field
  // given as null counts as present, and each reader decides what null means.
  const JSON& need(const char* name) {
    known_.insert(name);
    auto found = object_.find(name);
    if (found == object_.end()) fail("needs \"" + std::string(name) + "\"");
    return *found;
  }
  double number_of(const char* name, const JSON& value, const LIVE_RANGE& range) const {
    if (!value.is_number()) fail("\"" + std::string(name) + "\" must be a number");
    double number = value.get<double>();
    if (!range_holds(range, number)) fail("\"" + std::string(name) + "\" must be " + range_text(range));
    return number;
  }

  // Borrowed, not copied: the parsed message must outlive the reader.
  const JSON& object_;
  const char* type_;
  std::set<std::string> known_;
};

// Writes a message's fields as the page sends them: a whole number as
// one, which the reader asks of it.
class WRITER {
 public:
  explicit WRITER(JSON& out) : out_(out) {}
  template <typename INTEGER>
  void whole(const char* name, const INTEGER& value, const LIVE_RANGE&) { out_[name] = value; }
  void number(const char* name, const double& value, const LIVE_RANGE&) { out_[name] = value; }
  void flag(const char* name, const bool& value) { out_[name] = value; }
  void setting(const LIVE_SETTING& message) {
    const LIVE_SETTING_ROW& row = live_setting_row(message.setting);
    out_["name"] = row.name;
    if (row.control == LIVE_CONTROL::STATION)
      out_["value"] = message.station ? JSON(*message.station) : JSON(nullptr);
    else
      out_["value"] = number_json(message.value, row.control == LIVE_CONTROL::CHOICE);
  }
  // Whether the number goes out whole is looked up from the token, matching what the reader will
  // ask for.
  void token_value(const char* name, uint32_t token, const std::optional<double>& value) {
    out_[name] = value ? number_json(*value, live_token_range(token).whole) : JSON(nullptr);
  }

 private:
  // A double of 2 would be written as 2.0, which the reader refuses where it wants a whole number,
  // so it is cast to write 2. The finite and 2^53 tests keep that cast within int64_t.
  static JSON number_json(double value, bool whole) {
    return whole && std::isfinite(value) && std::fabs(value) < LIVE_WHOLE_MAX ? JSON(static_cast<int64_t>(value))
                                                                               : JSON(value);
  }
  JSON& out_;
};

// Describes each field of a kind for the page.
class DESCRIBER {
 public:
  explicit DESCRIBER(JSON& out) : out_(out) {}
  template <typename INTEGER>
  void whole(const char* name, const INTEGER&, const LIVE_RANGE& range) {
    // Cast so that the bounds are written as 1 and not 1.0.
    out_[name] = {{"kind", "whole"},
                  {"min", static_cast<int64_t>(range.low)},
                  {"max", static_cast<int64_t>(range.high)}};
  }
  void number(const char* name, const double&, const LIVE_RANGE& range) {
    out_[name] = range_json(range);
    // Added after the assignment above, which replaces the whole object.
    out_[name]["kind"] = "number";
  }
  void flag(const char* name, const bool&) { out_[name] = {{"kind", "flag"}}; }
  // Their ranges are the schema's "settings" and "holds".
  void setting(const LIVE_SETTING&) {
    JSON names = JSON::array();
    for (const LIVE_SETTING_ROW& row : LIVE_SETTINGS) names.push_back(row.name);
    out_["name"] = {{"kind", "name"}, {"choices", names}};
    out_["value"] = {{"kind", "the setting's"}};
  }
  // The range depends on a token not known here, so the page gets a sentence and finds the numbers
  // under "holds".
  void token_value(const char* name, uint32_t, const std::optional<double>&) {
    out_[name] = {{"kind", "number or null"}, {"range", "the token's hold, or " + range_text(LIVE_TOKEN_RANGE)}};
  }

 private:
  JSON& out_;
};

// The kinds by name, in the order of LIVE_MESSAGE.
template <size_t... I>
constexpr std::array<const char*, sizeof...(I)> kind_names(std::index_sequence<I...>) {
  return {std::variant_alternative_t<I, LIVE_MESSAGE>::TYPE...};
}
constexpr auto KIND_NAMES = kind_names(std::make_index_sequence<std::variant_size_v<LIVE_MESSAGE>>());

// One message of each kind, as made by default, in the same order.
template <size_t... I>
std::array<LIVE_MESSAGE, sizeof...(I)> kind_messages(std::index_sequence<I...>) {
  return {LIVE_MESSAGE(std::in_place_index<I>)...};
}
const auto KIND_MESSAGES = kind_messages(std::make_index_sequence<std::variant_size_v<LIVE_MESSAGE>>());

}  // namespace

const LIVE_SETTING_ROW& live_setting_row(SCENARIO_SETTING_KIND kind) {
  for (const LIVE_SETTING_ROW& row : LIVE_SETTINGS)
    if (row.kind == kind) return row;
  // A kind without a row gets the first one, so the returned reference is valid for any argument.
  return LIVE_SETTINGS[0];
}

namespace {

// "ALTITUDE (indicated altitude) in ft".
std::string unit_text(const TOKEN_NAME* name) {
  if (!name) return "the token";
  return std::string(name->name) + " (" + name->meaning + ") in " + name->unit;
}

}  // namespace

LIVE_HOLD_RANGE live_token_range(uint32_t token) {
  // Rows with token 0 move no token and are passed over, even when the token asked about is 0.
  for (const LIVE_SETTING_ROW& row : LIVE_SETTINGS)
    if (row.token && row.token == token)
      return {row.range, row.control == LIVE_CONTROL::CHOICE, std::string("as the ") + row.label + " takes it"};
  const TOKEN_NAME* name = token_name_of(token);
  // Falls back to 1 for an unnamed token or a zero factor, so the division below is never by zero.
  double per = name && name->raw_per_unit ? name->raw_per_unit : 1;
  if (const TOKEN_REPORTED_RANGE* reported = token_range_reported(token)) {
    // In the unit, as people type it: 20 degrees, not 19.999999999999996.
    double end = std::round(std::fabs(reported->end / per) * 1e9) / 1e9;
    // The range is symmetric about 0, and the absolute value taken above keeps low at or below
    // high even if the factor is negative.
    return {{.low = -end, .high = end},
            name && name->enumerated,
            unit_text(name) + ", as far as the simulator reports it: " + reported->why};
  }
  // Both limits must be finite; a token bounded on one side only takes the general range.
  if (name && std::isfinite(name->low) && std::isfinite(name->high))
    return {{.low = name->low, .high = name->high},
            name->enumerated,
            unit_text(name)};
  // The empty reason marks the general range, and live_schema_json leaves out tokens that have it.
  return {LIVE_TOKEN_RANGE, name && name->enumerated, ""};
}

LIVE_INPUT live_message_parse(std::string_view text) {
  // Checked before parsing, so an oversized text costs no parsing work.
  if (text.size() > LIVE_MESSAGE_MAX_BYTES)
    throw LIVE_MESSAGE_ERROR("a message is at most " + std::to_string(LIVE_MESSAGE_MAX_BYTES) + " bytes");
  // With exceptions turned off, bad JSON comes back as a discarded value and is refused as a
  // LIVE_MESSAGE_ERROR like any other fault.
  JSON message = JSON::parse(text, nullptr, false);
  if (message.is_discarded()) throw LIVE_MESSAGE_ERROR("the message is not JSON");
  if (!message.is_object()) throw LIVE_MESSAGE_ERROR("the message must be a JSON object");
  auto type = message.find("type");
  if (type == message.end() || !type->is_string()) throw LIVE_MESSAGE_ERROR("the message needs a \"type\" string");
  // The index found here serves both tables; reaching the table's size means no kind has that
  // name.
  size_t kind = 0;
  while (kind < KIND_NAMES.size() && type->get<std::string>() != KIND_NAMES[kind]) ++kind;
  if (kind == KIND_NAMES.size())
    throw LIVE_MESSAGE_ERROR("there is no message type \"" + type->get<std::string>() + "\"");

  READER reader(message, KIND_NAMES[kind]);
  LIVE_INPUT input;
  // Both are optional, so they are looked for first, as the reader refuses a missing field. A null
  // is present and is refused as not being a whole number.
  for (auto [field, target] : {std::pair{"id", &input.id}, std::pair{"page", &input.page}})
    if (message.contains(field)) {
      uint64_t number = 0;
      reader.whole(field, number, LIVE_INDEX_RANGE);
      *target = number;
    }
  // Selects the variant's alternative and sets its defaults, which remain wherever the reader
  // stores nothing, as for a null station.
  input.message = KIND_MESSAGES[kind];
  std::visit([&](auto& fields) { fields.fields(reader); }, input.message);
  // {"type":"hover","x":1,"y":2,"z":3} gets through the visit and is refused here for "z".
  reader.rest_refuse();
  return input;
}

nlohmann::json live_message_json(const LIVE_MESSAGE& message) {
  JSON out = JSON::object();
  WRITER writer(out);
  // A copy, since the visit hands each field over to be read or set.
  std::visit([&](auto copy) { copy.fields(writer); }, message);
  return out;
}

nlohmann::json live_schema_json() {
  JSON messages = JSON::object();
  // Each default message is copied because the visit needs one it may modify; DESCRIBER itself
  // ignores the values.
  for (LIVE_MESSAGE message : KIND_MESSAGES) {
    JSON fields = JSON::object();
    DESCRIBER describer(fields);
    std::visit([&](auto& kind) { kind.fields(describer); }, message);
    messages[KIND_NAMES[message.index()]] = fields;
  }
  JSON settings = JSON::array(), holds = JSON::object();
  for (const LIVE_SETTING_ROW& row : LIVE_SETTINGS) {
    JSON setting = {{"name", row.name}, {"label", row.label}, {"unit", row.unit}, {"control", control_name(row.control)}};
    if (row.control != LIVE_CONTROL::STATION) {
      setting.update(range_json(row.range));
      setting["digits"] = row.digits;
    }
    // Set after the range is merged in, so the names of the choices would replace any numeric
    // "choices" from the range.
    if (!row.choices.empty()) setting["choices"] = std::vector<std::string>(row.choices.begin(), row.choices.end());
    if (row.token) setting["token"] = row.token;
    settings.push_back(setting);
  }
  // A set, since a token may be both moved by a setting and listed in TOKEN_NAMES, and is then
  // described once.
  std::set<uint32_t> tokens;
  for (const LIVE_SETTING_ROW& row : LIVE_SETTINGS)
    if (row.token) tokens.insert(row.token);
  for (const TOKEN_NAME& name : TOKEN_NAMES) tokens.insert(name.token);
  for (uint32_t token : tokens) {
    LIVE_HOLD_RANGE hold = live_token_range(token);
    if (hold.why.empty()) continue;
    JSON held = range_json(hold.range);
    held["whole"] = hold.whole;
    held["why"] = hold.why;
    // The number becomes text because JSON object keys are strings.
    holds[std::to_string(token)] = held;
  }
  return {{"messages", messages}, {"settings", settings}, {"holds", holds}};
}
