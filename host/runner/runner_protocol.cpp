/*
 * Builds and parses the length-prefixed messages, and flattens GPS records into bytes that do not
 * depend on pointer width. A writer keeps room for the length, appends fields in order and fills
 * the length in at finish. A reader starts after the length, takes the kind first, and draws every
 * later byte through take, which throws when too few are left. Its finish belongs after the last
 * field, to refuse leftover bytes.
 */
#include "host/runner/runner_protocol.h"

#include <algorithm>
#include <cstddef>

const char* runner_message_name(RUNNER_MESSAGE kind) {
  switch (kind) {
    case RUNNER_MESSAGE::HELLO: return "HELLO";
    case RUNNER_MESSAGE::LOAD: return "LOAD";
    case RUNNER_MESSAGE::PANEL: return "PANEL";
    case RUNNER_MESSAGE::GAUGE: return "GAUGE";
    case RUNNER_MESSAGE::FRAME: return "FRAME";
    case RUNNER_MESSAGE::PRESS_START: return "PRESS_START";
    case RUNNER_MESSAGE::PRESS_REPEAT: return "PRESS_REPEAT";
    case RUNNER_MESSAGE::HOVER: return "HOVER";
    case RUNNER_MESSAGE::QUIT: return "QUIT";
    case RUNNER_MESSAGE::SURFACES: return "SURFACES";
    case RUNNER_MESSAGE::SIZES: return "SIZES";
    case RUNNER_MESSAGE::WINDOWS: return "WINDOWS";
    case RUNNER_MESSAGE::DONE: return "DONE";
    case RUNNER_MESSAGE::FAILED: return "FAILED";
    case RUNNER_MESSAGE::CRASHED: return "CRASHED";
    case RUNNER_MESSAGE::HUNG: return "HUNG";
  }
  // Reached for a byte outside the enum, such as 13, since the reader casts whatever kind arrives
  // and its errors name it.
  return "unknown";
}

WIRE_WRITER::WIRE_WRITER(RUNNER_MESSAGE kind) {
  bytes_.reserve(256);
  // Holds the length's place, so the kind lands at offset 4.
  bytes_.resize(4);
  bytes_.push_back(static_cast<uint8_t>(kind));
}

void WIRE_WRITER::put(const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  bytes_.insert(bytes_.end(), p, p + size);
}

void WIRE_WRITER::text(const std::string& v) {
  u32(static_cast<uint32_t>(v.size()));
  put(v.data(), v.size());
}

const std::vector<uint8_t>& WIRE_WRITER::finish() {
  // The length does not count itself: a message of a kind alone is 5 bytes and says 1. The
  // reference returned is to the writer's own buffer, so it must not outlive the writer.
  auto length = static_cast<uint32_t>(bytes_.size() - 4);
  std::memcpy(bytes_.data(), &length, 4);
  return bytes_;
}

WIRE_READER::WIRE_READER(const uint8_t* payload, size_t size) : data_(payload), size_(size) {
  // kind_ is still zero here, so an empty payload throws with the name "unknown".
  kind_ = static_cast<RUNNER_MESSAGE>(u8());
}

const uint8_t* WIRE_READER::take(size_t size) {
  // at_ never passes size_, so this subtraction cannot wrap, where at_ + size could.
  if (size > size_ - at_)
    throw PROTOCOL_ERROR(std::string("a ") + runner_message_name(kind_) + " message ends too early");
  const uint8_t* p = data_ + at_;
  at_ += size;
  return p;
}

uint8_t WIRE_READER::u8() { return *take(1); }
// Copied rather than cast because fields are unaligned: the first one after the kind sits at
// offset 1.
uint32_t WIRE_READER::u32() { uint32_t v; std::memcpy(&v, take(4), 4); return v; }
int32_t WIRE_READER::i32() { int32_t v; std::memcpy(&v, take(4), 4); return v; }
uint64_t WIRE_READER::u64() { uint64_t v; std::memcpy(&v, take(8), 8); return v; }
int64_t WIRE_READER::i64() { int64_t v; std::memcpy(&v, take(8), 8); return v; }
double WIRE_READER::f64() { double v; std::memcpy(&v, take(8), 8); return v; }
float WIRE_READER::f32() { float v; std::memcpy(&v, take(4), 4); return v; }

