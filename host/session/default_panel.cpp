#include "host/session/default_panel.h"

#include <algorithm>

#include "host/core/gauge_host.h"
#include "host/core/gauge_instance.h"
#include "host/session/panel_ini.h"

// Round instruments at half their face size in two rows, the compass above
// them, the map at its own size, the systems gauges on the right. The
// pop-ups show the three instruments at full size, each over its own small
// copy, so a second click on the same spot closes it again.
const char default_panel_ini[] = R"(; gaugehost's default panel
[Window Titles]
window00=Main Panel
window01=Altimeter
window02=Turn Coordinator
window03=Vertical Speed

[Window00]
size=1000,440
position=0,0
visible=1
ident=MAIN_PANEL
background_color=46,48,52
gauge00=TIVERON_GAUGE!Whiskey, 205, 5, 100
gauge01=TIVERON_GAUGE!Attitude, 20, 110, 150
gauge02=TIVERON_GAUGE!Altimetro, 180, 110, 150
gauge03=TIVERON_GAUGE!vor1, 340, 110, 150
gauge04=TIVERON_GAUGE!turn, 20, 275, 150
gauge05=TIVERON_GAUGE!VSI, 180, 275, 150
gauge06=TIVERON_GAUGE!vor2, 340, 275, 150
gauge07=TIVERON_GAUGE!FlightMap, 510, 110, 276
gauge08=TIVERON_GAUGE!Control_Surfaces, 810, 8, 136
gauge09=TIVERON_GAUGE!Fuel, 800, 110, 150
gauge10=TIVERON_GAUGE!Fuel_Selector, 870, 272, 39
gauge11=TIVERON_GAUGE!Temperature, 800, 330, 152

[Window01]
size=307,311
position=180,60
visible=0
ident=1003
background_color=20,20,22
gauge00=TIVERON_GAUGE!Altimetro, 0, 0, 307

[Window02]
size=302,302
position=20,120
visible=0
ident=1005
background_color=20,20,22
gauge00=TIVERON_GAUGE!turn, 0, 0, 302

[Window03]
size=302,302
position=180,120
visible=0
ident=1007
background_color=20,20,22
gauge00=TIVERON_GAUGE!VSI, 0, 0, 302
)";

PANEL_CONFIG default_panel() { return panel_ini_parse(default_panel_ini, "default panel"); }

PANEL_CONFIG default_panel_of(const MODULE_RECORDS& module, const BITMAP_SIZE_LOOKUP& sizes) {
  PANEL_CONFIG config = default_panel();
  if (module_name_matches(config.windows.front().gauges.front().module, module.path)) return config;
  constexpr int32_t GAP = 10;
  config = PANEL_CONFIG{.source = "default panel"};
  PANEL_WINDOW_CONFIG window{.number = 0, .ident = "MAIN_PANEL", .background = 0x202020, .source = "default panel"};
  std::string stem = module_file_stem(module.path);
  int64_t x = GAP, y = GAP, row_height = 0, widest = 0;
  for (size_t g = 0; g < module.gauges.size(); ++g) {
    const GAUGEHDR& header = *module.gauges[g];
    if (!header.name) continue;  // no panel line can name it
    // A gauge whose records the runner could not walk is named with why,
    // as a panel naming it would have it.
    if (g < module.element_faults.size() && !module.element_faults[g].empty())
      throw MODULE_ERROR(module.path + ": gauge " + gauge_display_name(header) + ": " + module.element_faults[g]);
    // Its size as a panel line without a width would give it: the face,
    // and a root element placed right of or below the corner.
    BITMAP_SIZE face = gauge_face_size(header, sizes);
    const ELEMENT_HEADER& root = **header.elements;
    int64_t width = std::max<int64_t>(0, root.position.x) + face.width;
    int64_t height = std::max<int64_t>(0, root.position.y) + face.height;
    if (x > GAP && x + width + GAP > PANEL_SCREEN_WIDTH) {
      x = GAP;
      y += row_height + GAP;
      row_height = 0;
    }
    window.gauges.push_back({.module = stem,
                             .gauge = header.name,
                             .x = static_cast<int32_t>(std::min<int64_t>(x, INT32_MAX)),
                             .y = static_cast<int32_t>(std::min<int64_t>(y, INT32_MAX)),
                             .source = "default panel, gauge " + std::to_string(g)});
    x += width + GAP;
    widest = std::max(widest, x);
    row_height = std::max(row_height, height);
  }
  // The host refuses a window beyond its largest picture with the gauge
  // that made it so; the sizes here only need to stay integers.
  window.width = static_cast<int32_t>(std::clamp<int64_t>(widest, 1, INT32_MAX));
  window.height = static_cast<int32_t>(std::clamp<int64_t>(y + row_height + GAP, 1, INT32_MAX));
  config.windows.push_back(std::move(window));
  return config;
}
