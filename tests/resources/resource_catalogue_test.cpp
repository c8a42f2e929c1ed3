// The 54 bitmaps as the catalogue lists them, in the committed files and in
// every build of the module: exactly those ids, each its size, an
// uncompressed 8-bit palette bitmap with a 40-byte header, bottom-up.
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "tests/resources/resource_fixtures.h"
#include "tests/support/recording_host.h"

namespace fs = std::filesystem;

namespace {

using DIBS = std::map<int32_t, std::vector<uint8_t>>;

// An entry with id 12 and role "face" would be "12-face.bmp".
std::string file_name(const BITMAP_ENTRY& entry) { return std::to_string(entry.id) + "-" + entry.role + ".bmp"; }

// Drops the 14-byte file header that a .bmp has and a bitmap resource lacks, so the result
// compares directly with module_dibs(). A file of 14 bytes or fewer gets no entry and so shows up
// as a missing id.
DIBS committed_dibs() {
  DIBS dibs;
  for (const BITMAP_ENTRY& entry : bitmap_catalogue) {
    std::vector<uint8_t> bytes = file_bytes(committed_folder() + "/" + file_name(entry));
    if (bytes.size() > 14) dibs[entry.id].assign(bytes.begin() + 14, bytes.end());
  }
  return dibs;
}

// The map owns its bytes, so the resources passed in may be a temporary, as they are in most of
// MODULES.
DIBS module_dibs(const MODULE_RESOURCES& resources) {
  DIBS dibs;
  for (int32_t id : resources.bitmap_ids()) dibs[id] = *resources.bitmap_dib(id);
  return dibs;
}

struct SOURCE {
  const char* name;
  // Called from SetUp, so a module is opened only when its test runs and after the check that its
  // file exists.
  std::function<DIBS()> read;
  const char* file = nullptr;  // a build that may not exist: skipped, saying so, when missing
};

// Test names show the case by name.
void PrintTo(const SOURCE& c, std::ostream* out) { *out << c.name; }

const SOURCE COMMITTED = {"committed_files", committed_dibs};

// The first two entries name no file and so are never skipped. The others give the same path
// twice, once to read and once to check for.
const SOURCE MODULES[] = {
    {"built_module_file", [] { return module_dibs(built_resources()); }},
    {"loaded_module", [] { return module_dibs(MODULE_RESOURCES(tiveron_module())); }},
    {"other_linux_build", [] { return module_dibs(MODULE_RESOURCES(std::string(TIVERON_OTHER_LINUX_MODULE))); },
     TIVERON_OTHER_LINUX_MODULE},
    {"win32_dll", [] { return module_dibs(MODULE_RESOURCES(std::string(TIVERON_WIN32_MODULE))); },
     TIVERON_WIN32_MODULE},
    {"win64_dll", [] { return module_dibs(MODULE_RESOURCES(std::string(TIVERON_WIN64_MODULE))); },
     TIVERON_WIN64_MODULE},
};

// Reads four bytes, low byte first; at + 3 must be a valid index. The last byte is widened to
// unsigned before its shift, because 0x80 or more shifted by 24 does not fit a signed int.
uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t u16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

class BITMAP_SOURCE_TEST : public ::testing::TestWithParam<SOURCE> {
 protected:
  void SetUp() override {
    // The skip returns from SetUp at once and the test body does not run, so no test sees the
    // empty dibs_ as a module without bitmaps.
    if (GetParam().file && !fs::exists(GetParam().file))
      GTEST_SKIP() << GetParam().file << " does not exist: build that preset to check its resources";
    dibs_ = GetParam().read();
  }
  DIBS dibs_;
};

// Comparing whole sets reports missing and surplus ids alike.
TEST_P(BITMAP_SOURCE_TEST, HoldsExactlyTheCatalogue) {
  std::set<int32_t> expected, found;
  for (const BITMAP_ENTRY& entry : bitmap_catalogue) expected.insert(entry.id);
  for (const auto& [id, dib] : dibs_) found.insert(id);
  EXPECT_EQ(found, expected);
}

TEST_P(BITMAP_SOURCE_TEST, EveryBitmapHasItsSizeAndFormat) {
  for (const BITMAP_ENTRY& entry : bitmap_catalogue) {
    SCOPED_TRACE("bitmap " + std::to_string(entry.id) + " " + entry.role);
    auto found = dibs_.find(entry.id);
    if (found == dibs_.end()) continue;  // reported by HoldsExactlyTheCatalogue
    const std::vector<uint8_t>& dib = found->second;
    // The header reads below need 40 bytes. An ASSERT ends the whole test, so later bitmaps go
    // unchecked until this one is right.
    ASSERT_GE(dib.size(), 40u);
    EXPECT_EQ(u32(dib, 0), 40u) << "header size";
    EXPECT_EQ(static_cast<int32_t>(u32(dib, 4)), entry.width);
    // Read as signed, so a bitmap stored top row first would show as a negative height and fail.
    EXPECT_EQ(static_cast<int32_t>(u32(dib, 8)), entry.height) << "a positive height: rows bottom-up";
    EXPECT_EQ(u16(dib, 12), 1) << "planes";
    EXPECT_EQ(u16(dib, 14), 8) << "bits per pixel";
    EXPECT_EQ(u32(dib, 16), 0u) << "uncompressed";
    uint32_t colours = u32(dib, 32);
    EXPECT_GE(colours, 1u);
    EXPECT_LE(colours, 256u);
    // Rows are padded to a multiple of four bytes: a width of 5 gives a stride of 8, a width of 8
    // stays 8.
    uint32_t stride = (static_cast<uint32_t>(entry.width) + 3) & ~3u;
    // Must come before the pixel loop, whose indexes stay in range only if the size is exact. A 3
    // x 2 bitmap with 4 colours needs 40 + 16 + 8 = 64 bytes.
    ASSERT_EQ(dib.size(), 40 + 4 * colours + stride * entry.height) << "header, palette and rows, nothing more";
    uint32_t highest = 0;
    // Visits only the pixels and not the padding at the end of each row. With 4 colours the
    // highest index allowed is 3.
    for (int y = 0; y < entry.height; ++y)
      for (int x = 0; x < entry.width; ++x) highest = std::max<uint32_t>(highest, dib[40 + 4 * colours + y * stride + x]);
    EXPECT_LT(highest, colours) << "a pixel uses a colour beyond the palette";
  }
}

// The builds carry the committed files byte for byte.
class MODULE_BITMAPS_TEST : public BITMAP_SOURCE_TEST {};

// A suite of its own, so it can run over MODULES alone; the committed files would only be compared
// with themselves. An id that a module has beyond these is left to HoldsExactlyTheCatalogue.
TEST_P(MODULE_BITMAPS_TEST, CarriesTheCommittedBitmapsUnchanged) {
  DIBS committed = committed_dibs();
  // count() is asked first because at() throws on an id the module lacks.
  for (const auto& [id, dib] : committed)
    EXPECT_TRUE(dibs_.count(id) && dibs_.at(id) == dib)
        << "bitmap " << id << " differs from the committed file: rebuild that build after regenerating the artwork";
}

// Test names must be unique within an instantiation and hold only letters, digits and underscores,
// so a new SOURCE needs such a name.
auto source_name = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Committed, BITMAP_SOURCE_TEST, ::testing::Values(COMMITTED), source_name);
INSTANTIATE_TEST_SUITE_P(EveryBuild, BITMAP_SOURCE_TEST, ::testing::ValuesIn(MODULES), source_name);
INSTANTIATE_TEST_SUITE_P(EveryBuild, MODULE_BITMAPS_TEST, ::testing::ValuesIn(MODULES), source_name);

