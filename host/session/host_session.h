// What every command that runs gauges sets up: the modules, their runners
// and bitmaps, and the panel. `live` builds a session anew when the module
// or the panel file changes, so all of it is here rather than in a command.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "host/core/module_resources.h"
#include "host/core/panel_host.h"
#include "host/remote/multi_module_host.h"
#include "host/remote/remote_host.h"
#include "host/render/bitmap_library.h"
#include "host/render/panel_renderer.h"
#include "host/render/text_painter.h"
#include "host/session/host_options.h"

// The module's file is checked for a library of a build gaugehost runs
// before its resources are read, so a foreign file gets the clearer word.
MODULE_RESOURCES resources_read(const std::string& path);
void version_notes_print(const REMOTE_HOST& host);
// Every bitmap taken as one pixel square: a module without resources.
BITMAP_SIZE_LOOKUP bitmap_sizes_unit();
// A module without resources is sized as one-pixel bitmaps; one whose
// elements show bitmaps is told of once (an error for a command that
// draws).
void resources_check(const REMOTE_HOST& host, bool bare, bool draws, std::ostream& err);

// A module a session runs, with the library names its panel lines give it.
struct MODULE_WANTED {
  std::string path;
  std::vector<std::string> names;
};

// The modules a session runs. Without a panel file: the one given
// (--module, or $GAUGEHOST_MODULE), else the built one. For a panel file,
// every library its gauge lines name, each looked up by name once; the
// module given takes the place of the one whose name it matches, else of
// the first named.
std::vector<MODULE_WANTED> session_modules(const HOST_OPTIONS& options);
// The same for the panel file already read (null: none given).
std::vector<MODULE_WANTED> session_modules(const HOST_OPTIONS& options, const PANEL_CONFIG* file);

// One module of a session: its file, bitmaps and runner. `draws`: the
// command makes pictures.
struct SESSION_MODULE {
  SESSION_MODULE(const MODULE_WANTED& wanted, std::ostream& err, bool draws);

  std::string path;
  std::vector<std::string> names;
  MODULE_BUILD build;
  MODULE_RESOURCES resources;
  bool bare;
  BITMAP_LIBRARY bitmaps;
  BITMAP_SIZE_LOOKUP sizes;
  REMOTE_HOST host;
};

// In the order it may fail: each module, its bitmaps, then the panel.
// Every module runs in a runner process of its own, whatever its build;
// its bitmaps gaugehost reads from the file itself. A panel whose gauges
// come from several modules is run as one through a MULTI_MODULE_HOST, each
// gauge drawn from its own module's bitmaps; a panel of one module runs
// on that module's host alone. The panel reader's warnings go to `err`;
// `draws`: the command makes pictures.
struct HOST_SESSION {
  HOST_SESSION(const HOST_OPTIONS& options, std::ostream& err, bool draws);

  // The panel file, read once: the modules it names and the panel come
  // from the same reading of it.
  std::optional<PANEL_CONFIG> file;
  std::vector<std::unique_ptr<SESSION_MODULE>> modules;
  std::string path;         // the first module's
  BITMAP_LIBRARY& bitmaps;  // the first module's
  FONT_LIBRARY fonts;
  std::unique_ptr<MULTI_MODULE_HOST> multi_module;  // with more than one module
  PANEL_HOST& host;
  PANEL_RENDERER renderer;

  // The modules loaded, in the order the panel first names them.
  std::vector<LOADED_MODULE> loaded() const;
  // The module a gauge of `host` comes from (an index into `modules`).
  size_t module_of(size_t gauge) const { return multi_module ? multi_module->module_of(gauge) : 0; }
  // The bitmaps a gauge of `host` draws with: its own module's.
  BITMAP_LIBRARY& bitmaps_of(size_t gauge) const { return modules.at(module_of(gauge))->bitmaps; }
};
