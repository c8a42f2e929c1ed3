// What a command or the live view is asked to run: the module, the panel
// and the state to start from, and for `run` the flight and its output.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct HOST_OPTIONS {
  std::optional<std::string> module;  // none: the built TIVERON module
  std::optional<std::string> panel;   // none: the default panel
  std::optional<std::string> gauge;   // one gauge alone instead of a panel
  std::vector<std::string> sets;      // TOKEN=VALUE
  std::vector<std::string> fails;     // failure keys
  double scale = 1;
  double night = 0;
  bool hotspots = false;  // mouse areas drawn over the picture
  bool cold = false;      // every token 0, instead of level flight on a standard day
  std::optional<std::string> output;
  std::optional<std::string> plan;  // a flight plan for the GPS, JSON
  std::vector<std::string> gauge_folders;  // --gauges: where a panel's libraries are looked up by name
};

struct RUN_OPTIONS {
  HOST_OPTIONS host;
  std::optional<std::string> scenario;  // none: the default flight
  std::string out = "out";
  std::optional<int> fps;  // none: the default
  bool frames = false;     // a PNG of the whole panel per frame, beside the recording
};
