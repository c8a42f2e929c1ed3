// JSON read with nlohmann-json that remembers where each part of it was
// written, so a reader can say "flight.json:12: ..." of any field it
// rejects. Objects keep their fields in the order written.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Deeper than any document gaugehost reads, shallow enough that no text
// can make the reader's work grow faster than the text.
constexpr size_t JSON_SOURCE_DEPTH_MAX = 64;

struct JSON_SOURCE {
  std::string source;  // the file's name, for messages
  nlohmann::ordered_json root;

  // By JSON pointer ("/keyframes/3/bank"): the line of a member's key, or
  // of an array item's first character; of the nearest enclosing part
  // for a part the text does not have.
  int line(const std::string& pointer) const;
  // "source:line", or the source alone where no line is known.
  std::string where(const std::string& pointer) const;

  // Every part of the text once, by its parent and its own name (a key, or
  // an item's index), so the lines take room in proportion to the text
  // rather than to the lengths of its paths. Part 0 is the root.
  std::vector<int> part_lines;
  std::map<std::pair<size_t, std::string>, size_t> parts;
};

// Throws HOST_INPUT_ERROR as "source:line:column: malformed JSON: ..." for
// text that is not JSON, "source:line: field "x" appears twice" for a
// repeated field, and "source:line: ... nested deeper than ..." past
// JSON_SOURCE_DEPTH_MAX.
JSON_SOURCE json_source_parse(std::string_view text, const std::string& source);

// A file's whole text; throws HOST_INPUT_ERROR naming it when unreadable.
std::string source_text_read(const std::string& path);
