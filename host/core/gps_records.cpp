/*
 * Keeps one process-wide pair of GPS records, one for data and one for requests, and moves plans
 * between them and the host. Functions that change the records finish by restoring the array
 * pointers and holding the data count to capacity, since the module can write to both records.
 */
#include "host/core/gps_records.h"

#include <algorithm>
#include <cstring>

GPS_RECORDS& gps_records() {
  static GPS_RECORDS records;
  return records;
}

namespace {

// The module may write any field of the request; the host's own fields are
// put back before the host reads either record.
void gps_records_restore(GPS_RECORDS& records) {
  records.data.size = sizeof(GPS_DATA_BLOCK);
  records.data.waypoints = records.data_plan;
  records.request.waypoints = records.request_plan;
  records.data.waypoint_count = std::min(records.data.waypoint_count, GPS_PLAN_CAPACITY);
}

}  // namespace

void gps_records_reset(GPS_RECORDS& records) {
  // Zeroing also clears the sizes and plan pointers, so they are set again afterwards.
  std::memset(&records, 0, sizeof records);
  records.request.size = sizeof(GPS_DATA_BLOCK);
  gps_records_restore(records);
}

void gps_records_set_plan(GPS_RECORDS& records, const std::vector<GPS_WAYPOINT>& plan) {
  uint32_t count = static_cast<uint32_t>(std::min<size_t>(plan.size(), GPS_PLAN_CAPACITY));
  std::copy_n(plan.begin(), count, records.data_plan);
  records.data.waypoint_count = count;
  gps_records_restore(records);
}

std::vector<GPS_WAYPOINT> gps_records_plan(const GPS_RECORDS& records) {
  uint32_t count = std::min(records.data.waypoint_count, GPS_PLAN_CAPACITY);
  return {records.data_plan, records.data_plan + count};
}

bool gps_records_take_request(GPS_RECORDS& records) {
  if (records.request.request_code != GPS_REQUEST_NEW_PLAN) {
    gps_records_restore(records);
    return false;
  }
  // The count is held to the array, so 70 waypoints become 64. The copy reads the host's own array
  // and not the request's pointer, which the module may have changed.
  uint32_t count = std::min(records.request.waypoint_count, GPS_PLAN_CAPACITY);
  std::copy_n(records.request_plan, count, records.data_plan);
  records.data.waypoint_count = count;
  records.data.active_waypoint = records.request.active_waypoint;
  // Clearing the code keeps the next call from taking the same plan again.
  records.request.request_code = 0;
  gps_records_restore(records);
  return true;
}

void gps_records_publish(GPS_RECORDS& records, NAMED_VARIABLES& variables) {
  variables[GPS_DATA_VARIABLE] = &records.data;
  variables[GPS_REQUEST_VARIABLE] = &records.request;
}
