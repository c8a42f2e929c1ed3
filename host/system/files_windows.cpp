#include "host/system/files.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cwctype>

#include "host/system/paths.h"
#include "host/system/text_windows.h"

std::string system_error_text(DWORD code) {
  wchar_t* text = nullptr;
  DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring words = length && text ? std::wstring(text, length) : L"";
  if (text) LocalFree(text);
  while (!words.empty() && (std::iswspace(words.back()) || words.back() == L'.')) words.pop_back();
  if (words.empty()) return "error " + std::to_string(code);
  // "Access is denied", lower case as the rest of a message reads.
  if (words.size() > 1 && std::iswupper(words[0]) && std::iswlower(words[1])) words[0] = std::towlower(words[0]);
  return utf8_of(words);
}

namespace {

std::string last_error_text() { return system_error_text(GetLastError()); }

// Another program (a virus scanner, a picture viewer) may hold a file
// for a moment: a rename is tried again for a while before it fails.
bool move_replacing(const std::wstring& from, const std::wstring& to) {
  for (int attempt = 0;; ++attempt) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    DWORD error = GetLastError();
    if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || attempt == 20) return false;
    Sleep(50);
    SetLastError(error);
  }
}

// "" or the first error; a full disk may only show at the close.
std::string bytes_write_close(HANDLE file, std::string_view bytes) {
  std::string error;
  while (!bytes.empty() && error.empty()) {
    DWORD wrote = 0;
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), size_t{1} << 30));
    if (!WriteFile(file, bytes.data(), chunk, &wrote, nullptr))
      error = last_error_text();
    else
      bytes.remove_prefix(wrote);
  }
  if (!CloseHandle(file) && error.empty()) error = last_error_text();
  return error;
}

FILE_OUTPUT refused(std::string reason) { return {FILE_OUTPUT_WAY::REFUSED, {}, std::move(reason)}; }

// The file an open handle is, links resolved, in the form a path is given.
std::string final_path(HANDLE file) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(length + 1);
  }
  // \\?\C:\... for a drive, \\?\UNC\server\... for a share.
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) path = L"\\\\" + path.substr(8);
  else if (path.rfind(L"\\\\?\\", 0) == 0) path = path.substr(4);
  return utf8_of(path);
}

// A device (NUL, CON, a serial port) or a pipe, which is written in place.
bool handle_is_device(HANDLE file) {
  DWORD type = GetFileType(file);
  return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
}

HANDLE open_existing(const std::wstring& path, DWORD access) {
  return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// A device that only opens for writing, as CON does.
bool device_by_name(const std::wstring& path) {
  HANDLE file = open_existing(path, GENERIC_WRITE);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool device = handle_is_device(file);
  CloseHandle(file);
  return device;
}

}  // namespace

FILE_KIND file_kind(const std::string& path) {
  std::wstring wide = path_of(path).wstring();
  HANDLE file = open_existing(wide, 0);
  if (file == INVALID_HANDLE_VALUE) return device_by_name(wide) ? FILE_KIND::DEVICE : FILE_KIND::MISSING;
  FILE_KIND kind = FILE_KIND::OTHER;
  BY_HANDLE_FILE_INFORMATION info{};
  if (handle_is_device(file))
    kind = FILE_KIND::DEVICE;
  else if (GetFileInformationByHandle(file, &info))
    kind = info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? FILE_KIND::DIRECTORY : FILE_KIND::REGULAR;
  CloseHandle(file);
  return kind;
}

