#include "host/core/module_resources.h"

#include "host/core/byte_reader.h"
#include "host/core/pe_image.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

constexpr uint32_t RESOURCE_TYPE_BITMAP = 2;
constexpr uint32_t RESOURCE_TYPE_VERSION = 16;
constexpr uint32_t VERSION_RESOURCE_NAME = 1;
// The module's resources are US English, as the simulator looks them up.
constexpr uint32_t RESOURCE_LANGUAGE = 0x0409;
uint64_t align4(uint64_t offset) { return (offset + 3) & ~uint64_t{3}; }

struct RESOURCE_SET {
  std::map<int32_t, std::vector<uint8_t>> bitmaps;
  std::optional<std::vector<uint8_t>> version;
};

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
    field = entry + align4(field - entry);
    if (field + 16 > entry + header_size)
      in.fail("a resource entry at byte " + std::to_string(entry) + " has a truncated header");
    uint16_t language = in.u16(field + 6, "a resource entry's language");
    if (numbered && data_size > 0)
      resource_set_add(set, ids[0], ids[1], language, in.bytes(entry + header_size, data_size, "resource data"));
    entry = align4(entry + header_size + data_size);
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

RESOURCE_SET module_file_parse(const std::string& file) {
  std::ifstream stream(file, std::ios::binary);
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

// A node of a version block: its length, its value's length, whether the
// value is text, its key, then the value and the child nodes, each starting
// on a 4-byte boundary of the block.
struct VERSION_NODE {
  uint64_t start = 0, end = 0;
  std::u16string key;
  uint64_t value = 0, value_end = 0;
  uint64_t children = 0;
};

VERSION_NODE version_node_read(const BYTE_READER& in, uint64_t start, uint64_t limit) {
  VERSION_NODE node;
  node.start = start;
  uint16_t length = in.u16(start, "a version block node");
  uint16_t value_length = in.u16(start + 2, "a version block node");
  uint16_t text = in.u16(start + 4, "a version block node");
  if (length < 6 || start + length > limit) in.fail("has a version block node of a wrong length");
  node.end = start + length;
  uint64_t at = start + 6;
  for (uint16_t c; (c = in.u16(at, "a version block key")) != 0; at += 2) node.key.push_back(static_cast<char16_t>(c));
  node.value = std::min(align4(at + 2), node.end);
  uint64_t value_bytes = text == 1 ? uint64_t{value_length} * 2 : value_length;
  node.value_end = std::min(node.value + value_bytes, node.end);
  node.children = std::min(align4(node.value_end), node.end);
  return node;
}

template <typename VISIT>
void version_children(const BYTE_READER& in, const VERSION_NODE& parent, VISIT&& visit) {
  for (uint64_t at = parent.children; at + 6 <= parent.end;) {
    VERSION_NODE child = version_node_read(in, at, parent.end);
    if (visit(child)) return;
    at = align4(child.end);
  }
}

std::string utf16_to_utf8(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | c >> 6));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | c >> 12));
      out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | c >> 18));
      out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::u16string ascii_to_utf16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// The string tables of a version block: the one for US English and Unicode
// when there is one, else the first.
std::optional<std::string> version_block_string(const std::vector<uint8_t>& block, const std::string& key,
                                                const std::string& what) {
  BYTE_READER in(block.data(), block.size(), what);
  VERSION_NODE root = version_node_read(in, 0, block.size());
  std::optional<VERSION_NODE> table;
  version_children(in, root, [&](const VERSION_NODE& info) {
    if (info.key != u"StringFileInfo") return false;
    version_children(in, info, [&](const VERSION_NODE& candidate) {
      if (!table) table = candidate;
      if (candidate.key == u"040904B0" || candidate.key == u"040904b0") {
        table = candidate;
        return true;
      }
      return false;
    });
    return true;
  });
  if (!table) return std::nullopt;
  std::optional<std::string> found;
  const std::u16string wanted = ascii_to_utf16(key);
  version_children(in, *table, [&](const VERSION_NODE& entry) {
    if (entry.key != wanted) return false;
    // The text runs to its terminator; some writers count the value's
    // length differently, so the node's end bounds it instead.
    std::u16string value;
    for (uint64_t at = entry.value; at + 2 <= entry.end; at += 2) {
      uint16_t c = in.u16(at, "a version string");
      if (c == 0) break;
      value.push_back(static_cast<char16_t>(c));
    }
    found = utf16_to_utf8(value);
    return true;
  });
  return found;
}

