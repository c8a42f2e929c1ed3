// One JSON object of a document read with JSON_SOURCE: its fields are
// checked against those it may have, with a "did you mean" for a typo, and
// read with their lines at hand, so every message names "source:line".
#pragma once

#include <initializer_list>
#include <string>

#include "host/sim/json_source.h"

class JSON_OBJECT_READER {
 public:
  using JSON = nlohmann::ordered_json;

  // `pointer` names the object in the document ("/keyframes/3"); `what`
  // leads every message about it ("keyframe 4"), or nothing when empty.
  // Throws HOST_INPUT_ERROR when the part is not an object or has a field
  // not in `known`.
  JSON_OBJECT_READER(const JSON_SOURCE& doc, const std::string& pointer, std::string what,
                     std::initializer_list<const char*> known);

  bool has(const char* key) const { return object_->contains(key); }
  const JSON& at(const char* key) const { return object_->at(key); }
  // The field's JSON pointer, for a reader of the object inside it.
  std::string pointer(const char* key) const;
  // "source:line" of the field, or of the object for an empty key.
  std::string where(const char* key = "") const;
  const std::string& what() const { return what_; }

  // Throws HOST_INPUT_ERROR "source:line: what: message" at the field, or
  // at the object for an empty key.
  [[noreturn]] void fail(const std::string& key, const std::string& message) const;

  // A finite number from `low` to `high`, in `unit` for messages.
  double number(const char* key, double low, double high, const char* unit) const;
  // A text of at most `max_length` bytes.
  std::string text(const char* key, size_t max_length = 4096) const;
  // A list [...].
  const JSON& array(const char* key) const;

 private:
  const JSON_SOURCE& doc_;
  std::string pointer_;
  std::string what_;
  const JSON* object_ = nullptr;
};

// A number as the messages write it: "%g".
std::string json_number_text(double value);
