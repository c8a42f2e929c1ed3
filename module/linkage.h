// The module's two exports, and the twelve gauge headers the linkage lists.
#pragma once

#include "platform/gauge_interface.h"

#if defined(_WIN32)
#define GAUGE_EXPORT __declspec(dllexport)
#else
#define GAUGE_EXPORT __attribute__((visibility("default")))
#endif

// This module's gauges, in the table the linkage lists.
constexpr int GAUGE_COUNT = 12;
using TIVERON_LINKAGE = GAUGESLINKAGE_OF<GAUGE_COUNT>;

extern "C" {
GAUGE_EXPORT extern TIVERON_LINKAGE Linkage;
GAUGE_EXPORT extern IMPORT_TABLE ImportTable;
}

extern GAUGEHDR attitude_gauge;
extern GAUGEHDR control_surfaces_gauge;
extern GAUGEHDR fuel_gauge;
extern GAUGEHDR fuel_selector_gauge;
extern GAUGEHDR oat_gauge;
extern GAUGEHDR compass_gauge;
extern GAUGEHDR flight_map_gauge;
extern GAUGEHDR altimeter_gauge;
extern GAUGEHDR vsi_gauge;
extern GAUGEHDR turn_gauge;
extern GAUGEHDR vor1_gauge;
extern GAUGEHDR vor2_gauge;