#if defined(_WIN32)
BOOL CALLBACK module_bitmap_name_collect(HMODULE, LPCSTR, LPSTR name, LONG_PTR ids) {
  if (IS_INTRESOURCE(name))
    reinterpret_cast<std::vector<int32_t>*>(ids)->push_back(static_cast<int32_t>(reinterpret_cast<uintptr_t>(name)));
  return TRUE;
}

std::optional<std::vector<uint8_t>> module_resource_copy(HMODULE module, LPCSTR type, uint32_t name) {
  HRSRC found = FindResourceExA(module, type, MAKEINTRESOURCEA(name), static_cast<WORD>(RESOURCE_LANGUAGE));
  if (!found) return std::nullopt;
  HGLOBAL loaded = LoadResource(module, found);
  DWORD size = SizeofResource(module, found);
  const uint8_t* data = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
  if (!data) return std::nullopt;
  return std::vector<uint8_t>(data, data + size);
}
#endif

}  // namespace

MODULE_RESOURCES::MODULE_RESOURCES(const std::string& file) : source_(file) {
  RESOURCE_SET set = module_file_parse(file);
  bitmaps_ = std::move(set.bitmaps);
  version_ = std::move(set.version);
}

#if defined(_WIN32)
MODULE_RESOURCES::MODULE_RESOURCES(const MODULE_LIBRARY& module) : source_(module.path()) {
  HMODULE handle = nullptr;
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCSTR>(module.linkage()), &handle))
    throw MODULE_ERROR(source_ + ": cannot find the loaded module (error " + std::to_string(GetLastError()) + ")");
  std::vector<int32_t> ids;
  EnumResourceNamesA(handle, MAKEINTRESOURCEA(RESOURCE_TYPE_BITMAP), module_bitmap_name_collect,
                     reinterpret_cast<LONG_PTR>(&ids));
  for (int32_t id : ids)
    if (auto dib = module_resource_copy(handle, MAKEINTRESOURCEA(RESOURCE_TYPE_BITMAP), static_cast<uint32_t>(id)))
      bitmaps_[id] = std::move(*dib);
  version_ = module_resource_copy(handle, MAKEINTRESOURCEA(RESOURCE_TYPE_VERSION), VERSION_RESOURCE_NAME);

  char file[MAX_PATH];
  DWORD length = GetModuleFileNameA(handle, file, sizeof file);
  if (length > 0 && length < sizeof file) {
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(file, &ignored);
    if (size > 0) {
      file_version_info_.resize(size);
      if (!GetFileVersionInfoA(file, 0, size, file_version_info_.data())) file_version_info_.clear();
    }
  }
}
#else
MODULE_RESOURCES::MODULE_RESOURCES(const MODULE_LIBRARY& module) : source_(module.path()) {
  // The file the loader actually mapped, whatever the path it was given.
  Dl_info info{};
  if (dladdr(module.linkage(), &info) && info.dli_fname && *info.dli_fname) source_ = info.dli_fname;
  RESOURCE_SET set = module_file_parse(source_);
  bitmaps_ = std::move(set.bitmaps);
  version_ = std::move(set.version);
}
#endif

std::vector<int32_t> MODULE_RESOURCES::bitmap_ids() const {
  std::vector<int32_t> ids;
  for (const auto& [id, dib] : bitmaps_) ids.push_back(id);
  return ids;
}

std::optional<std::vector<uint8_t>> MODULE_RESOURCES::bitmap_dib(int32_t id) const {
  auto found = bitmaps_.find(id);
  if (found == bitmaps_.end()) return std::nullopt;
  return found->second;
}

std::optional<MODULE_BITMAP> MODULE_RESOURCES::bitmap(int32_t id) const {
  auto found = bitmaps_.find(id);
  if (found == bitmaps_.end()) return std::nullopt;
  return module_bitmap_decode(found->second, source_ + ": bitmap " + std::to_string(id));
}

std::optional<std::vector<uint8_t>> MODULE_RESOURCES::version_block() const { return version_; }

