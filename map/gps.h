// The host's GPS receiver, reached through two named variables: the data
// record it fills ("FS2002 GPS DATA") and the request record a gauge writes
// a flight plan into ("FS2002 GPS DATA REQUEST").
#pragma once

#include "platform/gauge_interface.h"

inline constexpr char GPS_DATA_NAME[] = "FS2002 GPS DATA";
inline constexpr char GPS_REQUEST_NAME[] = "FS2002 GPS DATA REQUEST";

// Process-wide, shared by every instance of the map: bound once, never
// cleared. The records themselves are the host's.
extern GPS_DATA_BLOCK* gps_data;
extern GPS_DATA_BLOCK* gps_request;

// Asks the host for the named variable's record while *record is still
// unbound; a host without it leaves it unbound, to be tried again later.
void gps_bind(GPS_DATA_BLOCK** record, const char* name);

// A data record is usable only when the host filled at least as much of it
// as this build reads; anything less counts as absent.
inline bool gps_data_usable() { return gps_data && gps_data->size >= sizeof(GPS_DATA_BLOCK); }
