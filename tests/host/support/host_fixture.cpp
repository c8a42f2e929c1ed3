#include "tests/host/support/host_fixture.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "host/session/default_panel.h"
#include "host/sim/cockpit_tokens.h"
#include "model/bitmap_catalogue.h"

BITMAP_SIZE_LOOKUP catalogue_sizes() {
  return [](int32_t id) -> std::optional<BITMAP_SIZE> {
    const BITMAP_ENTRY* entry = bitmap_catalogue_find(id);
    if (!entry) return std::nullopt;
    return BITMAP_SIZE{entry->width, entry->height};
  };
}

BITMAP_LIBRARY::SOURCE catalogue_bitmaps() {
  return [](int32_t id) -> std::optional<MODULE_BITMAP> {
    const BITMAP_ENTRY* entry = bitmap_catalogue_find(id);
    if (!entry) return std::nullopt;
    MODULE_BITMAP bitmap{entry->width, entry->height, {}};
    // Spreads the ids over the low 24 bits, then sets bit 6 of each channel so that no fill can be
    // the black of the frame. Id 1 gives 0x3779B1, which becomes 0x7779F1.
    uint32_t colour = ((static_cast<uint32_t>(id) * 2654435761u) & 0xFFFFFF) | 0x404040;
    for (int y = 0; y < entry->height; ++y)
      for (int x = 0; x < entry->width; ++x) {
        bool edge = x == 0 || y == 0 || x == entry->width - 1 || y == entry->height - 1;
        bitmap.pixels.push_back(edge ? 0 : colour);
      }
    return bitmap;
  };
}

std::string flight_text(double heading, const std::string& start_extra, const std::string& keyframes,
                        double duration, const std::string& rest) {
  // The first keyframe is left without its closing brace, so that start_extra can add fields to
  // it. start_extra and rest must therefore bring their own leading comma; keyframes must not.
  char start[256];
  std::snprintf(start, sizeof start,
                "{\"t\": 0, \"position\": {\"lat\": %.6f, \"lon\": %.6f}, \"heading\": %g, \"altitude\": 3000, "
                "\"speed\": 100",
                START_LAT, START_LON, heading);
  return "{\"duration\": " + std::to_string(duration) + ", \"keyframes\": [" + start + start_extra + "}" +
         (keyframes.empty() ? "" : ", " + keyframes) + "]" + rest + "}";
}

std::unique_ptr<GAUGE_HOST> HOST_TEST::host_make() {
  auto made = std::make_unique<GAUGE_HOST>(tiveron_module(), catalogue_sizes());
  made->panel_load(default_panel(), 1.0);
  return made;
}

void HOST_TEST::SetUp() { host = host_make(); }

void HOST_TEST::TearDown() { host.reset(); }

void HOST_TEST::vor_receivers_tune(bool tuned, const FAILURE_SET& failed) {
  host->failures() = failed;
  set(TOKEN_VOR1_COURSE, 0);
  set(TOKEN_VOR2_COURSE, 0);
  AIRCRAFT_STATE aircraft;
  aircraft.position = {.lat = START_LAT, .lon = START_LON};
  aircraft.altitude_ft = 3000;
  COCKPIT_RADIOS radios;
  // The station is 0.1 degree of latitude due north of the start on the same longitude, so its
  // bearing is 0 and agrees with the courses set above.
  if (tuned) radios.nav1 = radios.nav2 = NAV_STATION{.ident = "AHD", .position = {.lat = 47.6, .lon = START_LON}};
  cockpit_tokens_write(host->tokens(), aircraft, radios, failed);
}

GAUGE_INSTANCE& HOST_TEST::gauge(const std::string& name, size_t window) const {
  // A window lists its gauges as indexes into the host's own list; the first of that name wins.
  for (size_t index : host->windows().at(window).gauges)
    if (host->gauges()[index]->name == name) return *host->gauges()[index];
  throw std::runtime_error("no gauge " + name + " on window " + std::to_string(window));
}

const ELEMENT_STATE& HOST_TEST::state(const std::string& name, int element, size_t window) const {
  return gauge(name, window).states.at(element);
}

SCREEN_POINT HOST_TEST::screen_point(const std::string& name, double x, double y,
                                     size_t window) const {
  // Only the scaled offset is rounded down: x = 11 at x_adjust 1.5 is 16.5, so 16, added to the
  // window's and the gauge's whole-pixel origins.
  const GAUGE_INSTANCE& g = gauge(name, window);
  const PANEL_WINDOW& w = host->windows().at(window);
  // The pixel whose top-left corner lies nearest the point.
  return {w.x + g.x + static_cast<int32_t>(std::floor(x * g.x_adjust)),
          w.y + g.y + static_cast<int32_t>(std::floor(y * g.y_adjust))};
}

bool HOST_TEST::window_visible(uint32_t id) const {
  const PANEL_WINDOW* window = host->window_by_id(id);
  if (!window) throw std::runtime_error("no window " + std::to_string(id));
  return window->visible;
}

void HOST_TEST::frames(int count) {
  for (int i = 0; i < count; ++i) host->frame();
}

void HOST_DRAWING_TEST::drawing_start(BITMAPS which) {
  if (which == MODULE_BITMAPS) {
    resources = std::make_unique<MODULE_RESOURCES>(tiveron_module());
    bitmaps = std::make_unique<BITMAP_LIBRARY>(bitmap_source_of(*resources), "TIVERON");
  } else {
    bitmaps = std::make_unique<BITMAP_LIBRARY>(catalogue_bitmaps(), "catalogue");
  }
  renderer = std::make_unique<PANEL_RENDERER>(*bitmaps, fonts);
}
