/*
 * Parses JSON text into an ordered tree, notes the line of each part, and turns a JSON pointer
 * back into a line for messages. The parser pulls its characters through an iterator that writes
 * the bytes read so far into one shared counter. At each event the handler looks that count up
 * among the line starts and fills the JSON_SOURCE directly. An event that fails leaves its message
 * in the handler and stops the parser, and json_source_parse then throws that message.
 */
#include "host/sim/json_source.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "host/core/host_error.h"
#include "host/system/paths.h"

namespace {

using JSON = nlohmann::ordered_json;

// An input iterator that tells how far the parser has read, so each SAX
// event knows the line it came from.
struct COUNTING_ITERATOR {
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  const char* at = nullptr;
  const char* begin = nullptr;
  // Shared by pointer because the parser works on its own copies of the iterator: whichever copy
  // moves, the handler sees the count.
  size_t* consumed = nullptr;

  reference operator*() const { return *at; }
  COUNTING_ITERATOR& operator++() {
    ++at;
    *consumed = static_cast<size_t>(at - begin);
    return *this;
  }
  COUNTING_ITERATOR operator++(int) {
    COUNTING_ITERATOR before = *this;
    ++*this;
    return before;
  }
  bool operator==(const COUNTING_ITERATOR& other) const { return at == other.at; }
  bool operator!=(const COUNTING_ITERATOR& other) const { return at != other.at; }
};

// Builds the document as nlohmann's own DOM parser would, noting lines.
struct LOCATING_SAX : nlohmann::json_sax<JSON> {
  struct OPEN {
    // Stays valid while it is on the stack: only the innermost open container grows, so the ones
    // around it do not move their children.
    JSON* container;
    size_t part;
  };

  JSON_SOURCE& doc;
  std::string_view text;
  const size_t& consumed;
  std::vector<size_t> line_starts;
  std::vector<OPEN> open;
  std::string pending_key;  // the member whose key was read last
  // Numbered when the key is read, so a member's line is its key's even when the value starts
  // further down.
  size_t pending_part = 0;
  bool root_set = false;
  std::string error;

  // Line starts are in rising order for the binary search in line_at: "a\nb" gives 0 and 2.
  LOCATING_SAX(JSON_SOURCE& d, std::string_view t, const size_t& c) : doc(d), text(t), consumed(c) {
    line_starts.push_back(0);
    for (size_t i = 0; i < text.size(); ++i)
      if (text[i] == '\n') line_starts.push_back(i + 1);
  }

  // The byte just read belongs to the token that raised the event; a
  // number's look-ahead is at most the newline that ends its line.
  int line_at(size_t offset) const {
    size_t byte = offset == 0 ? 0 : offset - 1;
    return static_cast<int>(std::upper_bound(line_starts.begin(), line_starts.end(), byte) -
                            line_starts.begin());
  }
  int current_line() const { return line_at(consumed); }

  // The new part's number is the length of part_lines before the push, which keeps the numbers in
  // the map in step with the lines.
  size_t part_add(size_t parent, std::string name) {
    size_t part = doc.part_lines.size();
    doc.part_lines.push_back(current_line());
    doc.parts.emplace(std::make_pair(parent, std::move(name)), part);
    return part;
  }

  // The value and the part it is.
  std::pair<JSON*, size_t> place(JSON value) {
    // Nothing is open only for the outermost value, which becomes part 0, where line() starts its
    // walk.
    if (open.empty()) {
      doc.root = std::move(value);
      root_set = true;
      doc.part_lines.assign(1, current_line());
      return {&doc.root, 0};
    }
    OPEN& parent = open.back();
    if (parent.container->is_array()) {
      // The size before the push is the item's index: the third item is named "2".
      size_t part = part_add(parent.part, std::to_string(parent.container->size()));
      parent.container->push_back(std::move(value));
      return {&parent.container->back(), part};
    }
    // The key is used up here, before a nested object can bring keys of its own and overwrite it.
    JSON& slot = (*parent.container)[pending_key];
    slot = std::move(value);
    return {&slot, pending_part};
  }

  bool null() override { return place(nullptr), true; }
  bool boolean(bool v) override { return place(v), true; }
  bool number_integer(number_integer_t v) override { return place(v), true; }
  bool number_unsigned(number_unsigned_t v) override { return place(v), true; }
  bool number_float(number_float_t v, const string_t&) override { return place(v), true; }
  bool string(string_t& v) override { return place(v), true; }
  // JSON text has no binary values; the interface demands the method all the same.
  bool binary(binary_t&) override { return place(nullptr), true; }