FILE_OUTPUT file_output_plan(const std::string& path) {
  std::wstring wide = path_of(path).wstring();
  DWORD attributes = GetFileAttributesW(wide.c_str());
  HANDLE file = open_existing(wide, 0);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (device_by_name(wide)) return {FILE_OUTPUT_WAY::IN_PLACE, path, {}};
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
      return refused("it is a symbolic link to " +
                     std::string(error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                                     ? "nothing"
                                     : system_error_text(error)));
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return {FILE_OUTPUT_WAY::REPLACE, path, {}};
    return refused(system_error_text(error));
  }
  if (handle_is_device(file)) {
    CloseHandle(file);
    return {FILE_OUTPUT_WAY::IN_PLACE, path, {}};
  }
  BY_HANDLE_FILE_INFORMATION info{};
  bool known = GetFileInformationByHandle(file, &info);
  std::string target = final_path(file);
  CloseHandle(file);
  if (!known) return refused(last_error_text());
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return refused("it is a directory");
  if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) return refused("it is read-only, so it is not replaced");
  if (target.empty()) target = path;
  // The user's rights, as a write would meet them.
  HANDLE writable = open_existing(path_of(target).wstring(), GENERIC_WRITE);
  if (writable == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED) return refused("it is read-only, so it is not replaced");
    if (error != ERROR_SHARING_VIOLATION) return refused(system_error_text(error));
  } else {
    CloseHandle(writable);
  }
  return {FILE_OUTPUT_WAY::REPLACE, target, {}};
}

std::string file_write_in_place(const std::string& path, std::string_view bytes) {
  HANDLE file = CreateFileW(path_of(path).wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return last_error_text();
  return bytes_write_close(file, bytes);
}

std::string file_replace(const std::string& file, std::string_view bytes) {
  std::wstring target = path_of(file).wstring();
  std::wstring temporary = target + L".tmp" + std::to_wstring(GetCurrentProcessId());
  DeleteFileW(temporary.c_str());  // one a killed run of the same number left
  HANDLE out = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return last_error_text();
  std::string error = bytes_write_close(out, bytes);
  if (error.empty() && !move_replacing(temporary, target)) error = last_error_text();
  if (!error.empty()) DeleteFileW(temporary.c_str());
  return error;
}

std::string file_write_new(const std::string& path, std::string_view bytes) {
  std::wstring wide = path_of(path).wstring();
  HANDLE out = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return last_error_text();
  std::string error = bytes_write_close(out, bytes);
  if (!error.empty()) DeleteFileW(wide.c_str());
  return error;
}

// Windows moves a folder only onto a name that is free.
bool directory_exchange(const std::string&, const std::string&) { return false; }

std::FILE* file_open_new(const std::string& path, std::string& failure) {
  // The runtime's fopen knows no "x": the file is made new by _wopen.
  int fd = _wopen(path_of(path).wstring().c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  std::FILE* file = fd < 0 ? nullptr : _fdopen(fd, "wb");
  if (!file) {
    failure = file_error_text(errno ? errno : EIO);
    if (fd >= 0) _close(fd);
  }
  return file;
}

namespace {

// One folder's entries, and those of the folders below it. FindFirstFileEx
// gives each entry's kind with its name, where a listing by the C
// runtime looks each one up again.
void tree_add(const std::wstring& folder, const std::wstring& prefix, std::vector<std::string>& names) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                   FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    names.push_back(utf8_of(prefix + name));
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
      tree_add(folder + L"\\" + name, prefix + name + L"/", names);
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace

std::vector<std::string> directory_tree(const std::string& root) {
  std::vector<std::string> names;
  tree_add(path_of(root).wstring(), L"", names);
  std::sort(names.begin(), names.end());
  return names;
}

void directory_tree_remove(const std::string& root, const std::vector<std::string>& names) {
  std::wstring folder = path_of(root).wstring();
  for (auto name = names.rbegin(); name != names.rend(); ++name) {
    std::wstring path = folder + L"\\" + path_of(*name).wstring();
    std::replace(path.begin(), path.end(), L'/', L'\\');
    // A folder refuses DeleteFile, and is removed as a folder.
    if (!DeleteFileW(path.c_str())) RemoveDirectoryW(path.c_str());
  }
  RemoveDirectoryW(folder.c_str());
}
