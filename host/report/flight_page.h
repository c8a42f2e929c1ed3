// index.html, which plays a flight in a browser from the recording beside
// it: the picture, a time slider, play and speed, the timeline of what
// happened, and for each press the point, the cursor, help id and tooltip
// it met and the host calls and events it made. Self-contained: the
// flight's data sits inside the page, the recording's pictures are named
// by relative paths, the player is replay.js beside it, and nothing is
// fetched from the network.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "host/core/panel_host.h"
#include "host/sim/flight_player.h"

struct FLIGHT_PAGE {
  std::string title, description;
  std::string scenario_source, panel_source, module;
  std::vector<LOADED_MODULE> modules;  // each with its path and build, on the page
  int32_t width = 0, height = 0;  // of a frame
  int fps = 0;
  int ticks_per_second = 0;
  double duration = 0;
  bool hotspots = false;
  std::vector<std::string> frames;  // relative paths, frame i at i / fps seconds; may be empty
  int64_t frame_count = 0;
  int64_t key_every = 1;     // frames from one key frame to the next
  nlohmann::json changes;    // per frame, what changed (flight_run.cpp)
  const std::vector<FLIGHT_PRESS_RECORD>* presses = nullptr;
  const std::vector<FLIGHT_EVENT>* events = nullptr;
  std::vector<std::pair<std::string, std::string>> sheets;  // gauge name, relative path
};

// The modules loaded, each with its name, path and build, as the pages
// and gaugehost's JSON name them.
nlohmann::json modules_json(const std::vector<LOADED_MODULE>& modules);

// A press of a flight as the pages show it: press_json's fields, with
// "t", "until" and "hold_ms", "note" and "source".
nlohmann::json flight_press_json(const FLIGHT_PRESS_RECORD& press);

// The data the page plays, also written beside it as flight.json.
nlohmann::json flight_page_data(const FLIGHT_PAGE& page);
std::string flight_page_html(const nlohmann::json& data);
// The player the page loads as replay.js: plain JavaScript that draws a
// panel on a canvas from its changes, with the functions the page shares
// with the live page (host/report/page/panel_common.js).
std::string flight_page_replay_script();
