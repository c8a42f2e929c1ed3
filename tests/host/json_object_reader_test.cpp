// The object reader under the scenario reader: which fields an object may
// have, and one message with file and line for a field it refuses.
#include <gtest/gtest.h>

#include <string>

#include "host/core/host_error.h"
#include "host/sim/json_object_reader.h"

namespace {

// The text is parsed before the try, so a parse error fails the test instead of passing as a
// refusal. The reader is built inside it because its constructor already refuses non-objects and
// unknown fields.
std::string refusal(const std::string& text, void (*read)(const JSON_OBJECT_READER&)) {
  JSON_SOURCE doc = json_source_parse(text, "doc.json");
  try {
    JSON_OBJECT_READER r(doc, "", "station", {"ident", "range", "legs", "a/b~c"});
    read(r);
  } catch (const HOST_INPUT_ERROR& error) {
    return error.what();
  }
  // Nothing was refused: an empty string contains none of the expected messages, so the case
  // fails.
  return "";
}

TEST(JSON_OBJECT_READER, ReadsTheFieldsItKnows) {
  JSON_SOURCE doc = json_source_parse("{\n \"ident\": \"SEA\",\n \"range\": 40,\n \"legs\": [1, 2]\n}", "doc.json");
  JSON_OBJECT_READER r(doc, "", "station", {"ident", "range", "legs"});
  // "SEA" has exactly three characters, so a text as long as its limit is accepted.
  EXPECT_EQ(r.text("ident", 3), "SEA");
  EXPECT_EQ(r.number("range", 40, 40, "nm"), 40);  // the bounds are inclusive
  EXPECT_EQ(r.array("legs").size(), 2u);
  EXPECT_FALSE(r.has("elevation"));
  EXPECT_EQ(r.where("range"), "doc.json:3");
  EXPECT_EQ(r.where(), "doc.json:1");
}

// A key holding the pointer's own separators still finds its object and
// its line, for the object inside it.
TEST(JSON_OBJECT_READER, KeysWithSlashAndTildeFindTheirLine) {
  JSON_SOURCE doc = json_source_parse("{\n \"a/b~c\":\n  {\"range\": 900}\n}", "doc.json");
  JSON_OBJECT_READER outer(doc, "", "", {"a/b~c"});
  // Joined in raw, the key's slash would read as a further step down; as a JSON Pointer the path
  // is /a~1b~0c.
  JSON_OBJECT_READER inner(doc, outer.pointer("a/b~c"), "inner", {"range"});
  EXPECT_EQ(inner.where(), "doc.json:2");
  try {
    inner.number("range", 0, 300, "nm");
    FAIL() << "900 is out of range";
  } catch (const HOST_INPUT_ERROR& error) {
    EXPECT_STREQ(error.what(), "doc.json:3: inner: \"range\" is 900, not within 0 to 300 nm");
  }
}

// One refusal: the document, the read that should fail on it, and a part of the message expected.
struct REFUSED {
  const char* text;
  void (*read)(const JSON_OBJECT_READER&);
  const char* message;
};

// For documents the constructor refuses before any field is read.
void nothing(const JSON_OBJECT_READER&) {}
void range(const JSON_OBJECT_READER& r) { r.number("range", 0, 300, "nautical miles"); }
void ident(const JSON_OBJECT_READER& r) { r.text("ident", 4); }
void legs(const JSON_OBJECT_READER& r) { r.array("legs"); }

TEST(JSON_OBJECT_READER, RefusesWithFileLineAndWhat) {
  // -0.5 and 300.001 fall just outside either bound, and "KSEAX" is one character over its limit.
  const REFUSED cases[] = {
      {"[1]", nothing, "doc.json:1: station: must be an object {...}"},
      {"{\n \"rnage\": 4}", nothing, "doc.json:2: station: unknown field \"rnage\" (did you mean \"range\"?)"},
      {"{\"wobble\": 1}", nothing, "doc.json:1: station: unknown field \"wobble\"; known fields: ident range legs a/b~c"},
      {"{\"range\": \"far\"}", range, "doc.json:1: station: \"range\" must be a number (nautical miles)"},
      {"{\"range\": -0.5}", range, "\"range\" is -0.5, not within 0 to 300 nautical miles"},
      {"{\"range\": 300.001}", range, "\"range\" is 300.001, not within 0 to 300"},
      {"{\"ident\": 7}", ident, "station: \"ident\" must be a text \"...\""},
      {"{\"ident\": \"KSEAX\"}", ident, "station: \"ident\" is longer than 4 characters"},
      {"{\n\n \"legs\": {}}", legs, "doc.json:3: station: \"legs\" must be a list [...]"},
  };
  for (const REFUSED& c : cases) {
    SCOPED_TRACE(c.text);
    std::string message = refusal(c.text, c.read);
    // A substring search, so a case may leave out the file and line or the unit.
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

}  // namespace
