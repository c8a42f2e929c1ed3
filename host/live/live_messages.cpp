/*
 * Turns one line of JSON text from the page into a checked LIVE_INPUT, or throws
 * LIVE_MESSAGE_ERROR with a sentence naming what was wrong. The "type" string is looked up in a
 * table to get the kind, and a FIELDS reader then wraps the parsed object and checks the fields
 * that kind allows. Nothing is kept between calls except constant tables, so a refused message
 * leaves no trace here. Setting names are matched through live_setting_key, so parsing and naming
 * share one spelling.
 */
#include "host/live/live_messages.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <initializer_list>
#include <map>
#include <set>

namespace {

using JSON = nlohmann::json;

const std::map<std::string, LIVE_INPUT_KIND>& kinds() {
  // Built on the first call and kept for the rest of the program, so the iterators and key
  // references that the parser takes from it stay valid.
  static const std::map<std::string, LIVE_INPUT_KIND> table = {
      {"press", LIVE_INPUT_KIND::PRESS},         {"hold", LIVE_INPUT_KIND::HOLD},
      {"release", LIVE_INPUT_KIND::RELEASE},     {"hover", LIVE_INPUT_KIND::HOVER},
      {"controls", LIVE_INPUT_KIND::CONTROLS},   {"take_over", LIVE_INPUT_KIND::TAKE_OVER},
      {"pause", LIVE_INPUT_KIND::PAUSE},         {"rate", LIVE_INPUT_KIND::RATE},
      {"setting", LIVE_INPUT_KIND::SETTING},     {"override", LIVE_INPUT_KIND::OVERRIDE},
      {"failure", LIVE_INPUT_KIND::FAILURE},     {"night", LIVE_INPUT_KIND::NIGHT},
      {"hotspots", LIVE_INPUT_KIND::HOTSPOTS},   {"inspect", LIVE_INPUT_KIND::INSPECT},
      {"scale", LIVE_INPUT_KIND::SCALE},
  };
  return table;
}

// The settings a message may name. A kind absent from this list is refused even if
// live_setting_key knows it, so a new one needs an entry here, a key there and a range in the
// parser's inner switch.
constexpr SCENARIO_SETTING_KIND SETTING_KINDS[] = {
    SCENARIO_SETTING_KIND::ALTIMETER_SETTING, SCENARIO_SETTING_KIND::NAV1_COURSE,
    SCENARIO_SETTING_KIND::NAV2_COURSE,       SCENARIO_SETTING_KIND::NAV1_STATION,
    SCENARIO_SETTING_KIND::NAV2_STATION,      SCENARIO_SETTING_KIND::FUEL_QUANTITY,
    SCENARIO_SETTING_KIND::FUEL_SELECTOR,     SCENARIO_SETTING_KIND::TEMPERATURE_UNITS,
};

// The message's fields, each read once and checked as it is read.
class FIELDS {
 public:
  // Keeps a reference to the object, which must outlive the reader; the type is copied and serves
  // only to word the errors.
  FIELDS(const JSON& object, const std::string& type) : object_(object), type_(type) {}

  // Refuses unknown fields but does not ask for the known ones; a missing field is caught later,
  // when need looks for it. "type" and "id" are allowed in every message.
  void only(std::initializer_list<const char*> known) const {
    std::set<std::string> names(known.begin(), known.end());
    names.insert({"type", "id"});
    for (const auto& [name, value] : object_.items())
      if (!names.count(name)) fail("has no field \"" + name + "\"");
  }
  const JSON& need(const char* name) const {
    auto found = object_.find(name);
    if (found == object_.end()) fail("needs \"" + std::string(name) + "\"");
    return *found;
  }
  double number(const char* name, double low, double high) const {
    const JSON& value = need(name);
    if (!value.is_number()) fail("\"" + std::string(name) + "\" must be a number");
    double number = value.get<double>();
    // The finite test matters because NaN compares false with both bounds and would otherwise
    // pass.
    if (!std::isfinite(number) || number < low || number > high)
      fail("\"" + std::string(name) + "\" must be from " + text(low) + " to " + text(high));
    return number;
  }
  int64_t whole(const char* name, int64_t low, int64_t high) const {
    const JSON& value = need(name);
    if (!value.is_number_integer()) fail("\"" + std::string(name) + "\" must be a whole number");
    // The library holds non-negative integers as unsigned, so they are compared as unsigned:
    // 18446744073709551615 read as int64_t would become -1 and could pass a range with a negative
    // low. A low of zero or less is skipped here, since casting a negative one would make it huge
    // and refuse everything. `high` must not be negative.
    bool inside = value.is_number_unsigned()
                      ? value.get<uint64_t>() <= static_cast<uint64_t>(high) &&
                            (low <= 0 || value.get<uint64_t>() >= static_cast<uint64_t>(low))
                      : value.get<int64_t>() >= low && value.get<int64_t>() <= high;
    if (!inside)
      fail("\"" + std::string(name) + "\" must be from " + std::to_string(low) + " to " + std::to_string(high));
    // The cast cannot overflow, as the value was just found to be no greater than `high`.
    return value.is_number_unsigned() ? static_cast<int64_t>(value.get<uint64_t>()) : value.get<int64_t>();
  }
  bool flag(const char* name) const {
    const JSON& value = need(name);
    if (!value.is_boolean()) fail("\"" + std::string(name) + "\" must be true or false");
    return value.get<bool>();
  }
  // True for a field that is present but null, so an "id" of null is refused as not whole rather
  // than taken as absent.
  bool has(const char* name) const { return object_.contains(name); }
  bool is_null(const char* name) const { return need(name).is_null(); }

