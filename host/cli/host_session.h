// What every command that runs gauges sets up, and the state a picture or
// report starts from. `live` builds a session anew when the module or the
// panel file changes, so all of it is here rather than in one command.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "host/cli/commands.h"
#include "host/core/module_resources.h"
#include "host/core/panel_host.h"
#include "host/remote/remote_host.h"
#include "host/render/bitmap_library.h"
#include "host/render/panel_renderer.h"
#include "host/render/text_painter.h"
#include "host/sim/scenario.h"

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

// The module a session runs: the one given (--module, or
// $GAUGEHOST_MODULE); for a panel file, the library its first gauge line
// names, looked up by name; else the built one.
std::string session_module(const HOST_OPTIONS& options);

// In the order it may fail: the module, its bitmaps, then the panel. The
// module runs in a runner process of its own, whatever its build; its
// bitmaps gaugehost reads from the file itself. The panel reader's
// warnings go to `err`; `draws`: the command makes pictures.
struct HOST_SESSION {
  HOST_SESSION(const HOST_OPTIONS& options, std::ostream& err, bool draws);

  std::string path;
  MODULE_RESOURCES resources;
  bool bare;
  BITMAP_LIBRARY bitmaps;
  BITMAP_SIZE_LOOKUP sizes;
  FONT_LIBRARY fonts;
  REMOTE_HOST host;
  PANEL_RENDERER renderer;
};

// The command line's tokens, failures and flight plan, checked.
struct HOST_STATE {
  std::vector<std::pair<uint32_t, double>> sets;
  std::vector<uint32_t> fails;
  std::optional<SCENARIO> plan;
};

HOST_STATE options_check(const HOST_OPTIONS& options);

// The failures first, so the aircraft's state is what they leave (no
// power: no signal), then the values given, over it.
void state_apply(PANEL_HOST& host, const HOST_STATE& state, bool cold);

// Warns of a value given that no gauge of the panel reads: accepted,
// since a module may read it in a state not reached here, but most often
// a slip of the finger.
void state_frame(PANEL_HOST& host, const HOST_STATE& state, std::ostream& err);
