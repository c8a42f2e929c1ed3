// index.html, which plays a flight in a browser from the frames beside it:
// the picture, a time slider, play and speed, the timeline of what
// happened, and for each press the point, the cursor, help id and tooltip
// it met and the host calls and events it made. Self-contained: the
// flight's data sits inside the page, the frames are named by relative
// paths, and nothing is fetched from the network.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "host/sim/flight_player.h"

struct FLIGHT_PAGE {
  std::string title, description;
  std::string scenario_source, panel_source, module;
  int32_t width = 0, height = 0;  // of a frame
  int fps = 0;
  int ticks_per_second = 0;
  double duration = 0;
  bool hotspots = false;
  std::vector<std::string> frames;  // relative paths, frame i at i / fps seconds
  const std::vector<FLIGHT_PRESS_RECORD>* presses = nullptr;
  const std::vector<FLIGHT_EVENT>* events = nullptr;
  std::vector<std::pair<std::string, std::string>> sheets;  // gauge name, relative path
};

// The data the page plays, also written beside it as flight.json.
nlohmann::json flight_page_data(const FLIGHT_PAGE& page);
std::string flight_page_html(const nlohmann::json& data);
