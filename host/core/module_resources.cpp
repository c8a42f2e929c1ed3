/*
 * Gathers a module's bitmaps and version block into memory it owns, so later queries need neither
 * the module nor its file. A file on disk is parsed directly; a loaded module is read through the
 * resource API on Windows and by parsing its mapped file elsewhere. Bitmaps are kept as stored and
 * decoded afresh on each request, so a malformed one throws only when it is asked for.
 */
#include "host/core/module_resources.h"

#include "host/core/resource_files.h"
#include "host/core/version_block.h"

#include <utility>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

#if defined(_WIN32)
BOOL CALLBACK module_bitmap_name_collect(HMODULE, LPCSTR, LPSTR name, LONG_PTR ids) {
  // A resource name is either a small integer carried in the pointer itself or a real string. Only
  // integers can be bitmap ids, so string names are passed over.
  if (IS_INTRESOURCE(name))
    reinterpret_cast<std::vector<int32_t>*>(ids)->push_back(static_cast<int32_t>(reinterpret_cast<uintptr_t>(name)));
  // Returning TRUE keeps the enumeration going; FALSE would end it at this name.
  return TRUE;
}

std::optional<std::vector<uint8_t>> module_resource_copy(HMODULE module, LPCSTR type, uint32_t name) {
  HRSRC found = FindResourceExA(module, type, MAKEINTRESOURCEA(name), static_cast<WORD>(RESOURCE_LANGUAGE));
  if (!found) return std::nullopt;
  HGLOBAL loaded = LoadResource(module, found);
  DWORD size = SizeofResource(module, found);
  const uint8_t* data = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
  if (!data) return std::nullopt;
  // The locked data belongs to the module and goes away when it is unloaded, hence the copy.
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
  // The linkage is data inside the module, so its address identifies the module without relying on
  // the path. The reference count is left alone, so this handle needs no FreeLibrary and is good
  // only while the MODULE_LIBRARY holds the module.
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
  // A path that does not fit is cut and its length reported as the full buffer size, so only a
  // smaller length means a complete name. Failing here leaves file_version_info_ empty, and
  // version_string then uses version_.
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
  // The given path stays in use when dladdr cannot name the file.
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
    // The pointers VerQueryValueA returns lead into this buffer, so the result is built as a
    // separate string before it goes out of scope.
    std::vector<uint8_t> info = file_version_info_;
    // The table name used when the block lists no translation. Otherwise the first one listed
    // replaces it: language 0x0409 with code page 0x04B0 gives "040904B0".
    char table[16] = "040904B0";
    if (VerQueryValueA(info.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations), &size) &&
        size >= sizeof(TRANSLATION))
      wsprintfA(table, "%04X%04X", translations->language, translations->code_page);
    char* text = nullptr;
    std::string path = std::string("\\StringFileInfo\\") + table + "\\" + key;
    if (VerQueryValueA(info.data(), path.c_str(), reinterpret_cast<void**>(&text), &size) && text)
      return std::string(text, strnlen(text, size));
    // Once the system's version data is present its answer is final: a key it lacks is not looked
    // for in version_.
    return std::nullopt;
  }
#endif
  if (!version_) return std::nullopt;
  return version_block_string(*version_, key, source_ + ": version block");
}
