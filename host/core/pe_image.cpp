/*
 * The constructor walks the headers once, from the DOS header by way of the PE signature and the
 * optional header to the section table, and keeps the directory addresses and sections it finds.
 * The lookups then search that section list: offset_of asks section_of which section holds an
 * address and turns it into a position in the file. The reader is held by reference, so it must
 * outlive the image.
 */
#include "host/core/pe_image.h"

#include <algorithm>

PE_IMAGE::PE_IMAGE(const BYTE_READER& in) : in_(in) {
  if (in.size() < 2 || in.data()[0] != 'M' || in.data()[1] != 'Z') in.fail("is not a Windows image");
  uint32_t pe = in.u32(0x3C, "the DOS header");
  if (in.u32(pe, "the PE signature") != 0x00004550) in.fail("is not a PE file (no PE signature)");
  uint64_t coff = pe + 4;
  uint16_t section_count = in.u16(coff + 2, "the COFF header");
  uint16_t optional_size = in.u16(coff + 16, "the COFF header");
  uint64_t optional = coff + 20;
  uint16_t magic = in.u16(optional, "the optional header");
  if (magic != 0x10B && magic != 0x20B)
    in.fail("has an unknown optional header (magic " + std::to_string(magic) + ")");
  pe32_plus_ = magic == 0x20B;
  // The directories begin 96 bytes into a PE32 optional header and 112 into a PE32+ one; their
  // count is the 4 bytes just before them.
  uint64_t directories = optional + (pe32_plus_ ? 112 : 96);
  uint32_t directory_count = in.u32(directories - 4, "the optional header");
  // Only the directories the optional header has room for count.
  for (uint32_t i = 0; i < directory_count && directories + 8 * (i + 1) <= optional + optional_size; ++i)
    directories_.push_back(in.u32(directories + 8 * i, "a data directory"));
  uint64_t table = optional + optional_size;
  for (uint16_t i = 0; i < section_count; ++i) {
    uint64_t header = table + 40 * i;
    PE_SECTION section;
    section.name = in.c_string(header, 8, "a section header");
    section.virtual_size = in.u32(header + 8, "a section header");
    section.address = in.u32(header + 12, "a section header");
    section.raw_size = in.u32(header + 16, "a section header");
    section.raw_offset = in.u32(header + 20, "a section header");
    section.characteristics = in.u32(header + 36, "a section header");
    sections_.push_back(section);
  }
}

const PE_SECTION* PE_IMAGE::section_of(uint64_t address) const {
  for (const PE_SECTION& s : sections_) {
    // Either size can be the larger: zero-filled data takes more room in memory, padding more in
    // the file.
    uint64_t span = std::max(s.virtual_size, s.raw_size);
    if (address >= s.address && address - s.address < span) return &s;
  }
  return nullptr;
}

uint64_t PE_IMAGE::offset_of(uint64_t address, uint64_t length, const char* part) const {
  const PE_SECTION* s = section_of(address);
  if (!s) in_.fail(std::string(part) + " lies in no section");
  // section_of also accepts addresses that exist only in memory. With raw_size 0x200 and
  // virtual_size 0x1000, offset 0x300 is in the section but has no bytes in the file.
  if (address - s->address + length > s->raw_size) in_.fail(std::string(part) + " lies outside its section's bytes");
  uint64_t offset = s->raw_offset + (address - s->address);
  in_.need(offset, length, part);
  return offset;
}
