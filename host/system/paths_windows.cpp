/*
 * Answers, for Windows, where the program and its cache folder are, and reads the environment. The
 * system's UTF-16 is turned into UTF-8 before it is returned.
 */
#include "host/system/paths.h"

#include <windows.h>

#include "host/system/text_windows.h"

std::string executable_directory() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // A path that does not fit is cut and the full buffer size returned, so only a smaller length
    // means a whole path. The buffer doubles until then, from 260 to 520 and on.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return path_text(std::filesystem::path(path).parent_path());
}

std::string cache_directory() {
  // Where a Windows program keeps what it can make again.
  if (std::optional<std::string> local = environment_get("LOCALAPPDATA"); local && !local->empty()) return *local;
  if (std::optional<std::string> temp = environment_get("TEMP"); temp && !temp->empty()) return *temp;
  return ".";
}

std::optional<std::string> environment_get(const char* name) {
  std::wstring wide = wide_of(name);
  // The size asked for counts the terminating zero, while the length of the copy does not: "abc"
  // gives 4, then 3. A variable set to nothing gives 1, then 0, and comes back as an empty string,
  // not as unset.
  DWORD size = GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring value(size, L'\0');
  DWORD length = GetEnvironmentVariableW(wide.c_str(), value.data(), size);
  // The variable grew between the two calls, so nothing was copied that could be returned.
  if (length >= size) return std::nullopt;
  value.resize(length);
  return utf8_of(value);
}

std::vector<std::string> environment_all() {
  std::vector<std::string> all;
  wchar_t* block = GetEnvironmentStringsW();
  if (!block) return all;
  // Entries that begin with "=" are the shell's drive folders, not variables.
  for (const wchar_t* entry = block; *entry; entry += wcslen(entry) + 1)
    if (*entry != L'=') all.push_back(utf8_of(entry));
  FreeEnvironmentStringsW(block);
  return all;
}

const char* library_suffix() { return ".dll"; }
