#include "host/session/host_session.h"

#include <filesystem>
#include <iostream>
#include <string>

#include "host/core/gauge_host.h"
#include "host/core/gauge_inputs.h"
#include "host/core/host_error.h"
#include "host/core/name_suggest.h"
#include "host/remote/module_build.h"
#include "host/session/default_panel.h"
#include "host/session/module_locator.h"
#include "host/session/panel_ini.h"
#include "host/system/paths.h"

// The module's file is checked for a library of a build gaugehost runs
// before its resources are read, so a foreign file gets the clearer word.
MODULE_RESOURCES resources_read(const std::string& path) {
  module_build_of(path);
  return MODULE_RESOURCES(path);
}

void version_notes_print(const REMOTE_HOST& host) {
  for (const std::string& note : host.version_notes())
    std::cerr << "gaugehost: warning: " << host.module_path() << ": " << note << "\n";
}

namespace {

std::string resources_none_text(const std::string& path) {
  return path + ": the module carries no resources; gaugehost reads a native module's bitmaps from its " +
         MODULE_RESOURCE_SECTION + " section, and a DLL's from its resource directory";
}

// A module without resources has nothing to draw with, said once, once
// the module has loaded; its values, angles and mouse areas need no
// pixels, so a command that draws nothing places its gauges as if every
// bitmap were one pixel square.
void resources_none_say(const std::string& path, bool draws, std::ostream& err) {
  if (draws) throw HOST_INPUT_ERROR(resources_none_text(path) + ": there is nothing to draw its gauges with");
  err << "gaugehost: note: " << resources_none_text(path) << "; every bitmap is taken as 1 x 1 pixel\n";
}

}  // namespace

BITMAP_SIZE_LOOKUP bitmap_sizes_unit() {
  return [](int32_t) { return std::optional<BITMAP_SIZE>({1, 1}); };
}

namespace {

// The same file, however it was reached.
std::string file_identity(const std::string& path) {
  std::error_code error;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(path_of(path), error);
  return error ? path : path_text(canonical);
}

}  // namespace

std::vector<MODULE_WANTED> session_modules(const HOST_OPTIONS& options) {
  if (!options.panel) return session_modules(options, nullptr);
  PANEL_CONFIG panel = panel_ini_read(*options.panel);
  return session_modules(options, &panel);
}

std::vector<MODULE_WANTED> session_modules(const HOST_OPTIONS& options, const PANEL_CONFIG* file) {
  if (!file) return {{module_locate(options.module), {}}};
  const PANEL_CONFIG& panel = *file;
  std::optional<std::string> given = options.module;
  if (std::optional<std::string> environment = environment_get("GAUGEHOST_MODULE");
      !given && environment && !environment->empty())
    given = environment;
  // Each library name once, in the order the panel first gives it.
  std::vector<std::pair<std::string, const PANEL_GAUGE_CONFIG*>> named;
  for (const PANEL_WINDOW_CONFIG& window : panel.windows)
    for (const PANEL_GAUGE_CONFIG& gauge : window.gauges) {
      bool seen = false;
      for (const auto& [name, line] : named) seen = seen || name_equal_any_case(name, gauge.module);
      if (!seen) named.emplace_back(gauge.module, &gauge);
    }
  if (named.empty()) return {{given ? *given : module_locate(std::nullopt), {}}};
  std::vector<std::optional<std::string>> paths(named.size());
  if (given) {
    size_t at = 0;
    while (at < named.size() && !module_name_matches(named[at].first, *given)) ++at;
    paths[at < named.size() ? at : 0] = given;
  }
  std::vector<MODULE_WANTED> wanted;
  for (size_t i = 0; i < named.size(); ++i) {
    const auto& [name, line] = named[i];
    if (!paths[i]) paths[i] = module_find_by_name(name, *options.panel, options.gauge_folders);
    if (!paths[i]) {
      std::string built = module_locate(std::nullopt);
      if (!module_name_matches(name, built))
        throw HOST_INPUT_ERROR(line->source + ": no library named " + name +
                               " beside the panel, in a folder given with --gauges or beside gaugehost; "
                               "give it with --module");
      paths[i] = built;
    }
    // Two names found as one file (a 64-bit build's name beside the
    // plain one) are one module, loaded once.
    MODULE_WANTED* same = nullptr;
    for (MODULE_WANTED& module : wanted)
      if (file_identity(module.path) == file_identity(*paths[i])) same = &module;
    if (same) same->names.push_back(name);
    else wanted.push_back({*paths[i], {name}});
  }
  return wanted;
}

