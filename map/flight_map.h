// "FlightMap": a heading-up GPS moving map that draws itself.
#pragma once

#include "platform/gauge_interface.h"

// Appends a waypoint to the host's flight plan where the map is clicked.
int32_t GAUGE_CALL flight_map_click_mouse(MOUSE_CLICK* click, uint32_t mouse_flags);
