// The host's GPS receiver as modules see it: the data record behind
// "FS2002 GPS DATA" and the request record behind "FS2002 GPS DATA
// REQUEST", each with a plan array of 64 entries.
//
// A module binds these once and keeps the pointers until it is unloaded,
// which may be long after one host is gone, so the records live as long as
// the process and every host reuses them.
#pragma once

#include <cstdint>
#include <vector>

#include "named_variables.h"
#include "platform/gauge_interface.h"

constexpr uint32_t GPS_PLAN_CAPACITY = 64;
constexpr uint32_t GPS_REQUEST_NEW_PLAN = 2;

inline constexpr char GPS_DATA_VARIABLE[] = "FS2002 GPS DATA";
inline constexpr char GPS_REQUEST_VARIABLE[] = "FS2002 GPS DATA REQUEST";

struct GPS_RECORDS {
  GPS_DATA_BLOCK data;
  GPS_DATA_BLOCK request;
  GPS_WAYPOINT data_plan[GPS_PLAN_CAPACITY];
  GPS_WAYPOINT request_plan[GPS_PLAN_CAPACITY];
};

GPS_RECORDS& gps_records();

// A receiver with no position, no speed and an empty plan; the data record
// is filled to this build's size, so a module finds it usable.
void gps_records_reset(GPS_RECORDS& records);

// Replaces the plan; entries beyond the array are dropped.
void gps_records_set_plan(GPS_RECORDS& records, const std::vector<GPS_WAYPOINT>& plan);

std::vector<GPS_WAYPOINT> gps_records_plan(const GPS_RECORDS& records);

// Takes a waiting request for a new plan (request code 2) into the data
// record, as the receiver would, and clears the request code. A module
// cannot make the host read past its arrays: the count is held to their
// size and the array pointers are put back where the host keeps them.
bool gps_records_take_request(GPS_RECORDS& records);

// Offers both records under their names.
void gps_records_publish(GPS_RECORDS& records, NAMED_VARIABLES& variables);