  // Never returns, which lets need dereference its iterator right after the check. A press without
  // x reads: a "press" message needs "x".
  [[noreturn]] void fail(const std::string& what) const {
    throw LIVE_MESSAGE_ERROR("a \"" + type_ + "\" message " + what);
  }

 private:
  static std::string text(double value) {
    char buffer[32];
    // %g keeps the bounds short in the sentence: 0.25 stays "0.25", where std::to_string would
    // give "0.250000".
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
  }
  const JSON& object_;
  std::string type_;
};

// A screen point: a panel is at most 8192 pixels a side.
constexpr int64_t POINT_MAX = 8192;

}  // namespace

const char* live_setting_key(SCENARIO_SETTING_KIND kind) {
  switch (kind) {
    case SCENARIO_SETTING_KIND::ALTIMETER_SETTING: return "altimeter_setting";
    case SCENARIO_SETTING_KIND::NAV1_COURSE: return "nav1_course";
    case SCENARIO_SETTING_KIND::NAV2_COURSE: return "nav2_course";
    case SCENARIO_SETTING_KIND::NAV1_STATION: return "nav1_station";
    case SCENARIO_SETTING_KIND::NAV2_STATION: return "nav2_station";
    case SCENARIO_SETTING_KIND::FUEL_QUANTITY: return "fuel_quantity";
    case SCENARIO_SETTING_KIND::FUEL_SELECTOR: return "fuel_selector";
    case SCENARIO_SETTING_KIND::TEMPERATURE_UNITS: return "temperature_units";
  }
  // Reached only for a value outside the cases above; no entry of SETTING_KINDS gets here, so the
  // parser never matches a message against this word.
  return "setting";
}

