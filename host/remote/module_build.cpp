/*
 * Tells a library's system and word size from its first 4 KB, without loading it. module_build_of
 * looks for an ELF header, then for an MZ header leading to a PE one, and turns the machine found
 * there into a MODULE_BUILD. Anything else ends in a MODULE_ERROR that carries the path.
 */
#include "host/remote/module_build.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

#include "host/core/byte_reader.h"
#include "host/core/module_library.h"
#include "host/system/paths.h"

std::string MODULE_BUILD::name() const {
  return (system == MODULE_SYSTEM::LINUX ? "linux" : "win") + std::to_string(bits);
}

MODULE_BUILD module_build_of(const std::string& path) {
  std::ifstream file(path_of(path), std::ios::binary);
  if (!file) throw MODULE_ERROR(path + ": cannot load the library: " + std::strerror(errno));
  std::vector<uint8_t> head(4096);
  file.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  // A file under 4096 bytes still yields what it has; trimming to gcount() gives the size checks
  // below the true length.
  head.resize(static_cast<size_t>(file.gcount()));
  // Every read is within sizes checked first, so each message stays the
  // one for what the file is.
  BYTE_READER bytes(head.data(), head.size(), path);
  auto not_library = [&](const std::string& why) {
    return MODULE_ERROR(path + ": cannot load the library: " + why);
  };
  if (head.size() >= 20 && std::memcmp(head.data(), "\x7F" "ELF", 4) == 0) {
    if (head[5] != 1) throw not_library("a big-endian ELF file");
    uint16_t type = bytes.u16(16, "the ELF type"), machine = bytes.u16(18, "the ELF machine");
    if (type != 3) throw not_library("an ELF file that is not a shared object");
    // Class and machine must agree: a 32-bit class with machine 62 matches neither line and is
    // refused.
    if (head[4] == 1 && machine == 3) return {MODULE_SYSTEM::LINUX, 32};
    if (head[4] == 2 && machine == 62) return {MODULE_SYSTEM::LINUX, 64};
    throw not_library("an ELF shared object for a processor other than x86 (machine " + std::to_string(machine) + ")");
  }
  if (head.size() >= 64 && head[0] == 'M' && head[1] == 'Z') {
    uint32_t pe = bytes.u32(60, "the PE header's offset");
    // The signature and COFF header take 4 + 20 = 24 bytes, so a full 4096-byte head allows pe up
    // to 4072. The subtraction cannot wrap, as head holds at least 64 bytes here.
    if (pe > head.size() - 24 || std::memcmp(head.data() + pe, "PE\0\0", 4) != 0)
      throw not_library("an MZ file without a PE header in its first 4 KB");
    uint16_t machine = bytes.u16(pe + 4, "the PE machine");
    if (machine == 0x14C) return {MODULE_SYSTEM::WINDOWS, 32};
    if (machine == 0x8664) return {MODULE_SYSTEM::WINDOWS, 64};
    throw not_library("a Windows DLL for a processor other than x86 (machine 0x" +
                      [&] { char t[8]; std::snprintf(t, sizeof t, "%X", machine); return std::string(t); }() + ")");
  }
  throw not_library(head.size() < 64 ? "the file is too short to be a library"
                                     : "it is neither an ELF shared object nor a Windows DLL");
}
