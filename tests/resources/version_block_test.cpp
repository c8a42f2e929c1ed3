// The version block every build carries: file and product version 1.0.0.0,
// texts "1.0.0", one string table 040904B0, translation 0x0409 / 1200.
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "tests/resources/resource_fixtures.h"
#include "tests/support/recording_host.h"

namespace fs = std::filesystem;

namespace {

// A node of the block, read independently of the reader under test.
struct NODE {
  // Byte offsets into the block. end and value_end are exclusive; value_end stops before the
  // padding, while children is already rounded up to a multiple of 4.
  size_t start, end, value, value_end, children;
  std::u16string key;
};

// A node is three 16-bit words (total length, value length, type), a zero-terminated UTF-16 key,
// then the value and the children, each aligned to 4. Reading through at() makes a truncated block
// throw.
NODE node_at(const std::vector<uint8_t>& b, size_t at) {
  auto u16 = [&](size_t i) { return static_cast<uint16_t>(b.at(i) | b.at(i + 1) << 8); };
  NODE n{};
  n.start = at;
  n.end = at + u16(at);
  // Type 1 is text, whose length counts 16-bit units and so is doubled; other values give their
  // length in bytes.
  size_t value_length = u16(at + 4) == 1 ? 2 * size_t{u16(at + 2)} : u16(at + 2);
  size_t i = at + 6;
  for (; u16(i) != 0; i += 2) n.key.push_back(static_cast<char16_t>(u16(i)));
  // i stands on the key's terminator: 2 steps over it, 3 and the mask round up. The root's
  // 15-character key leaves i at 36, so its value starts at 40.
  n.value = (i + 2 + 3) & ~size_t{3};
  n.value_end = n.value + value_length;
  n.children = (n.value_end + 3) & ~size_t{3};
  return n;
}

std::vector<NODE> children_of(const std::vector<uint8_t>& b, const NODE& parent) {
  std::vector<NODE> out;
  for (size_t at = parent.children; at + 6 <= parent.end;) {
    out.push_back(node_at(b, at));
    // A child's length leaves out the padding before its next sibling, so the offset is rounded up
    // here.
    at = (out.back().end + 3) & ~size_t{3};
  }
  return out;
}

struct SOURCE {
  const char* name;
  // Kept as a function so that nothing is opened until the test runs, after the check that the
  // file exists.
  std::function<MODULE_RESOURCES()> open;
  // Null for the builds that must be there; a path that does not exist skips the case.
  const char* file = nullptr;
};

// Test names show the case by name.
void PrintTo(const SOURCE& c, std::ostream* out) { *out << c.name; }

const SOURCE SOURCES[] = {
    {"built_module_file", [] { return MODULE_RESOURCES(std::string(tiveron_module_path())); }},
    {"loaded_module", [] { return MODULE_RESOURCES(tiveron_module()); }},
    {"other_linux_build", [] { return MODULE_RESOURCES(std::string(TIVERON_OTHER_LINUX_MODULE)); },
     TIVERON_OTHER_LINUX_MODULE},
    {"win32_dll", [] { return MODULE_RESOURCES(std::string(TIVERON_WIN32_MODULE)); }, TIVERON_WIN32_MODULE},
    {"win64_dll", [] { return MODULE_RESOURCES(std::string(TIVERON_WIN64_MODULE)); }, TIVERON_WIN64_MODULE},
};

class VERSION_BLOCK_TEST : public ::testing::TestWithParam<SOURCE> {
 protected:
  void SetUp() override {
    if (GetParam().file && !fs::exists(GetParam().file))
      GTEST_SKIP() << GetParam().file << " does not exist: build that preset to check its version block";
    resources_.emplace(GetParam().open());
    ASSERT_TRUE(resources_->version_block()) << "no version block";
    block_ = *resources_->version_block();
  }
  std::optional<MODULE_RESOURCES> resources_;
  std::vector<uint8_t> block_;
};

TEST_P(VERSION_BLOCK_TEST, FixedPartSaysOnePointZero) {
  NODE root = node_at(block_, 0);
  EXPECT_EQ(root.key, u"VS_VERSION_INFO");
  // Fatal on a mismatch, because u32 indexes the block without a bounds check.
  ASSERT_EQ(root.value_end - root.value, 52u) << "a VS_FIXEDFILEINFO";
  auto u32 = [&](size_t i) {
    // The cast keeps a high top byte, such as the signature's 0xFE, out of an int's sign bit and
    // makes the result unsigned.
    return block_[i] | block_[i + 1] << 8 | block_[i + 2] << 16 | static_cast<uint32_t>(block_[i + 3]) << 24;
  };
  EXPECT_EQ(u32(root.value), 0xFEEF04BDu) << "signature";
  EXPECT_EQ(u32(root.value + 8), 0x00010000u) << "file version 1.0";
  EXPECT_EQ(u32(root.value + 12), 0u) << "file version .0.0";
  EXPECT_EQ(u32(root.value + 16), 0x00010000u) << "product version 1.0";
  EXPECT_EQ(u32(root.value + 20), 0u) << "product version .0.0";
}

TEST_P(VERSION_BLOCK_TEST, OneStringTableForUsEnglishUnicode) {
  NODE root = node_at(block_, 0);
  // Gathers the keys from every StringFileInfo node, so a second table anywhere fails the
  // comparison too.
  std::vector<std::u16string> tables;
  for (const NODE& info : children_of(block_, root))
    if (info.key == u"StringFileInfo")
      for (const NODE& table : children_of(block_, info)) tables.push_back(table.key);
  EXPECT_EQ(tables, std::vector<std::u16string>{u"040904B0"});
}

TEST_P(VERSION_BLOCK_TEST, TranslationIsUsEnglishInUnicode) {
  NODE root = node_at(block_, 0);
  // Without this flag a block lacking the entry would pass, since the loops would check nothing.
  bool found = false;
  for (const NODE& info : children_of(block_, root))
    if (info.key == u"VarFileInfo")
      for (const NODE& var : children_of(block_, info))
        if (var.key == u"Translation") {
          ASSERT_EQ(var.value_end - var.value, 4u);
          EXPECT_EQ(block_[var.value] | block_[var.value + 1] << 8, 0x0409);
          EXPECT_EQ(block_[var.value + 2] | block_[var.value + 3] << 8, 1200);
          found = true;
        }
  EXPECT_TRUE(found) << "no Translation entry";
}

TEST_P(VERSION_BLOCK_TEST, VersionTextsAreOnePointZero) {
  EXPECT_EQ(resources_->version_string("FileVersion"), "1.0.0");
  EXPECT_EQ(resources_->version_string("ProductVersion"), "1.0.0");
  // An empty text is an entry that exists; a missing entry gives nullopt instead.
  EXPECT_EQ(resources_->version_string("ProductName"), "") << "the other texts carry nothing";
  EXPECT_EQ(resources_->version_string("NoSuchText"), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(EveryBuild, VERSION_BLOCK_TEST, ::testing::ValuesIn(SOURCES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
