#include "host/core/module_library.h"

#include <cctype>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

#if defined(_WIN32)
void* library_open(const std::string& path, std::string* error) {
  HMODULE module = LoadLibraryA(path.c_str());
  if (!module) *error = "LoadLibrary failed with error " + std::to_string(GetLastError());
  return reinterpret_cast<void*>(module);
}
void* library_symbol(void* handle, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
void library_close(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
#else
void* library_open(const std::string& path, std::string* error) {
  // A bare file name would be searched for on the library path; a module
  // is always the file named.
  std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) *error = dlerror();
  return handle;
}
void* library_symbol(void* handle, const char* name) { return dlsym(handle, name); }
void library_close(void* handle) { dlclose(handle); }
#endif

}  // namespace

MODULE_LIBRARY::MODULE_LIBRARY(const std::string& path) : path_(path) {
  std::string error;
  handle_ = library_open(path, &error);
  if (!handle_) throw MODULE_ERROR(path + ": cannot load the library: " + error);
  linkage_ = static_cast<GAUGESLINKAGE*>(library_symbol(handle_, "Linkage"));
  import_table_ = static_cast<IMPORT_TABLE*>(library_symbol(handle_, "ImportTable"));
  if (!linkage_ || !import_table_) {
    library_close(handle_);
    throw MODULE_ERROR(path + ": not a gauge module: it does not export both Linkage and ImportTable");
  }
  if (import_table_->service.id != IMPORT_PANELS_ID) {
    library_close(handle_);
    throw MODULE_ERROR(path + ": not a gauge module: its import table does not ask for the panel services");
  }
}

MODULE_LIBRARY::~MODULE_LIBRARY() {
  if (handle_) library_close(handle_);
}

GAUGEHDR* MODULE_LIBRARY::find_gauge_any_case(const std::string& name) const {
  if (GAUGEHDR* exact = find_gauge(name)) return exact;
  // This file stands alone in the resource check's build, so it compares itself.
  auto name_equal_any_case = [](const char* a, const std::string& b) {
    size_t i = 0;
    for (; a[i] && i < b.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
        return false;
    return !a[i] && i == b.size();
  };
  GAUGEHDR* found = nullptr;
  for (GAUGEHDR* const* gauge = linkage_->gauges; *gauge; ++gauge)
    if ((*gauge)->name && name_equal_any_case((*gauge)->name, name)) {
      if (found) return nullptr;
      found = *gauge;
    }
  return found;
}

std::vector<std::string> MODULE_LIBRARY::gauge_names() const {
  std::vector<std::string> names;
  for (GAUGEHDR* const* gauge = linkage_->gauges; *gauge; ++gauge)
    if ((*gauge)->name) names.push_back((*gauge)->name);
  return names;
}

GAUGEHDR* MODULE_LIBRARY::find_gauge(const std::string& name) const {
  for (GAUGEHDR* const* gauge = linkage_->gauges; *gauge; ++gauge)
    if ((*gauge)->name && name == (*gauge)->name) return *gauge;
  return nullptr;
}
