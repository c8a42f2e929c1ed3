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

#include "host/core/pe_image.h"

namespace {

// Empty items are dropped, so "A,,B," gives A and B, and an empty list gives no items. Spaces are
// kept as part of a name.
std::vector<std::string> split(const std::string& list) {
  std::vector<std::string> items;
  std::stringstream stream(list);
  for (std::string item; std::getline(stream, item, ',');)
    if (!item.empty()) items.push_back(item);
  return items;
}

// DLL names are compared without regard to case, so both the allowed list and the imported names
// go through here. The inner cast is needed because tolower is undefined for a negative char.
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
  std::ifstream file(argv[1], std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // A failed open sets failbit without eofbit, which is the case caught here. The iterators above
  // read the stream's buffer directly and do not set its state at the end of the data.
  if (!file && !file.eof()) {
    std::fprintf(stderr, "pe-tables: cannot read %s\n", argv[1]);
    return 1;
  }
  // Findings are counted rather than returned at once, so one run reports them all. A MODULE_ERROR
  // ends the run early.
  int problems = 0;
  try {
    BYTE_READER in(bytes.data(), bytes.size(), argv[1]);
    PE_IMAGE image(in);
    auto text_at = [&](uint32_t address, const char* part) {
      return in.c_string(image.offset_of(address, 1, part), 512, part);
    };

    // Exports: names, and where each one's address lies.
    std::set<std::string> exported;
    if (uint32_t export_rva = image.directory(PE_DIRECTORY_EXPORTS); !export_rva) {
      std::printf("%s has no export table\n", argv[1]);
      ++problems;
    } else {
      // The directory is 40 bytes: the two counts at 20 and 24, then at 28, 32 and 36 the
      // addresses of the three arrays they measure. Those are addresses in the loaded image, so
      // each is turned into a file offset before use.
      uint64_t dir = image.offset_of(export_rva, 40, "the export directory");
      uint32_t address_count = in.u32(dir + 20, "the export directory");
      uint32_t name_count = in.u32(dir + 24, "the export directory");
      // The ull factor makes the product 64 bits wide. A count of 0x40000000 asks for 0x100000000
      // bytes here, where 32-bit arithmetic would wrap to 0.
      uint64_t addresses = image.offset_of(in.u32(dir + 28, "the export directory"), 4ull * address_count, "the export addresses");
      uint64_t names = image.offset_of(in.u32(dir + 32, "the export directory"), 4ull * name_count, "the export names");
      uint64_t ordinals = image.offset_of(in.u32(dir + 36, "the export directory"), 2ull * name_count, "the export ordinals");
      // The loop below walks names only and would pass over an address that has none, so 3
      // addresses for 2 names is caught by the counts.
      if (address_count != name_count) {
        std::printf("the export table has %u addresses for %u names: something is exported by ordinal only\n",
                    address_count, name_count);
        ++problems;
      }
      for (uint32_t i = 0; i < name_count; ++i) {
        std::string name = text_at(in.u32(names + 4 * i, "an export name"), "an export name");
        // Names and ordinals run in parallel, but addresses are in an order of their own. The
        // 16-bit entry is a zero-based index into them: if name 0 has entry 1, its address is at
        // bytes 4 to 7 of the address array.
        uint32_t ordinal = in.u16(ordinals + 2 * i, "an export ordinal");
        uint32_t rva = in.u32(addresses + 4ull * ordinal, "an export address");
        const PE_SECTION* section = image.section_of(rva);
        // An address in no section counts as not data, and so as a problem.
        bool data = section && !(section->characteristics & (PE_SECTION_CODE | PE_SECTION_EXECUTE));
        std::printf("export %s at 0x%x in %s (%s)\n", name.c_str(), rva,
                    section ? section->name.c_str() : "no section", data ? "data" : "code");
        if (!data) {
          std::printf("  %s is not exported as data\n", name.c_str());
          ++problems;
        }
        exported.insert(name);
      }
    }
    std::vector<std::string> wanted = split(argv[3]);
    std::set<std::string> expected(wanted.begin(), wanted.end());
    // Comparing sets catches both missing and extra names, whatever their order. Case matters
    // here, unlike for DLLs.
    if (exported != expected) {
      std::printf("the exports are not exactly %s\n", argv[3]);
      ++problems;
    }

    // Imports: one descriptor of 20 bytes per DLL, ended by a zero one.
    std::set<std::string> allowed;
    for (const std::string& dll : split(argv[5])) allowed.insert(lower(dll));
    // A library without an import table passes, while one without exports is a problem.
    if (uint32_t import_rva = image.directory(PE_DIRECTORY_IMPORTS)) {
      for (uint64_t d = import_rva;; d += 20) {
        uint64_t descriptor = image.offset_of(d, 20, "an import descriptor");
        uint32_t name = in.u32(descriptor + 12, "an import descriptor");
        // Only the name field decides where the list ends; the descriptor's other fields are not
        // looked at.
        if (!name) break;
        std::string dll = text_at(name, "an imported DLL's name");
        bool ok = allowed.count(lower(dll)) != 0;
        std::printf("import %s%s\n", dll.c_str(), ok ? "" : "  <- not one of Windows' own DLLs");
        problems += ok ? 0 : 1;
      }
    }
  } catch (const MODULE_ERROR& error) {
    std::fprintf(stderr, "pe-tables: %s\n", error.what());
    return 1;
  }
  std::printf("%s: %s\n", argv[1], problems ? "FAILED" : "exports and imports as required");
  return problems ? 1 : 0;
}