LIVE_INPUT live_message_parse(std::string_view text) {
  // Checked before parsing, so the length limit also bounds the parser's work.
  if (text.size() > LIVE_MESSAGE_MAX_BYTES)
    throw LIVE_MESSAGE_ERROR("a message is at most " + std::to_string(LIVE_MESSAGE_MAX_BYTES) + " bytes");
  // With exceptions off, bad JSON comes back as a discarded value, and the caller sees just the
  // one error type.
  JSON message = JSON::parse(text, nullptr, false);
  if (message.is_discarded()) throw LIVE_MESSAGE_ERROR("the message is not JSON");
  if (!message.is_object()) throw LIVE_MESSAGE_ERROR("the message must be a JSON object");
  auto type = message.find("type");
  if (type == message.end() || !type->is_string()) throw LIVE_MESSAGE_ERROR("the message needs a \"type\" string");
  auto kind = kinds().find(type->get<std::string>());
  if (kind == kinds().end()) throw LIVE_MESSAGE_ERROR("there is no message type \"" + type->get<std::string>() + "\"");

  FIELDS fields(message, kind->first);
  LIVE_INPUT input;
  input.kind = kind->second;
  // Page numbers stay within what its own numbers hold exactly.
  if (fields.has("id")) input.id = static_cast<uint64_t>(fields.whole("id", 0, int64_t{1} << 53));
  switch (input.kind) {
    case LIVE_INPUT_KIND::PRESS:
    case LIVE_INPUT_KIND::HOVER:
      fields.only({"x", "y"});
      input.x = static_cast<int32_t>(fields.whole("x", 0, POINT_MAX - 1));
      input.y = static_cast<int32_t>(fields.whole("y", 0, POINT_MAX - 1));
      break;
    case LIVE_INPUT_KIND::HOLD:
    case LIVE_INPUT_KIND::RELEASE:
    case LIVE_INPUT_KIND::TAKE_OVER:
      fields.only({});
      break;
    case LIVE_INPUT_KIND::CONTROLS:
      fields.only({"roll", "pitch", "rudder", "throttle"});
      // The four values go in by position, so their order must match LIVE_CONTROLS. Braces
      // evaluate left to right, so the first bad field is the one reported.
      input.controls = {fields.number("roll", -1, 1), fields.number("pitch", -1, 1), fields.number("rudder", -1, 1),
                        fields.number("throttle", -1, 1)};
      break;
    case LIVE_INPUT_KIND::PAUSE:
    case LIVE_INPUT_KIND::HOTSPOTS:
      fields.only({"on"});
      input.flag = fields.flag("on");
      break;
    case LIVE_INPUT_KIND::RATE:
      fields.only({"value"});
      input.value = fields.number("value", LIVE_RATE_MIN, LIVE_RATE_MAX);
      break;
    case LIVE_INPUT_KIND::NIGHT:
      fields.only({"value"});
      input.value = fields.number("value", 0, 1);
      break;
    case LIVE_INPUT_KIND::SCALE:
      fields.only({"value"});
      input.value = fields.number("value", 0.25, 4);
      break;
    case LIVE_INPUT_KIND::SETTING: {
      fields.only({"name", "value"});
      const JSON& name = fields.need("name");
      bool found = false;
      for (SCENARIO_SETTING_KIND setting : SETTING_KINDS)
        if (name.is_string() && name.get<std::string>() == live_setting_key(setting)) {
          input.setting = setting;
          found = true;
        }
      // Must come before the switch: input.setting starts as ALTIMETER_SETTING, so an unknown name
      // would otherwise be taken as that one. A name that is not a string ends here too.
      if (!found) fields.fail("names no setting the page can make");
      using KIND = SCENARIO_SETTING_KIND;
      switch (input.setting) {
        case KIND::ALTIMETER_SETTING: input.value = fields.number("value", 27.5, 31.5); break;
        case KIND::NAV1_COURSE:
        case KIND::NAV2_COURSE: input.value = fields.number("value", 0, 360); break;
        case KIND::FUEL_QUANTITY: input.value = fields.number("value", 0, 75); break;
        // Read as a whole number, so 1.5 is refused, then stored in the shared double, which holds
        // it exactly.
        case KIND::FUEL_SELECTOR: input.value = static_cast<double>(fields.whole("value", 0, 3)); break;
        case KIND::TEMPERATURE_UNITS: input.value = static_cast<double>(fields.whole("value", 0, 1)); break;
        case KIND::NAV1_STATION:
        case KIND::NAV2_STATION: {
          const JSON& station = fields.need("value");
          // An ident is 1 to 16 bytes. An empty or longer string falls to the refusal below, while
          // null passes and leaves input.station unset, meaning tuned to nothing.
          if (station.is_string() && !station.get<std::string>().empty() && station.get<std::string>().size() <= 16)
            input.station = station.get<std::string>();
          else if (!station.is_null())
            fields.fail("\"value\" must be a station's ident, or null for none");
          break;
        }
      }
      break;
    }
    case LIVE_INPUT_KIND::OVERRIDE:
      fields.only({"token", "value"});
      input.token = static_cast<uint32_t>(fields.whole("token", 1, UINT32_MAX));
      // "value" must be present: null leaves override_value unset and lets the token go, whereas 0
      // is an override to zero and a missing field is refused.
      if (!fields.is_null("value")) input.override_value = fields.number("value", -1e9, 1e9);
      break;
    case LIVE_INPUT_KIND::FAILURE:
      fields.only({"key", "on"});
      input.key = static_cast<uint32_t>(fields.whole("key", 1, UINT32_MAX));
      input.flag = fields.flag("on");
      break;
    case LIVE_INPUT_KIND::INSPECT:
      fields.only({"gauge"});
      input.gauge = static_cast<size_t>(fields.whole("gauge", 0, 4095));
      break;
  }
  // Fields that the kind does not use keep their defaults from LIVE_INPUT.
  return input;
}