  bool start_object(std::size_t) override { return start(JSON::object()); }
  bool start_array(std::size_t) override { return start(JSON::array()); }
  bool start(JSON empty) {
    // Tested before the container is placed: 64 levels pass and the 65th stops the parse.
    if (open.size() >= JSON_SOURCE_DEPTH_MAX) {
      error = doc.source + ":" + std::to_string(current_line()) + ": arrays and objects nested deeper than " +
              std::to_string(JSON_SOURCE_DEPTH_MAX) + " levels";
      return false;
    }
    auto [container, part] = place(std::move(empty));
    open.push_back({container, part});
    return true;
  }
  bool end_object() override { return open.pop_back(), true; }
  bool end_array() override { return open.pop_back(), true; }

  bool key(string_t& k) override {
    OPEN& parent = open.back();
    // Without this test the second value would silently replace the first, since place() assigns
    // to the slot of that name.
    if (parent.container->contains(k)) {
      error = doc.source + ":" + std::to_string(current_line()) + ": field \"" + k + "\" appears twice";
      return false;
    }
    pending_key = k;
    pending_part = part_add(parent.part, k);
    return true;
  }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) override {
    // The parser may report a position past the end of the text, so it is held to the text's size.
    size_t offset = std::min(position, text.size());
    int line = line_at(offset);
    // The offset is one past the offending byte, so the difference counts columns from 1: offset 4
    // on a line starting at 2 is column 2. Only offset 0 gives 0, which the message raises to 1.
    size_t column = offset - line_starts[line - 1];
    // nlohmann's own text, less its prefix and its own (counted) position.
    std::string what = e.what();
    if (what.rfind("[json.exception", 0) == 0 && what.find("] ") != std::string::npos)
      what = what.substr(what.find("] ") + 2);
    if (what.rfind("parse error", 0) == 0 && what.find(": ") != std::string::npos)
      what = what.substr(what.find(": ") + 2);
    error = doc.source + ":" + std::to_string(line) + ":" + std::to_string(std::max<size_t>(column, 1)) +
            ": malformed JSON: " + what;
    return false;
  }
};

}  // namespace

// Each name is looked up together with the part found so far: "/keyframes/3" tries "keyframes"
// under part 0, then "3" under the part that gave. At the first name not found the walk ends, and
// the last part reached supplies the line.
int JSON_SOURCE::line(const std::string& pointer) const {
  if (part_lines.empty()) return 0;
  // Down the pointer's names ("~1" is "/", "~0" is "~") as far as the
  // text has them.
  size_t part = 0;
  for (size_t at = 0; at < pointer.size() && pointer[at] == '/';) {
    size_t end = std::min(pointer.find('/', at + 1), pointer.size());
    std::string name;
    // Decoded in one pass from left to right, so "~01" becomes "~1" and is not decoded again to
    // "/".
    for (size_t i = at + 1; i < end; ++i) {
      if (pointer[i] == '~' && i + 1 < end && (pointer[i + 1] == '0' || pointer[i + 1] == '1'))
        name += pointer[++i] == '0' ? '~' : '/';
      else
        name += pointer[i];
    }
    auto found = parts.find({part, name});
    if (found == parts.end()) break;
    part = found->second;
    at = end;
  }
  return part_lines[part];
}

std::string JSON_SOURCE::where(const std::string& pointer) const {
  int l = line(pointer);
  return l > 0 ? source + ":" + std::to_string(l) : source;
}

JSON_SOURCE json_source_parse(std::string_view text, const std::string& source) {
  JSON_SOURCE doc;
  doc.source = source;
  size_t consumed = 0;
  LOCATING_SAX sax(doc, text, consumed);
  COUNTING_ITERATOR first{text.data(), text.data(), &consumed};
  COUNTING_ITERATOR last{text.data() + text.size(), text.data(), &consumed};
  // The parse is strict, so anything but white space after the root value is an error too.
  bool ok = JSON::sax_parse(first, last, &sax);
  if (!ok || !sax.root_set)
    throw HOST_INPUT_ERROR(sax.error.empty() ? source + ": malformed JSON" : sax.error);
  return doc;
}

std::string source_text_read(const std::string& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) throw HOST_INPUT_ERROR(path + ": is a directory, not a file");
  // Binary mode keeps the bytes as they are on disk, so columns count the file's own bytes.
  std::ifstream in(path_of(path), std::ios::binary);
  if (!in) throw HOST_INPUT_ERROR(path + ": cannot read the file");
  std::stringstream text;
  // An empty file sets the fail bit of `text`, not of `in`, and so comes back as an empty string.
  text << in.rdbuf();
  if (in.bad()) throw HOST_INPUT_ERROR(path + ": cannot read the file");
  return text.str();
}
