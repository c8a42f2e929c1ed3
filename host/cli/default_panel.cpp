#include "host/cli/default_panel.h"

#include "host/cli/panel_ini.h"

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
