#include "host/core/resource_files.h"

#include "host/core/byte_reader.h"
#include "host/core/module_resources.h"
#include "host/core/pe_image.h"
#include "host/system/paths.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>

namespace {

void resource_set_add(RESOURCE_SET* set, uint32_t type, uint32_t name, uint32_t language,
                      std::vector<uint8_t> data) {
  if (language != RESOURCE_LANGUAGE) return;
  if (type == RESOURCE_TYPE_BITMAP && name <= static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
    set->bitmaps[static_cast<int32_t>(name)] = std::move(data);
  else if (type == RESOURCE_TYPE_VERSION && name == VERSION_RESOURCE_NAME)
    set->version = std::move(data);
}

// A compiled resource file (.res): a run of entries, each a header naming
// type, name and language, then its data, both padded to 4 bytes.
void res_file_parse(const BYTE_READER& in, RESOURCE_SET* set) {
  uint64_t entry = 0;
  while (entry < in.size()) {
    uint32_t data_size = in.u32(entry, "a resource entry's data size");
    uint32_t header_size = in.u32(entry + 4, "a resource entry's header size");
    if (header_size < 32) in.fail("a resource entry at byte " + std::to_string(entry) +
                                  " has a header of " + std::to_string(header_size) + " bytes");
    in.need(entry, static_cast<uint64_t>(header_size) + data_size, "a resource entry");
    // Type and name are each 0xFFFF and a number, or a text; only numbered
    // resources interest a gauge host.
    uint64_t field = entry + 8;
    bool numbered = true;
    uint32_t ids[2] = {0, 0};
    for (uint32_t& id : ids) {
      if (in.u16(field, "a resource entry's type or name") == 0xFFFF) {
        id = in.u16(field + 2, "a resource entry's type or name");
        field += 4;
      } else {
        numbered = false;
        while (in.u16(field, "a resource entry's type or name") != 0) field += 2;
        field += 2;
      }
    }
    field = entry + resource_align4(field - entry);
    if (field + 16 > entry + header_size)
      in.fail("a resource entry at byte " + std::to_string(entry) + " has a truncated header");
    uint16_t language = in.u16(field + 6, "a resource entry's language");
    if (numbered && data_size > 0)
      resource_set_add(set, ids[0], ids[1], language, in.bytes(entry + header_size, data_size, "resource data"));
    entry = resource_align4(entry + header_size + data_size);
  }
}

void elf_parse(const BYTE_READER& in, RESOURCE_SET* set) {
  const uint8_t* ident = in.data();
  in.need(0, 16, "the ELF identification");
  if (ident[5] != 1) in.fail("is a big-endian ELF file; gauge modules are little-endian");
  bool wide = ident[4] == 2;
  if (!wide && ident[4] != 1) in.fail("has an unknown ELF class " + std::to_string(ident[4]));

  uint64_t section_table = wide ? in.u64(0x28, "the ELF header") : in.u32(0x20, "the ELF header");
  uint16_t entry_size = in.u16(wide ? 0x3A : 0x2E, "the ELF header");
  uint16_t sections = in.u16(wide ? 0x3C : 0x30, "the ELF header");
  uint16_t names_index = in.u16(wide ? 0x3E : 0x32, "the ELF header");
  if (sections == 0) return;
  if (entry_size < (wide ? 64u : 40u)) in.fail("has ELF section headers of " + std::to_string(entry_size) + " bytes");
  if (names_index >= sections) in.fail("has no section name table");

  struct SECTION {
    uint32_t name;
    uint32_t type;
    uint64_t offset;
    uint64_t size;
  };
  auto section_at = [&](uint64_t index) {
    uint64_t header = section_table + index * entry_size;
    in.need(header, entry_size, "an ELF section header");
    if (wide)
      return SECTION{in.u32(header, ""), in.u32(header + 4, ""), in.u64(header + 24, ""), in.u64(header + 32, "")};
    return SECTION{in.u32(header, ""), in.u32(header + 4, ""), in.u32(header + 16, ""), in.u32(header + 20, "")};
  };
  constexpr uint32_t SECTION_NO_BITS = 8;
  SECTION names = section_at(names_index);
  in.need(names.offset, names.size, "the ELF section name table");
  for (uint16_t i = 0; i < sections; ++i) {
    SECTION section = section_at(i);
    if (section.name >= names.size) continue;
    const char* name = reinterpret_cast<const char*>(in.data() + names.offset + section.name);
    size_t room = names.size - section.name;
    if (strnlen(name, room) == room) continue;
    const std::string wanted = name;
    if (wanted != MODULE_RESOURCE_SECTION && wanted != MODULE_RESOURCE_SECTION_OLD) continue;
    if (section.type == SECTION_NO_BITS) in.fail("its " + wanted + " section holds no bytes in the file");
    in.need(section.offset, section.size, "the resource section");
    try {
      res_file_parse(BYTE_READER(in.data() + section.offset, section.size, wanted), set);
    } catch (const MODULE_ERROR& error) {
      in.fail(std::string("its resource section is malformed: ") + error.what());
    }
    return;
  }
}

// A PE file's resource directory: type, then name, then language, each a
// table of entries pointing at the next level or, at the last, at the data.
//
// Entries point anywhere in the section, so a hostile file can point many
// entries at one table or at one resource's bytes and multiply a small file
// into hours of work and gigabytes of copies. A compiler writes each table
// and each resource once: a table reached twice, more entries than any
// module has, or more resource bytes than the file holds is refused.
constexpr uint64_t RESOURCE_ENTRIES_MAX = 16384;

void pe_parse(const BYTE_READER& in, RESOURCE_SET* set) {
  PE_IMAGE image(in);
  uint32_t root_rva = image.directory(PE_DIRECTORY_RESOURCES);
  if (root_rva == 0) return;
  uint64_t root = image.offset_of(root_rva, 16, "the resource directory");
  std::set<uint64_t> tables;
  uint64_t entries = 0, data_bytes = 0;

  // Each table: 16-byte header with the named and numbered entry counts,
  // then 8-byte entries; the high bit of an entry's second word marks a
  // subtable. Only numbered entries are followed.
  auto for_each_entry = [&](uint64_t table, int depth, auto&& visit) {
    if (depth > 2) in.fail("has a resource directory nested too deep");
    if (!tables.insert(table).second)
      in.fail("has a resource table at byte " + std::to_string(table) + " that more than one entry points at");
    uint64_t named = in.u16(table + 12, "a resource table");
    uint64_t numbered = in.u16(table + 14, "a resource table");
    entries += named + numbered;
    if (entries > RESOURCE_ENTRIES_MAX)
      in.fail("has more than " + std::to_string(RESOURCE_ENTRIES_MAX) + " resource entries");
    for (uint64_t i = named; i < named + numbered; ++i) {
      uint64_t entry = table + 16 + 8 * i;
      uint32_t id = in.u32(entry, "a resource table entry");
      uint32_t target = in.u32(entry + 4, "a resource table entry");
      visit(id & 0x7FFFFFFF, (target & 0x80000000) != 0, root + (target & 0x7FFFFFFF));
    }
  };
  for_each_entry(root, 0, [&](uint32_t type, bool type_table, uint64_t names) {
    if (!type_table || (type != RESOURCE_TYPE_BITMAP && type != RESOURCE_TYPE_VERSION)) return;
    for_each_entry(names, 1, [&](uint32_t name, bool name_table, uint64_t languages) {
      if (!name_table) in.fail("has resource " + std::to_string(name) + " without a language table");
      for_each_entry(languages, 2, [&](uint32_t language, bool nested, uint64_t data_entry) {
        if (nested) in.fail("has a resource directory nested too deep");
        if (language != RESOURCE_LANGUAGE) return;
        uint32_t rva = in.u32(data_entry, "a resource data entry");
        uint32_t size = in.u32(data_entry + 4, "a resource data entry");
        uint64_t offset = image.offset_of(rva, size, "a resource's data");
        data_bytes += size;
        if (data_bytes > in.size()) in.fail("has resources that share their bytes: more resource data than the file holds");
        resource_set_add(set, type, name, language, in.bytes(offset, size, "a resource's data"));
      });
    });
  });
}

}  // namespace

RESOURCE_SET module_file_parse(const std::string& file) {
  std::ifstream stream(path_of(file), std::ios::binary);
  if (!stream) throw MODULE_ERROR(file + ": cannot open the file");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  if (stream.bad()) throw MODULE_ERROR(file + ": cannot read the file");
  BYTE_READER in(bytes.data(), bytes.size(), file);
  RESOURCE_SET set;
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "\x7F" "ELF", 4) == 0)
    elf_parse(in, &set);
  else if (bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'Z')
    pe_parse(in, &set);
  else
    in.fail("is neither an ELF nor a PE file");
  return set;
}
