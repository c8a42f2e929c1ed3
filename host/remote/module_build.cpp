#include "host/remote/module_build.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

#include "host/core/module_library.h"

namespace {

uint16_t u16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16) | static_cast<uint32_t>(b[at + 3]) << 24;
}

}  // namespace

std::string MODULE_BUILD::name() const {
  return (system == MODULE_SYSTEM::LINUX ? "linux" : "win") + std::to_string(bits);
}

MODULE_BUILD module_build_of(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw MODULE_ERROR(path + ": cannot load the library: " + std::strerror(errno));
  std::vector<uint8_t> head(4096);
  file.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(file.gcount()));
  auto not_library = [&](const std::string& why) {
    return MODULE_ERROR(path + ": cannot load the library: " + why);
  };
  if (head.size() >= 20 && std::memcmp(head.data(), "\x7F" "ELF", 4) == 0) {
    if (head[5] != 1) throw not_library("a big-endian ELF file");
    uint16_t type = u16(head, 16), machine = u16(head, 18);
    if (type != 3) throw not_library("an ELF file that is not a shared object");
    if (head[4] == 1 && machine == 3) return {MODULE_SYSTEM::LINUX, 32};
    if (head[4] == 2 && machine == 62) return {MODULE_SYSTEM::LINUX, 64};
    throw not_library("an ELF shared object for a processor other than x86 (machine " + std::to_string(machine) + ")");
  }
  if (head.size() >= 64 && head[0] == 'M' && head[1] == 'Z') {
    uint32_t pe = u32(head, 60);
    if (pe > head.size() - 24 || std::memcmp(head.data() + pe, "PE\0\0", 4) != 0)
      throw not_library("an MZ file without a PE header in its first 4 KB");
    uint16_t machine = u16(head, pe + 4);
    if (machine == 0x14C) return {MODULE_SYSTEM::WINDOWS, 32};
    if (machine == 0x8664) return {MODULE_SYSTEM::WINDOWS, 64};
    throw not_library("a Windows DLL for a processor other than x86 (machine 0x" +
                      [&] { char t[8]; std::snprintf(t, sizeof t, "%X", machine); return std::string(t); }() + ")");
  }
  throw not_library(head.size() < 64 ? "the file is too short to be a library"
                                     : "it is neither an ELF shared object nor a Windows DLL");
}