// A module without resources is sized as one-pixel bitmaps, which the
// runner is told for the bitmaps its elements show; a module whose gauges
// show none (string boxes alone) needs none, and is said nothing of.
void resources_check(const REMOTE_HOST& host, bool bare, bool draws, std::ostream& err) {
  if (bare && !module_bitmap_ids_shown(host.records()).empty()) resources_none_say(host.module_path(), draws, err);
}

SESSION_MODULE::SESSION_MODULE(const MODULE_WANTED& wanted, std::ostream& err, bool draws)
    : path(wanted.path),
      names(wanted.names),
      // The build first, so a foreign file gets the clearer word; then
      // the resources, of a file already known to be a library.
      build(module_build_of(path)),
      resources(path),
      bare(resources.empty()),
      bitmaps(bitmap_source_of(resources), path),
      sizes(bare ? bitmap_sizes_unit() : bitmaps.size_lookup()),
      host(path, resources.bitmap_ids(), sizes) {
  version_notes_print(host);
  resources_check(host, bare, draws, err);
}

namespace {

std::vector<std::unique_ptr<SESSION_MODULE>> session_modules_load(const HOST_OPTIONS& options,
                                                                  const PANEL_CONFIG* file, std::ostream& err,
                                                                  bool draws) {
  std::vector<std::unique_ptr<SESSION_MODULE>> modules;
  for (const MODULE_WANTED& wanted : session_modules(options, file))
    modules.push_back(std::make_unique<SESSION_MODULE>(wanted, err, draws));
  return modules;
}

std::unique_ptr<MULTI_MODULE_HOST> multi_module_host_of(
    const std::vector<std::unique_ptr<SESSION_MODULE>>& modules) {
  if (modules.size() < 2) return nullptr;
  std::vector<PANEL_MODULE> parts;
  for (const auto& module : modules) parts.push_back({&module->host, module->names});
  return std::make_unique<MULTI_MODULE_HOST>(std::move(parts));
}

}  // namespace

HOST_SESSION::HOST_SESSION(const HOST_OPTIONS& options, std::ostream& err, bool draws)
    : file(options.panel ? std::optional<PANEL_CONFIG>(panel_ini_read(*options.panel)) : std::nullopt),
      modules(session_modules_load(options, file ? &*file : nullptr, err, draws)),
      path(modules.front()->path),
      bitmaps(modules.front()->bitmaps),
      multi_module(multi_module_host_of(modules)),
      host(multi_module ? static_cast<PANEL_HOST&>(*multi_module) : modules.front()->host),
      renderer(bitmaps, fonts) {
  if (multi_module)
    renderer.bitmaps_per_gauge([this](size_t gauge) -> BITMAP_LIBRARY& { return bitmaps_of(gauge); });
  const SESSION_MODULE& first = *modules.front();
  if (options.gauge)
    host.gauge_load(*options.gauge, options.scale);
  else {
    PANEL_CONFIG panel = file ? *file : default_panel_of(first.host.records(), first.sizes);
    for (const std::string& warning : panel.warnings) err << "gaugehost: warning: " << warning << "\n";
    host.panel_load(panel, options.scale);
  }
}

std::vector<LOADED_MODULE> HOST_SESSION::loaded() const {
  std::vector<LOADED_MODULE> list;
  for (const auto& module : modules)
    list.push_back({.path = module->path,
                    .name = module->names.empty() ? module_file_stem(module->path) : module->names.front(),
                    .build = module->build.name()});
  return list;
}
