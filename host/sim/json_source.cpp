#include "host/sim/json_source.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "host/core/host_error.h"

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

std::string pointer_escape(const std::string& key) {
  std::string out;
  for (char c : key) {
    if (c == '~') out += "~0";
    else if (c == '/') out += "~1";
    else out += c;
  }
  return out;
}

// Builds the document as nlohmann's own DOM parser would, noting lines.
struct LOCATING_SAX : nlohmann::json_sax<JSON> {
  struct OPEN {
    JSON* container;
    std::string pointer;
  };

  JSON_SOURCE& doc;
  std::string_view text;
  const size_t& consumed;
  std::vector<size_t> line_starts;
  std::vector<OPEN> open;
  std::string pending_key;
  bool root_set = false;
  std::string error;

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

  JSON* place(JSON value) {
    if (open.empty()) {
      doc.root = std::move(value);
      root_set = true;
      doc.lines[""] = current_line();
      return &doc.root;
    }
    OPEN& parent = open.back();
    if (parent.container->is_array()) {
      std::string pointer = parent.pointer + "/" + std::to_string(parent.container->size());
      doc.lines.emplace(pointer, current_line());
      parent.container->push_back(std::move(value));
      return &parent.container->back();
    }
    JSON& slot = (*parent.container)[pending_key];
    slot = std::move(value);
    return &slot;
  }

  std::string child_pointer() const {
    const OPEN& parent = open.back();
    if (parent.container->is_array()) return parent.pointer + "/" + std::to_string(parent.container->size());
    return parent.pointer + "/" + pointer_escape(pending_key);
  }

  bool null() override { return place(nullptr), true; }
  bool boolean(bool v) override { return place(v), true; }
  bool number_integer(number_integer_t v) override { return place(v), true; }
  bool number_unsigned(number_unsigned_t v) override { return place(v), true; }
  bool number_float(number_float_t v, const string_t&) override { return place(v), true; }
  bool string(string_t& v) override { return place(v), true; }
  bool binary(binary_t&) override { return place(nullptr), true; }

  bool start_object(std::size_t) override { return start(JSON::object()); }
  bool start_array(std::size_t) override { return start(JSON::array()); }
  bool start(JSON empty) {
    std::string pointer = open.empty() ? "" : child_pointer();
    JSON* container = place(std::move(empty));
    open.push_back({container, pointer});
    return true;
  }
  bool end_object() override { return open.pop_back(), true; }
  bool end_array() override { return open.pop_back(), true; }

  bool key(string_t& k) override {
    OPEN& parent = open.back();
    if (parent.container->contains(k)) {
      error = doc.source + ":" + std::to_string(current_line()) + ": field \"" + k + "\" appears twice";
      return false;
    }
    pending_key = k;
    doc.lines[parent.pointer + "/" + pointer_escape(k)] = current_line();
    return true;
  }

  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) override {
    size_t offset = std::min(position, text.size());
    int line = line_at(offset);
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

int JSON_SOURCE::line(const std::string& pointer) const {
  // The nearest enclosing part that has a line.
  for (std::string p = pointer;; p = p.substr(0, p.rfind('/'))) {
    if (auto found = lines.find(p); found != lines.end()) return found->second;
    if (p.empty()) return 0;
  }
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
  bool ok = JSON::sax_parse(first, last, &sax);
  if (!ok || !sax.root_set)
    throw HOST_INPUT_ERROR(sax.error.empty() ? source + ": malformed JSON" : sax.error);
  return doc;
}

std::string source_text_read(const std::string& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) throw HOST_INPUT_ERROR(path + ": is a directory, not a file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw HOST_INPUT_ERROR(path + ": cannot read the file");
  std::stringstream text;
  text << in.rdbuf();
  if (in.bad()) throw HOST_INPUT_ERROR(path + ": cannot read the file");
  return text.str();
}