std::optional<std::string> MODULE_RESOURCES::version_string(const std::string& key) const {
#if defined(_WIN32)
  if (!file_version_info_.empty()) {
    struct TRANSLATION {
      WORD language, code_page;
    };
    TRANSLATION* translations = nullptr;
    UINT size = 0;
    std::vector<uint8_t> info = file_version_info_;
    char table[16] = "040904B0";
    if (VerQueryValueA(info.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations), &size) &&
        size >= sizeof(TRANSLATION))
      wsprintfA(table, "%04X%04X", translations->language, translations->code_page);
    char* text = nullptr;
    std::string path = std::string("\\StringFileInfo\\") + table + "\\" + key;
    if (VerQueryValueA(info.data(), path.c_str(), reinterpret_cast<void**>(&text), &size) && text)
      return std::string(text, strnlen(text, size));
    return std::nullopt;
  }
#endif
  if (!version_) return std::nullopt;
  return version_block_string(*version_, key, source_ + ": version block");
}

MODULE_BITMAP module_bitmap_decode(const std::vector<uint8_t>& dib, const std::string& what) {
  BYTE_READER in(dib.data(), dib.size(), what);
  uint32_t header_size = in.u32(0, "the bitmap header");
  if (header_size != 40 && header_size != 52 && header_size != 56 && header_size != 108 && header_size != 124)
    in.fail("has a bitmap header of " + std::to_string(header_size) + " bytes, not a BITMAPINFOHEADER");
  int32_t width = in.s32(4, "the bitmap header");
  int32_t stored_height = in.s32(8, "the bitmap header");
  uint16_t planes = in.u16(12, "the bitmap header");
  uint16_t bits = in.u16(14, "the bitmap header");
  uint32_t compression = in.u32(16, "the bitmap header");
  uint32_t colours_used = in.u32(32, "the bitmap header");
  in.need(0, header_size, "the bitmap header");

  if (width <= 0 || stored_height == 0 || stored_height == std::numeric_limits<int32_t>::min())
    in.fail("has a size of " + std::to_string(width) + " x " + std::to_string(stored_height));
  int64_t height = stored_height < 0 ? -int64_t{stored_height} : stored_height;
  if (int64_t{width} * height > (int64_t{1} << 26)) in.fail("is too large to be a gauge bitmap");
  if (planes != 1) in.fail("has " + std::to_string(planes) + " planes");
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
    in.fail("has " + std::to_string(bits) + " bits per pixel");
  constexpr uint32_t BI_RGB_COMPRESSION = 0;
  if (compression != BI_RGB_COMPRESSION) in.fail("is compressed (compression " + std::to_string(compression) + ")");

  uint32_t palette_size = 0;
  if (bits <= 8) {
    uint32_t most = 1u << bits;
    palette_size = colours_used == 0 ? most : colours_used;
    if (palette_size > most)
      in.fail("has a palette of " + std::to_string(palette_size) + " colours for " + std::to_string(bits) + "-bit pixels");
  }
  std::vector<uint32_t> palette(palette_size);
  for (uint32_t i = 0; i < palette_size; ++i) palette[i] = in.u32(header_size + 4 * i, "the palette") & 0x00FFFFFF;

  uint64_t stride = (uint64_t{static_cast<uint32_t>(width)} * bits + 31) / 32 * 4;
  uint64_t rows = header_size + uint64_t{palette_size} * 4;
  in.need(rows, stride * height, "the pixel rows");

  MODULE_BITMAP bitmap;
  bitmap.width = width;
  bitmap.height = static_cast<int32_t>(height);
  bitmap.pixels.resize(static_cast<size_t>(width) * height);
  for (int64_t y = 0; y < height; ++y) {
    int64_t stored_row = stored_height > 0 ? height - 1 - y : y;  // positive heights are bottom-up
    const uint8_t* row = dib.data() + rows + stored_row * stride;
    uint32_t* out = bitmap.pixels.data() + y * width;
    for (int32_t x = 0; x < width; ++x) {
      if (bits >= 24) {
        const uint8_t* p = row + x * (bits / 8);
        out[x] = uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
        continue;
      }
      uint32_t index = bits == 8   ? row[x]
                       : bits == 4 ? (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF
                                   : (row[x / 8] >> (7 - x % 8)) & 1;
      if (index >= palette_size)
        in.fail("has pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") in colour " + std::to_string(index) +
                " of a palette of " + std::to_string(palette_size));
      out[x] = palette[index];
    }
  }
  return bitmap;
}
