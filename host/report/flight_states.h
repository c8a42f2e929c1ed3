// What flight.json carries for every frame, so a tool can check a flight
// without reading pixels: the time, every token's raw value, and for each
// gauge on the panel whether it shows and what each of its elements shows.
//
//   {"t": 1.5, "tokens": {"74": 3012.5, ...}, "failures": [20],
//    "gauges": [{"index": 0, "name": "Whiskey", "shown": true,
//                "elements": [{}, {"offset": [0.41, 1]}, ...]}, ...]}
//
// An element gives, by kind: a needle its "angle" (degrees clockwise from
// straight up); a slider its "offset" in background pixels; a sprite its
// "offset" in texture pixels and its "rotation" (degrees counterclockwise);
// a moving image its "offset" as the fraction of its strip's travel, 0 to
// 1; an icon its "frame" (-1: none); a string its "text". A hidden element
// is {"hidden": true}; a gauge on a hidden window has "shown" false and no
// elements, since it ran no frame.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/core/panel_host.h"

// What the state reads of the panel, taken at once, so its text can be
// made while the panel goes on.
struct FLIGHT_STATE {
  struct ELEMENT {
    uint32_t kind;
    ELEMENT_STATE state;
  };
  struct GAUGE {
    std::string name;
    bool shown = false;
    std::vector<ELEMENT> elements;  // when shown
  };
  double t = 0;
  std::vector<std::pair<uint32_t, double>> tokens;  // in token order, so frames diff line by line
  std::vector<uint32_t> failures;
  std::vector<GAUGE> gauges;
};

FLIGHT_STATE flight_state_of(const PANEL_HOST& host, double t);
nlohmann::json flight_state_json(const FLIGHT_STATE& state);
nlohmann::json flight_state_json(const PANEL_HOST& host, double t);
