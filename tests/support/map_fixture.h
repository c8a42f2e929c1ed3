// A test with the GPS records bound and the map's header scaled 1:1.
#pragma once

#include "tests/support/callbacks.h"
#include "tests/support/map_host.h"

class MAP_TEST : public MODULE_TEST {
 protected:
  void SetUp() override {
    MODULE_TEST::SetUp();
    gps_records_reset(host);
    map_gauge()->x_adjust = 1.0f;
    map_gauge()->y_adjust = 1.0f;
    // Binds both records, whichever test of the process runs first.
    MAP_SURFACE::detach();
    map_predraw();
    map_click(0, 0);
    host.calls_clear();
  }
  void TearDown() override {
    MAP_SURFACE::detach();
    map_gauge()->x_adjust = 0;
    map_gauge()->y_adjust = 0;
  }

  GPS_RECORDS& gps = gps_records();

  // A click at (x, y) screen pixels from the map area's top-left corner.
  static int32_t map_click(int32_t x, int32_t y, uint32_t flags = MOUSE_LEFTSINGLE) {
    return click_area("FlightMap", 2, x, y, flags);
  }

  void set_plan(std::initializer_list<GPS_WAYPOINT> entries) {
    uint32_t n = 0;
    for (const GPS_WAYPOINT& w : entries) gps.data_plan[n++] = w;
    gps.data.waypoint_count = n;
  }

  static const TOOLTIP_ARG* tooltip_args() {
    return static_cast<const TOOLTIP_ARG*>(map_gauge()->mouse_rects[1].api_data);
  }
  static double tooltip_number(int argument) {
    return tooltip_args()[argument].number(0.0, 0, nullptr, nullptr, nullptr);
  }
  static const char* tooltip_text(int argument) {
    return tooltip_args()[argument].text(0.0, 0, nullptr, nullptr, nullptr);
  }
};