TEST(CommittedBitmaps, AreNamedByIdAndRoleWithNoStrays) {
  std::set<std::string> expected, found;
  for (const BITMAP_ENTRY& entry : bitmap_catalogue) expected.insert(file_name(entry));
  // The folder also holds the resource script, so only files ending in .bmp count as strays.
  for (const fs::directory_entry& file : fs::directory_iterator(committed_folder()))
    if (file.path().extension() == ".bmp") found.insert(file.path().filename().string());
  EXPECT_EQ(found, expected);
}

TEST(CommittedBitmaps, HaveAFileHeaderThatPointsAtTheRows) {
  for (const BITMAP_ENTRY& entry : bitmap_catalogue) {
    std::vector<uint8_t> bytes = file_bytes(committed_folder() + "/" + file_name(entry));
    // 54 is the file header of 14 plus the bitmap header of 40, which covers every offset read
    // below.
    ASSERT_GE(bytes.size(), 54u) << file_name(entry);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(u32(bytes, 2), bytes.size()) << file_name(entry);
    // Offset 10 holds where the rows start, and the palette count lies at 14 + 32. With 256
    // colours the rows start at 14 + 40 + 1024 = 1078.
    EXPECT_EQ(u32(bytes, 10), 14 + 40 + 4 * u32(bytes, 14 + 32)) << file_name(entry);
  }
}

