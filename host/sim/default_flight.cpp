// The flight gaugehost flies by default: two minutes over Puget Sound that
// move every instrument of the TIVERON panel.
#include "host/sim/scenario.h"

// Supplies the scripted flight as JSON text and parses it into a scenario on each call. A keyframe
// gives just the quantities that matter at its time, and a value given twice stays level between,
// as the bank holds 16.8 from 12 s to 26 s. The climb gains 500 ft from 30 s to 60 s and the
// descent loses 600 ft from 82 s to 118 s, both averaging 1,000 ft a minute. Clicks, notes and
// failures carry their own times, so moving a keyframe means checking those around it: the turn
// coordinator's click at 14 s follows the roll-in that ends at 12 s.
const char default_flight_json[] = R"json({
  "name": "gaugehost default flight",
  "description": "Two minutes east over Lake Washington: a standard-rate turn with a skid, a climb, a slipping left turn and a descent; the altimeter set, both courses turned, the second radio tuned, the fuel selector cycled, the units switched, a pitot-static and a panel power failure, a waypoint added on the map, and each pop-up opened and closed.",
  "duration": 120,
  "flight_plan": [
    {"ident": "KBFI", "lat": 47.4900, "lon": -122.3100, "altitude": 20},
    {"ident": "MERCR", "lat": 47.5090, "lon": -122.2600, "altitude": 3500},
    {"ident": "ISSQH", "lat": 47.5300, "lon": -122.1000, "altitude": 3000},
    {"ident": "KPAE", "lat": 47.6300, "lon": -122.1500, "altitude": 600}
  ],
  "keyframes": [
    {"t": 0, "position": {"lat": 47.5000, "lon": -122.3000}, "heading": 30, "altitude": 3000, "speed": 110,
     "bank": 0, "slip": 0, "qnh": 30.12, "temperature": 14, "altimeter_setting": 29.92,
     "nav1": {"station": {"ident": "ISQ", "lat": 47.5083, "lon": -122.0451, "elevation": 400,
                          "glide_slope": {"angle": 3, "range": 12}}, "course": 60},
     "nav2": {"station": {"ident": "YKM", "lat": 46.5700, "lon": -120.4400}, "course": 120},
     "fuel": 42, "fuel_selector": "both", "temperature_units": "fahrenheit",
     "note": "level at 3,000 ft, the altimeter still on 29.92"},
    {"t": 9, "bank": 0},
    {"t": 12, "bank": 16.8, "note": "standard-rate right turn, coordinated"},
    {"t": 19, "slip": 0},
    {"t": 21, "slip": -4, "note": "too much rudder: a skid, the ball out to the left"},
    {"t": 26, "bank": 16.8, "slip": -4},
    {"t": 29, "bank": 0, "slip": 0},
    {"t": 30, "altitude": 3000},
    {"t": 50, "nav2": {"station": {"ident": "PAE", "lat": 47.5242, "lon": -122.2395}, "course": 60},
     "note": "the second radio tuned to a station near the track"},
    {"t": 60, "altitude": 3500, "temperature_units": "celsius"},
    {"t": 62, "bank": 0, "slip": 0},
    {"t": 65, "bank": -18, "slip": -5, "note": "left turn, slipping: the ball out to the low wing"},
    {"t": 74, "bank": -18, "slip": -5},
    {"t": 77, "bank": 0, "slip": 0},
    {"t": 82, "altitude": 3500},
    {"t": 118, "altitude": 2900}
  ],
  "failures": [
    {"t": 100, "fail": "pitot_static"},
    {"t": 106, "repair": "pitot_static"},
    {"t": 108, "fail": "panel_power"},
    {"t": 114, "repair": "panel_power"}
  ],
  "clicks": [
    {"t": 2, "gauge": "Altimetro", "at": [50, 270], "hold": 1900, "note": "the setting up to the day's 30.12"},
    {"t": 6, "gauge": "Altimetro", "at": [150, 100], "note": "the large altimeter"},
    {"t": 12, "gauge": "Altimetro", "at": [150, 100]},
    {"t": 14, "gauge": "turn", "at": [150, 100], "note": "the large turn coordinator"},
    {"t": 27, "gauge": "turn", "at": [150, 100]},
    {"t": 32, "gauge": "FlightMap", "at": [195, 95], "note": "a waypoint added ahead and to the right"},
    {"t": 36, "gauge": "VSI", "at": [150, 100], "note": "the large vertical speed indicator"},
    {"t": 44, "gauge": "VSI", "at": [150, 100]},
    {"t": 46, "gauge": "vor1", "at": [50, 264], "hold": 2900, "note": "course 1 turned up to 090"},
    {"t": 52, "gauge": "vor2", "at": [12, 264], "note": "course 2 down a degree"},
    {"t": 53, "gauge": "vor2", "at": [12, 264]},
    {"t": 54, "gauge": "vor2", "at": [12, 264], "hold": 600},
    {"t": 64, "gauge": "turn", "at": [150, 100], "note": "the large turn coordinator, slipping"},
    {"t": 79, "gauge": "turn", "at": [150, 100]},
    {"t": 88, "gauge": "Fuel_Selector", "at": [20, 20], "note": "the fuel selector round its four positions"},
    {"t": 90, "gauge": "Fuel_Selector", "at": [20, 20]},
    {"t": 92, "gauge": "Fuel_Selector", "at": [20, 20]},
    {"t": 94, "gauge": "Fuel_Selector", "at": [20, 20]}
  ]
})json";

// Parses the text afresh and returns a scenario of the caller's own, so scenario_presses_on_panel
// can take clicks out of one copy without touching the text or a later copy. Keep the result in a
// variable that lives as long as the flight: FLIGHT_PLAYER holds a reference to its scenario, and
// a temporary passed straight to it would be gone before the first tick. The text is read at run
// time, so a slip in its JSON shows when this is called and not when the program is built.
SCENARIO default_flight() { return scenario_parse(default_flight_json, "default flight"); }
