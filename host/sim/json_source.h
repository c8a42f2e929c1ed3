// JSON read with nlohmann-json that remembers where each part of it was
// written, so a reader can say "flight.json:12: ..." of any field it
// rejects. Objects keep their fields in the order written.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

struct JSON_SOURCE {
  std::string source;  // the file's name, for messages
  nlohmann::ordered_json root;
  // By JSON pointer ("/keyframes/3/bank"): the line of a member's key, or
  // of an array item's first character.
  std::map<std::string, int> lines;

  int line(const std::string& pointer) const;
  // "source:line", or the source alone where no line is known.
  std::string where(const std::string& pointer) const;
};

// Throws HOST_INPUT_ERROR as "source:line:column: malformed JSON: ..." for
// text that is not JSON, and "source:line: field "x" appears twice" for a
// repeated field.
JSON_SOURCE json_source_parse(std::string_view text, const std::string& source);

// A file's whole text; throws HOST_INPUT_ERROR naming it when unreadable.
std::string source_text_read(const std::string& path);