bool WIRE_READER::boolean() {
  uint8_t v = u8();
  if (v > 1) throw PROTOCOL_ERROR(std::string("a ") + runner_message_name(kind_) + " message has a flag of " + std::to_string(v));
  return v;
}

std::string WIRE_READER::text(uint32_t max) {
  // With count's default of one byte an item, a length beyond the bytes left is refused before the
  // string is made.
  uint32_t size = count(max);
  const uint8_t* p = take(size);
  return std::string(reinterpret_cast<const char*>(p), size);
}

uint32_t WIRE_READER::count(uint32_t max, size_t each) {
  uint32_t n = u32();
  if (n > max)
    throw PROTOCOL_ERROR(std::string("a ") + runner_message_name(kind_) + " message counts " + std::to_string(n) +
                         " items, more than the " + std::to_string(max) + " allowed");
  // Dividing avoids the overflow n * each could have. With 20 bytes left and 8 an item, 2 pass and
  // 3 throw, before the caller makes room for them. An each of 0 skips the test.
  if (each && n > (size_ - at_) / each)
    throw PROTOCOL_ERROR(std::string("a ") + runner_message_name(kind_) + " message counts " + std::to_string(n) +
                         " items, more than its bytes hold");
  return n;
}

void WIRE_READER::raw(void* out, size_t size) {
  const uint8_t* p = take(size);
  if (size) std::memcpy(out, p, size);  // an empty list's storage may be no storage at all
}

void WIRE_READER::finish() const {
  if (at_ != size_)
    throw PROTOCOL_ERROR(std::string("a ") + runner_message_name(kind_) + " message has " +
                         std::to_string(size_ - at_) + " bytes too many");
}

// What both builds must agree on for the bytes to mean the same.
static_assert(GPS_PORTABLE_BLOCK == 172);
static_assert(sizeof(GPS_WAYPOINT) == 64);

std::vector<uint8_t> gps_portable_bytes(const GPS_RECORDS& records) {
  std::vector<uint8_t> bytes(GPS_PORTABLE_SIZE);
  uint8_t* p = bytes.data();
  // Both blocks go first, then both plans; gps_portable_apply reads in this same order, so the two
  // must change together.
  std::memcpy(p, &records.data, GPS_PORTABLE_BLOCK), p += GPS_PORTABLE_BLOCK;
  std::memcpy(p, &records.request, GPS_PORTABLE_BLOCK), p += GPS_PORTABLE_BLOCK;
  std::memcpy(p, records.data_plan, GPS_PLAN_BYTES), p += GPS_PLAN_BYTES;
  std::memcpy(p, records.request_plan, GPS_PLAN_BYTES);
  return bytes;
}

void gps_portable_apply(GPS_RECORDS& records, const std::vector<uint8_t>& bytes) {
  // Bytes of another size leave the records untouched.
  if (bytes.size() != GPS_PORTABLE_SIZE) return;
  // The records' own sizes and pointers stay this side's.
  uint32_t data_size = records.data.size, request_size = records.request.size;
  const uint8_t* p = bytes.data();
  std::memcpy(&records.data, p, GPS_PORTABLE_BLOCK), p += GPS_PORTABLE_BLOCK;
  std::memcpy(&records.request, p, GPS_PORTABLE_BLOCK), p += GPS_PORTABLE_BLOCK;
  std::memcpy(records.data_plan, p, GPS_PLAN_BYTES), p += GPS_PLAN_BYTES;
  std::memcpy(records.request_plan, p, GPS_PLAN_BYTES);
  // The block copy above overwrote size with the sender's, so the saved one goes back.
  records.data.size = data_size;
  records.request.size = request_size;
  // Aims each record at this side's own plan array, which the copies above have just filled.
  records.data.waypoints = records.data_plan;
  records.request.waypoints = records.request_plan;
  // The count came from the other side, so it is cut to what data_plan can hold.
  records.data.waypoint_count = std::min(records.data.waypoint_count, GPS_PLAN_CAPACITY);
}
