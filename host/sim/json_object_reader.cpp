/*
 * Resolves a JSON pointer to one object, refuses it at the first field outside the allowed list,
 * and then serves its fields checked for type and range. The constructor runs these checks and
 * stores the address that later reads go through, so the document must outlive the reader and keep
 * its tree in place. Rejections meet in fail, which turns a key into a pointer, has the document
 * find its line, and throws.
 */
#include "host/sim/json_object_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "host/core/host_error.h"
#include "host/core/name_suggest.h"

namespace {

// A key as one step of a JSON pointer.
std::string pointer_escape(const std::string& key) {
  std::string out;
  // Both characters are replaced in one pass, so a new "~" is not escaped again: "a/b~c" gives
  // "a~1b~0c".
  for (char c : key) out += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
  return out;
}

}  // namespace

std::string json_number_text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

JSON_OBJECT_READER::JSON_OBJECT_READER(const JSON_SOURCE& doc, const std::string& pointer, std::string what,
                                       std::initializer_list<const char*> known)
    : doc_(doc), pointer_(pointer), what_(std::move(what)) {
  const JSON& value = doc.root.at(JSON::json_pointer(pointer));
  // fail is usable this early because it reads only the three members already initialised, not
  // object_.
  if (!value.is_object()) fail("", "must be an object {...}");
  object_ = &value;
  for (const auto& [key, item] : value.items()) {
    bool found = std::any_of(known.begin(), known.end(), [&](const char* k) { return key == k; });
    if (found) continue;
    std::string message = "unknown field \"" + key + "\"";
    std::string hint = name_did_you_mean(key, std::vector<std::string>(known.begin(), known.end()));
    if (!hint.empty()) {
      message += hint;
    } else {
      message += "; known fields:";
      for (const char* k : known) message += std::string(" ") + k;
    }
    fail(key, message);
  }
}

std::string JSON_OBJECT_READER::pointer(const char* key) const { return pointer_ + "/" + pointer_escape(key); }

// The empty key needs its own case: pointer("") would add a slash and name a member whose name is
// empty.
std::string JSON_OBJECT_READER::where(const char* key) const { return doc_.where(*key ? pointer(key) : pointer_); }

void JSON_OBJECT_READER::fail(const std::string& key, const std::string& message) const {
  std::string where = doc_.where(key.empty() ? pointer_ : pointer_ + "/" + pointer_escape(key));
  throw HOST_INPUT_ERROR(where + ": " + (what_.empty() ? "" : what_ + ": ") + message);
}

double JSON_OBJECT_READER::number(const char* key, double low, double high, const char* unit) const {
  // The field must exist, since at() throws the library's own exception for a missing one; has()
  // tells beforehand.
  const JSON& v = at(key);
  if (!v.is_number()) fail(key, "\"" + std::string(key) + "\" must be a number (" + unit + ")");
  double d = v.get<double>();
  // Both limits are allowed values. NaN compares false with either limit, so only isfinite stops
  // it.
  if (!std::isfinite(d) || d < low || d > high)
    fail(key, "\"" + std::string(key) + "\" is " + json_number_text(d) + ", not within " + json_number_text(low) +
                  " to " + json_number_text(high) + " " + unit);
  return d;
}

std::string JSON_OBJECT_READER::text(const char* key, size_t max_length) const {
  const JSON& v = at(key);
  if (!v.is_string()) fail(key, "\"" + std::string(key) + "\" must be a text \"...\"");
  std::string s = v.get<std::string>();
  if (s.size() > max_length)
    fail(key, "\"" + std::string(key) + "\" is longer than " + std::to_string(max_length) + " characters");
  return s;
}

const JSON_OBJECT_READER::JSON& JSON_OBJECT_READER::array(const char* key) const {
  const JSON& v = at(key);
  if (!v.is_array()) fail(key, "\"" + std::string(key) + "\" must be a list [...]");
  return v;
}
