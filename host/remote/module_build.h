// Which build of a module a library file is, read from the file's own
// header: an ELF shared object's class and machine, or a Windows DLL's PE
// machine. gaugehost picks the runner that can load it from this.
#pragma once

#include <cstdint>
#include <string>

enum class MODULE_SYSTEM { LINUX, WINDOWS };

struct MODULE_BUILD {
  MODULE_SYSTEM system = MODULE_SYSTEM::LINUX;
  int bits = 64;
  // "linux64", "linux32", "win32", "win64": the runner's suffix.
  std::string name() const;
};

// Throws MODULE_ERROR for a file that cannot be read, is too short to be a
// library, or is a library for another processor or system.
MODULE_BUILD module_build_of(const std::string& path);
