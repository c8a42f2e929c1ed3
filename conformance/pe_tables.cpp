// Reads the export and import tables of a Windows library from the file and
// checks them: the library exports exactly the named symbols, each as data
// (its address in a section that holds no code), and imports from no DLL but
// the allowed ones.
//
//   pe-tables LIBRARY.dll --exports Linkage,ImportTable
//             --imports KERNEL32.dll,msvcrt.dll,USER32.dll,GDI32.dll
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct PE_SECTION {
  std::string name;
  uint32_t address, size, file_offset, file_size, characteristics;
};

constexpr uint32_t SECTION_CODE = 0x00000020;
constexpr uint32_t SECTION_EXECUTE = 0x20000000;

class PE_IMAGE {
 public:
  std::vector<uint8_t> bytes;
  std::vector<PE_SECTION> sections;
  uint32_t export_rva = 0, import_rva = 0;
  bool pe32_plus = false;

  bool load(const std::string& path, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return fail(error, "cannot read " + path);
    bytes.assign(std::istreambuf_iterator<char>(file), {});
    if (bytes.size() < 64 || bytes[0] != 'M' || bytes[1] != 'Z') return fail(error, path + " is not a Windows image");
    uint32_t pe = u32(0x3C);
    if (u32(pe) != 0x00004550) return fail(error, path + " has no PE header");
    uint16_t section_count = u16(pe + 6), optional_size = u16(pe + 20);
    uint32_t optional = pe + 24;
    uint16_t magic = u16(optional);
    if (magic != 0x10B && magic != 0x20B) return fail(error, path + " has an unknown optional header");
    pe32_plus = magic == 0x20B;
    uint32_t directories = optional + (pe32_plus ? 112 : 96);
    export_rva = u32(directories);
    import_rva = u32(directories + 8);
    uint32_t table = optional + optional_size;
    for (uint16_t i = 0; i < section_count; ++i) {
      uint32_t s = table + 40u * i;
      PE_SECTION section;
      section.name = c_string(s, 8);
      section.size = u32(s + 8);
      section.address = u32(s + 12);
      section.file_size = u32(s + 16);
      section.file_offset = u32(s + 20);
      section.characteristics = u32(s + 36);
      sections.push_back(section);
    }
    return true;
  }

  const PE_SECTION* section_of(uint32_t rva) const {
    for (const PE_SECTION& s : sections)
      if (rva >= s.address && rva < s.address + std::max(s.size, s.file_size)) return &s;
    return nullptr;
  }

  // File offset of an address, or 0 when it lies in no section's file data.
  uint32_t offset_of(uint32_t rva) const {
    const PE_SECTION* s = section_of(rva);
    if (!s || rva - s->address >= s->file_size) return 0;
    return s->file_offset + (rva - s->address);
  }

  uint16_t u16(uint32_t at) const { return at + 2 <= bytes.size() ? bytes[at] | bytes[at + 1] << 8 : 0; }
  uint32_t u32(uint32_t at) const { return u16(at) | static_cast<uint32_t>(u16(at + 2)) << 16; }
  std::string c_string(uint32_t at, size_t limit = 512) const {
    std::string text;
    while (at < bytes.size() && bytes[at] && text.size() < limit) text += static_cast<char>(bytes[at++]);
    return text;
  }

 private:
  static bool fail(std::string* error, const std::string& message) {
    *error = message;
    return false;
  }
};

std::vector<std::string> split(const std::string& list) {
  std::vector<std::string> items;
  std::stringstream stream(list);
  for (std::string item; std::getline(stream, item, ',');)
    if (!item.empty()) items.push_back(item);
  return items;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6 || std::strcmp(argv[2], "--exports") != 0 || std::strcmp(argv[4], "--imports") != 0) {
    std::fprintf(stderr, "usage: %s LIBRARY --exports NAME,... --imports DLL,...\n", argv[0]);
    return 2;
  }
  PE_IMAGE image;
  std::string error;
  if (!image.load(argv[1], &error)) {
    std::fprintf(stderr, "pe-tables: %s\n", error.c_str());
    return 1;
  }
  int problems = 0;

  // Exports: names, and where each one's address lies.
  std::set<std::string> exported;
  uint32_t dir = image.offset_of(image.export_rva);
  if (!image.export_rva || !dir) {
    std::printf("%s has no export table\n", argv[1]);
    ++problems;
  } else {
    uint32_t address_count = image.u32(dir + 20), name_count = image.u32(dir + 24);
    uint32_t addresses = image.offset_of(image.u32(dir + 28));
    uint32_t names = image.offset_of(image.u32(dir + 32));
    uint32_t ordinals = image.offset_of(image.u32(dir + 36));
    if (address_count != name_count) {
      std::printf("the export table has %u addresses for %u names: something is exported by ordinal only\n",
                  address_count, name_count);
      ++problems;
    }
    for (uint32_t i = 0; i < name_count; ++i) {
      std::string name = image.c_string(image.offset_of(image.u32(names + 4 * i)));
      uint32_t rva = image.u32(addresses + 4 * image.u16(ordinals + 2 * i));
      const PE_SECTION* section = image.section_of(rva);
      bool data = section && !(section->characteristics & (SECTION_CODE | SECTION_EXECUTE));
      std::printf("export %s at 0x%x in %s (%s)\n", name.c_str(), rva, section ? section->name.c_str() : "no section",
                  data ? "data" : "code");
      if (!data) {
        std::printf("  %s is not exported as data\n", name.c_str());
        ++problems;
      }
      exported.insert(name);
    }
  }
  std::vector<std::string> wanted = split(argv[3]);
  std::set<std::string> expected(wanted.begin(), wanted.end());
  if (exported != expected) {
    std::printf("the exports are not exactly %s\n", argv[3]);
    ++problems;
  }

  // Imports: one descriptor of 20 bytes per DLL, ended by a zero one.
  std::set<std::string> allowed;
  for (const std::string& dll : split(argv[5])) allowed.insert(lower(dll));
  uint32_t imports = image.offset_of(image.import_rva);
  if (image.import_rva && !imports) {
    std::printf("the import table lies outside the file\n");
    ++problems;
  }
  for (uint32_t d = imports; imports && image.u32(d + 12); d += 20) {
    std::string dll = image.c_string(image.offset_of(image.u32(d + 12)));
    bool ok = allowed.count(lower(dll)) != 0;
    std::printf("import %s%s\n", dll.c_str(), ok ? "" : "  <- not one of Windows' own DLLs");
    problems += ok ? 0 : 1;
  }
  std::printf("%s: %s\n", argv[1], problems ? "FAILED" : "exports and imports as required");
  return problems ? 1 : 0;
}