// The script the builds compile names each bitmap once, by its number.
TEST(ResourceScript, NamesEveryBitmapByItsId) {
  std::vector<uint8_t> bytes = file_bytes(committed_folder() + "/tiveron_gauge.rc");
  std::string script(bytes.begin(), bytes.end());
  std::map<int32_t, std::string> named;
  // Each match takes the line break before it and not the one after, so neighbouring lines can
  // both match.
  const std::regex line(R"re((?:^|\n)\s*([0-9]+)\s+BITMAP\s+"([^"]+)")re");
  for (auto it = std::sregex_iterator(script.begin(), script.end(), line); it != std::sregex_iterator(); ++it)
    EXPECT_TRUE(named.emplace(std::stoi((*it)[1]), (*it)[2]).second) << "bitmap " << (*it)[1] << " named twice";
  std::map<int32_t, std::string> expected;
  for (const BITMAP_ENTRY& entry : bitmap_catalogue) expected[entry.id] = file_name(entry);
  EXPECT_EQ(named, expected);
  // The two numbers are the primary language and the sublanguage, which combine as 1 << 10 | 9 =
  // 0x0409.
  EXPECT_NE(script.find("LANGUAGE 0x09, 0x01"), std::string::npos) << "US English, 0x0409";
}

// Every id an element, a mask or an icon frame reaches is in the catalogue,
// and every catalogue id is reached.
TEST(BitmapCatalogue, IsExactlyWhatTheGaugesReach) {
  std::set<int32_t> reached, catalogue;
  for (const std::string& gauge : gauge_names())
    for (const ELEMENT_HEADER* e : gauge_elements(gauge)) {
      if (e->kind == ELEMENT_TYPE_STRING) { EXPECT_EQ(e->bitmap_id, -1); }
      // An element uses consecutive ids from bitmap_id on: id 20 with a count of 3 reaches 20, 21
      // and 22. A string element has to count none, or its -1 would enter the set and fail the
      // comparison.
      for (uint32_t k = 0; k < element_bitmap_count(*e); ++k) reached.insert(e->bitmap_id + static_cast<int32_t>(k));
    }
  for (const BITMAP_ENTRY& entry : bitmap_catalogue) catalogue.insert(entry.id);
  EXPECT_EQ(reached, catalogue);
  // The set runs in ascending order without repeats, so bitmap_ids() has to as well.
  EXPECT_EQ(built_resources().bitmap_ids(), std::vector<int32_t>(catalogue.begin(), catalogue.end()));
}

}  // namespace
