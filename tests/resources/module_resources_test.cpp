// The resource reader on small files built here: how it decodes stored
// bitmaps, which resources it takes from a compiled resource file inside an
// ELF module of either class, and the one clear error for each way a file
// can be wrong.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/resources/resource_fixtures.h"
#include "tests/support/recording_host.h"

namespace fs = std::filesystem;

namespace {

// Appends the low 16 bits of v, low byte first, so 0x1030 becomes 30 10; higher bits are dropped.
// The shifts fix the byte order whatever the host's own is.
void put16(std::vector<uint8_t>* b, uint32_t v) {
  b->push_back(static_cast<uint8_t>(v));
  b->push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>* b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
void put64(std::vector<uint8_t>* b, uint64_t v) {
  put32(b, static_cast<uint32_t>(v));
  put32(b, static_cast<uint32_t>(v >> 32));
}
// Overwrites four bytes in place and never grows the vector, so at + 3 must already be a valid
// index.
void set32(std::vector<uint8_t>* b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A stored bitmap: header, palette, then `rows` as given (already padded).
std::vector<uint8_t> dib(int32_t width, int32_t height, uint16_t bits, const std::vector<uint32_t>& palette,
                         const std::vector<uint8_t>& rows) {
  // The fields land at fixed offsets that the malformed cases rely on: width at 4, height at 8,
  // bits per pixel at 14, compression at 16, palette count at 32, palette from 40. Adding or
  // moving a field here would make those cases spoil something else.
  std::vector<uint8_t> b;
  put32(&b, 40);
  put32(&b, static_cast<uint32_t>(width));
  // A negative height, which means top row first, keeps its two's complement form: -2 is stored as
  // FE FF FF FF.
  put32(&b, static_cast<uint32_t>(height));
  put16(&b, 1);
  put16(&b, bits);
  put32(&b, 0);
  put32(&b, static_cast<uint32_t>(rows.size()));
  put32(&b, 2835);
  put32(&b, 2835);
  put32(&b, static_cast<uint32_t>(palette.size()));
  put32(&b, 0);
  // A colour 0xRRGGBB goes out as blue, green, red, zero, so 0xFF0000 is stored as 00 00 FF 00.
  for (uint32_t rgb : palette) put32(&b, rgb);
  b.insert(b.end(), rows.begin(), rows.end());
  return b;
}

// Must stay above DECODE_CASES and SMALL: they call dib() with it during static initialisation,
// which runs in order of definition within a source file.
const std::vector<uint32_t> FOUR = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};

struct DECODE_CASE {
  const char* name;
  std::vector<uint8_t> stored;
  std::vector<uint32_t> top_down;  // 3 x 2 pixels, top row first
};

// Test names show the case by name.
void PrintTo(const DECODE_CASE& c, std::ostream* out) { *out << c.name; }

// All cases but one_bit describe the same picture: red, green, blue over blue, green, red. At four
// bits the high half of a byte is the left pixel, so 0x12, 0x30 is 1, 2, 3 and one unused half. At
// one bit the top bit comes first, so 0b10100000 gives white, black, white. At 24 bits a row is
// nine bytes of blue, green, red, padded to twelve.
const DECODE_CASE DECODE_CASES[] = {
    // Positive heights store the bottom row first.
    {"eight_bit_bottom_up", dib(3, 2, 8, FOUR, {3, 2, 1, 0, 1, 2, 3, 0}),
     {0xFF0000, 0x00FF00, 0x0000FF, 0x0000FF, 0x00FF00, 0xFF0000}},
    {"eight_bit_top_down", dib(3, -2, 8, FOUR, {1, 2, 3, 0, 3, 2, 1, 0}),
     {0xFF0000, 0x00FF00, 0x0000FF, 0x0000FF, 0x00FF00, 0xFF0000}},
    {"four_bit", dib(3, 2, 4, FOUR, {0x32, 0x10, 0, 0, 0x12, 0x30, 0, 0}),
     {0xFF0000, 0x00FF00, 0x0000FF, 0x0000FF, 0x00FF00, 0xFF0000}},
    {"one_bit", dib(3, 2, 1, {0x000000, 0xFFFFFF}, {0b01000000, 0, 0, 0, 0b10100000, 0, 0, 0}),
     {0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000}},
    {"twenty_four_bit",
     dib(3, 2, 24, {}, {0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0}),
     {0xFF0000, 0x00FF00, 0x0000FF, 0x0000FF, 0x00FF00, 0xFF0000}},
};

class DECODE_TEST : public ::testing::TestWithParam<DECODE_CASE> {};

TEST_P(DECODE_TEST, GivesRowsTopDownInRgb) {
  MODULE_BITMAP bitmap = module_bitmap_decode(GetParam().stored, "test bitmap");
  EXPECT_EQ(bitmap.width, 3);
  // The decoded height is positive even for the case stored with a height of -2.
  EXPECT_EQ(bitmap.height, 2);
  EXPECT_EQ(bitmap.pixels, GetParam().top_down);
}

INSTANTIATE_TEST_SUITE_P(Formats, DECODE_TEST, ::testing::ValuesIn(DECODE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

struct MALFORMED_CASE {
  const char* name;
  // Damages one thing in an otherwise valid 64-byte bitmap, so the expected message can have no
  // other cause.
  std::function<void(std::vector<uint8_t>*)> spoil;
  const char* message;  // part of the error text
};

// Test names show the case by name.
void PrintTo(const MALFORMED_CASE& c, std::ostream* out) { *out << c.name; }

// The offsets are those dib() writes. Byte 14 is the low half of the bits per pixel, whose high
// half is already zero. Byte 40 + 16 is the first pixel after a palette of four 4-byte colours,
// and 257 is one more colour than an 8-bit pixel can address. header_cut_short leaves 20 of the 40
// header bytes.
const MALFORMED_CASE MALFORMED_CASES[] = {
    {"core_header", [](auto* b) { set32(b, 0, 12); }, "header of 12 bytes"},
    {"no_width", [](auto* b) { set32(b, 4, 0); }, "size of 0 x 2"},
    {"sixteen_bits", [](auto* b) { (*b)[14] = 16; }, "16 bits per pixel"},
    {"compressed", [](auto* b) { set32(b, 16, 1); }, "compressed"},
    {"palette_too_big", [](auto* b) { set32(b, 32, 257); }, "palette of 257 colours"},
    {"colour_beyond_palette", [](auto* b) { (*b)[40 + 16] = 9; }, "colour 9 of a palette of 4"},
    {"rows_cut_short", [](auto* b) { b->pop_back(); }, "pixel rows"},
    {"header_cut_short", [](auto* b) { b->erase(b->begin() + 20, b->end()); }, "bitmap header"},
};

class MALFORMED_TEST : public ::testing::TestWithParam<MALFORMED_CASE> {};

TEST_P(MALFORMED_TEST, ThrowsNamingTheBitmapAndTheFault) {
  std::vector<uint8_t> stored = dib(3, 2, 8, FOUR, {3, 2, 1, 0, 1, 2, 3, 0});
  GetParam().spoil(&stored);
  try {
    module_bitmap_decode(stored, "bitmap 42");
    FAIL() << "decoded a malformed bitmap";
  } catch (const MODULE_ERROR& error) {
    std::string message = error.what();
    // rfind with position 0 can match only at the start, so this checks that the caller's label
    // comes first in the message.
    EXPECT_EQ(message.rfind("bitmap 42: ", 0), 0u) << message;
    EXPECT_NE(message.find(GetParam().message), std::string::npos) << message;
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, MALFORMED_TEST, ::testing::ValuesIn(MALFORMED_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Modules built here: a compiled resource file inside a minimal ELF file.

struct RES_ENTRY {
  // The tests fill these by position: {2, 7, 0x0409, SMALL} is bitmap number 7 in US English. Type
  // 2 is a bitmap and type 16 a version block.
  uint16_t type, name, language;
  std::vector<uint8_t> data;
  bool text_type = false;  // a type given by name, which hosts ignore
};

std::vector<uint8_t> res_file(const std::vector<RES_ENTRY>& entries) {
  std::vector<uint8_t> out(32, 0);  // the empty entry every .res file starts with
  // The empty entry has no data and a header of 32 bytes, so the first real entry starts at byte
  // 32.
  set32(&out, 4, 32);
  for (uint16_t i : {8, 10}) out[i] = 0xFF, out[i + 1] = 0xFF;
  for (const RES_ENTRY& e : entries) {
    std::vector<uint8_t> header;
    put32(&header, static_cast<uint32_t>(e.data.size()));
    put32(&header, 0);  // header size, set below
    if (e.text_type) {
      // A type given by name is stored as 16-bit characters with a closing zero, which takes 8
      // bytes where a numbered type takes 4.
      for (char c : std::string("PNG")) put16(&header, static_cast<uint8_t>(c));
      put16(&header, 0);
    } else {
      // 0xFFFF in place of a first character says that a number follows, not text.
      put16(&header, 0xFFFF);
      put16(&header, e.type);
    }
    put16(&header, 0xFFFF);
    put16(&header, e.name);
    while (header.size() % 4) header.push_back(0);
    put32(&header, 0);
    put16(&header, 0x1030);
    put16(&header, e.language);
    put32(&header, 0);
    put32(&header, 0);
    // The size is known only now: 32 bytes for a numbered type, 36 for the text type. It leaves
    // out the data, which has its own count at offset 0.
    set32(&header, 4, static_cast<uint32_t>(header.size()));
    out.insert(out.end(), header.begin(), header.end());
    // The data size in the header does not count the padding that follows, which only brings the
    // next entry to a multiple of four.
    out.insert(out.end(), e.data.begin(), e.data.end());
    while (out.size() % 4) out.push_back(0);
  }
  return out;
}

// An ELF file of either class with one section of the given name and bytes
// (and the section name table).
std::vector<uint8_t> elf_file(bool wide, const std::string& section, const std::vector<uint8_t>& bytes) {
  // The explicit lengths keep the zero bytes, at which a plain C string would end. The section's
  // name therefore starts at offset 1 and ".shstrtab" at section.size() + 2, the two offsets
  // passed to section_header below.
  std::string names = std::string("\0", 1) + section + std::string("\0.shstrtab\0", 11);
  const size_t header = wide ? 64 : 52, entry = wide ? 64 : 40;
  // The file is laid out as header, section bytes, names, then the section table rounded up to a
  // multiple of 8. For a 64-bit file with four bytes in ".rodata", the names start at 68 and take
  // 19 bytes, so the table starts at 88 instead of 87.
  size_t data_at = header, names_at = data_at + bytes.size(), table_at = (names_at + names.size() + 7) & ~size_t{7};
  std::vector<uint8_t> out = {0x7F, 'E', 'L', 'F', static_cast<uint8_t>(wide ? 2 : 1), 1, 1, 0};
  out.resize(16, 0);
  put16(&out, 3);                      // shared object
  put16(&out, wide ? 62 : 3);          // x86-64 or i386
  put32(&out, 1);
  if (wide) {
    put64(&out, 0);
    put64(&out, 0);
    put64(&out, table_at);
  } else {
    put32(&out, 0);
    put32(&out, 0);
    put32(&out, static_cast<uint32_t>(table_at));
  }
  put32(&out, 0);
  put16(&out, static_cast<uint32_t>(header));
  put16(&out, 0);
  put16(&out, 0);
  put16(&out, static_cast<uint32_t>(entry));
  put16(&out, 3);  // null, the section, the names
  // Index of the section that holds the names, so it must match the order of the section_header
  // calls.
  put16(&out, 2);
  out.insert(out.end(), bytes.begin(), bytes.end());
  out.insert(out.end(), names.begin(), names.end());
  out.resize(table_at, 0);
  auto section_header = [&](uint32_t name, uint32_t type, uint64_t offset, uint64_t size) {
    size_t start = out.size();
    put32(&out, name);
    put32(&out, type);
    if (wide) {
      put64(&out, 2);  // allocated
      put64(&out, 0);
      put64(&out, offset);
      put64(&out, size);
    } else {
      put32(&out, 2);
      put32(&out, 0);
      put32(&out, static_cast<uint32_t>(offset));
      put32(&out, static_cast<uint32_t>(size));
    }
    // Fills the remaining fields with zeros up to the full entry: 24 bytes in a 64-bit file, 16 in
    // a 32-bit one.
    out.resize(start + entry, 0);
  };
  // The first entry of a section table is reserved and describes no section.
  section_header(0, 0, 0, 0);
  section_header(1, 1, data_at, bytes.size());
  section_header(static_cast<uint32_t>(section.size() + 2), 3, names_at, names.size());
  return out;
}

// Owns a file on disk for the length of a scope. The process id keeps test processes running side
// by side apart, and the counter keeps objects within one process apart.
class TEMPORARY_FILE {
 public:
  explicit TEMPORARY_FILE(const std::vector<uint8_t>& bytes)
      : path_((fs::temp_directory_path() / ("tiveron_resources_" + std::to_string(::getpid()) + "_" +
                                            std::to_string(counter_++)))
                  .string()) {
    // The stream is local to the constructor, so the file is flushed and closed before anything
    // can ask for path().
    std::ofstream out(path_, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  ~TEMPORARY_FILE() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  static inline int counter_ = 0;
  std::string path_;
};

// 64 bytes: header 40, palette 16, two padded rows of 4. Its top left pixel is red.
const std::vector<uint8_t> SMALL = dib(3, 2, 8, FOUR, {3, 2, 1, 0, 1, 2, 3, 0});

// The parameter is passed to elf_file as wide: true builds a 64-bit file, false a 32-bit one.
class ELF_CLASS_TEST : public ::testing::TestWithParam<bool> {};

// The section any gauge module may carry, and the name TIVERON's first
// Linux builds gave it; another section of resources is not looked in.
TEST_P(ELF_CLASS_TEST, ReadsTheGaugeSectionAndTheOldName) {
  // ".gauge_re" lacks only the last letter of an accepted name, so it catches a comparison that
  // stops early. ".rsrc" is the usual name in PE files and is not accepted in an ELF file.
  struct CASE {
    const char* section;
    bool read;
  } cases[] = {{".gauge_res", true}, {".tiveron_res", true}, {".gauge_re", false}, {".rsrc", false}};
  for (const CASE& c : cases) {
    TEMPORARY_FILE module(elf_file(GetParam(), c.section, res_file({{2, 7, 0x0409, SMALL}})));
    MODULE_RESOURCES resources(module.path());
    EXPECT_EQ(resources.bitmap_ids(), c.read ? std::vector<int32_t>{7} : std::vector<int32_t>{}) << c.section;
    EXPECT_EQ(resources.empty(), !c.read) << c.section;
  }
}

TEST_P(ELF_CLASS_TEST, TakesNumberedUsEnglishBitmapsAndTheVersionBlock) {
  // These bytes are only compared with what version_block() returns; no version string is asked of
  // them.
  std::vector<uint8_t> version = {0x10, 0, 0, 0, 'v', 0, 0, 0};
  TEMPORARY_FILE module(elf_file(GetParam(), ".tiveron_res",
                                 res_file({{2, 7, 0x0409, SMALL},
                                           {2, 8, 0x0407, SMALL},  // another language: not the module's
                                           {2, 9, 0x0409, SMALL, true},
                                           {16, 1, 0x0409, version}})));
  MODULE_RESOURCES resources(module.path());
  EXPECT_EQ(resources.bitmap_ids(), std::vector<int32_t>{7});
  EXPECT_EQ(resources.bitmap_dib(7), SMALL);
  // The top row is stored second and begins with colour 1, red in FOUR.
  EXPECT_EQ(resources.bitmap(7)->pixels[0], 0xFF0000u);
  // A number that is not among the module's bitmaps gives nullopt, not an exception.
  EXPECT_EQ(resources.bitmap(8), std::nullopt);
  EXPECT_EQ(resources.version_block(), version);
}

INSTANTIATE_TEST_SUITE_P(BothClasses, ELF_CLASS_TEST, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "elf64" : "elf32"; });

TEST(ModuleResources, AModuleWithoutTheSectionHasNoResources) {
  // The four bytes would be no valid resource file, yet nothing throws, because a section of
  // another name is not parsed.
  TEMPORARY_FILE module(elf_file(true, ".rodata", {1, 2, 3, 4}));
  MODULE_RESOURCES resources(module.path());
  EXPECT_TRUE(resources.bitmap_ids().empty());
  EXPECT_EQ(resources.version_block(), std::nullopt);
  EXPECT_EQ(resources.version_string("FileVersion"), std::nullopt);
}

TEST(ModuleResources, AMalformedBitmapFailsOnlyWhenDecoded) {
  std::vector<uint8_t> broken = SMALL;
  // Sets 16 bits per pixel, as sixteen_bits does above. Listing the bitmap and fetching its stored
  // bytes must still work, so one bad bitmap does not make the module's other resources
  // unreadable.
  broken[14] = 16;
  TEMPORARY_FILE module(elf_file(true, ".tiveron_res", res_file({{2, 5, 0x0409, broken}})));
  MODULE_RESOURCES resources(module.path());
  EXPECT_EQ(resources.bitmap_dib(5), broken);
  EXPECT_THROW(resources.bitmap(5), MODULE_ERROR);
}

struct BAD_FILE_CASE {
  const char* name;
  // A function, so each file is built when its test runs and not during static initialisation.
  std::function<std::vector<uint8_t>()> bytes;
  const char* message;
};

// Test names show the case by name.
void PrintTo(const BAD_FILE_CASE& c, std::ostream* out) { *out << c.name; }

const BAD_FILE_CASE BAD_FILES[] = {
    {"not_a_module", [] { return std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}; }, "neither an ELF nor a PE file"},
    {"truncated_elf", [] { return std::vector<uint8_t>{0x7F, 'E', 'L', 'F', 2, 1, 1, 0}; }, "ELF identification"},
    {"big_endian_elf",
     [] {
       std::vector<uint8_t> b = elf_file(true, ".tiveron_res", {});
       // Byte 5 of the identification gives the byte order: 1 is little-endian, 2 big-endian.
       b[5] = 2;
       return b;
     },
     "big-endian"},
    {"section_past_the_end",
     [] {
       std::vector<uint8_t> b = elf_file(true, ".tiveron_res", res_file({{2, 5, 0x0409, SMALL}}));
       // The table is the last 192 bytes, three entries of 64. Removing 74 takes the third entry
       // and 10 bytes of the second, while the ELF header still announces three.
       b.erase(b.end() - 74, b.end());  // cuts into the section table
       return b;
     },
     "beyond the end"},
    {"garbled_resource_file",
     [] { return elf_file(true, ".tiveron_res", {0x40, 0, 0, 0, 0x08, 0, 0, 0}); },
     "resource section is malformed"},
    {"dos_stub_only",
     [] {
       std::vector<uint8_t> b(0x40, 0);
       // The four bytes at 0x3C give the offset of the PE signature. 0x10 lies well inside the 64
       // bytes, so the fault met is the signature and not the end of the file.
       b[0] = 'M', b[1] = 'Z', b[0x3C] = 0x10;  // points at zeros, not "PE"
       return b;
     },
     "PE signature"},
};

class BAD_FILE_TEST : public ::testing::TestWithParam<BAD_FILE_CASE> {};

TEST_P(BAD_FILE_TEST, ThrowsNamingTheFileAndTheFault) {
  TEMPORARY_FILE file(GetParam().bytes());
  try {
    MODULE_RESOURCES resources(file.path());
    FAIL() << "read resources from a broken file";
  } catch (const MODULE_ERROR& error) {
    std::string message = error.what();
    EXPECT_EQ(message.rfind(file.path() + ": ", 0), 0u) << message;
    EXPECT_NE(message.find(GetParam().message), std::string::npos) << message;
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, BAD_FILE_TEST, ::testing::ValuesIn(BAD_FILES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ModuleResources, AMissingFileIsNamed) {
  try {
    MODULE_RESOURCES resources(std::string("/nonexistent/TIVERON_GAUGEx64.so"));
    FAIL() << "read a file that does not exist";
  } catch (const MODULE_ERROR& error) {
    EXPECT_STREQ(error.what(), "/nonexistent/TIVERON_GAUGEx64.so: cannot open the file");
  }
}

// The loaded module's resources are its file's.
TEST(ModuleResources, ALoadedModuleReadsAsItsFile) {
  MODULE_RESOURCES loaded(tiveron_module());
  EXPECT_EQ(loaded.bitmap_ids(), built_resources().bitmap_ids());
  // Walking the loaded ids is enough, since the line above compares both lists. An id the file
  // lacks would compare unequal here as well.
  for (int32_t id : loaded.bitmap_ids()) EXPECT_EQ(loaded.bitmap_dib(id), built_resources().bitmap_dib(id)) << id;
  EXPECT_EQ(loaded.version_block(), built_resources().version_block());
}

}  // namespace
