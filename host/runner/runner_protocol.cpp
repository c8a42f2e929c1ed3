/*
 * Packs and unpacks the messages that pass between gaugehost and a runner. A writer starts a
 * message with room for its length and its kind, takes fields one after another and fills in the
 * length at the end; a reader steps a cursor over the same bytes and throws PROTOCOL_ERROR when
 * they do not fit. The write and read functions are pairs that must name the same fields in the
 * same order, since nothing on the wire labels a field. GPS records and tokens are first turned
 * into forms that do not depend on pointer width, then applied to the receiver's own stores.
 */
#include "host/runner/runner_protocol.h"

#include <algorithm>
#include <cstddef>

// The switch has no default, so a compiler can warn when a new kind is left out. The fallback is
// still needed: a reader casts its kind from a raw byte, which may match no enumerator, and error
// texts print it.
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
  return "unknown";
}

WIRE_WRITER::WIRE_WRITER(RUNNER_MESSAGE kind) {
  bytes_.reserve(256);
  // Four bytes held for the length, which is known only in finish().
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

// The length leaves out its own four bytes. A HELLO for "linux" has 1 byte of kind, 12 of numbers
// and 4 + 5 of text, so it says 22 and is 26 bytes long. The reference is to the writer's own
// buffer, so it lasts only as long as the writer.
const std::vector<uint8_t>& WIRE_WRITER::finish() {
  auto length = static_cast<uint32_t>(bytes_.size() - 4);
  std::memcpy(bytes_.data(), &length, 4);
  return bytes_;
}

// Keeps the pointer without copying, so the payload must outlive the reader.
WIRE_READER::WIRE_READER(const uint8_t* payload, size_t size) : data_(payload), size_(size) {
  kind_ = static_cast<RUNNER_MESSAGE>(u8());
}

// The one place the cursor moves, so each read gets its bounds check here. at_ never passes size_,
// so the subtraction cannot wrap, whereas at_ + size could.
const uint8_t* WIRE_READER::take(size_t size) {
  if (size > size_ - at_)
    throw PROTOCOL_ERROR(std::string("a ") + runner_message_name(kind_) + " message ends too early");
  const uint8_t* p = data_ + at_;
  at_ += size;
  return p;
}

uint8_t WIRE_READER::u8() { return *take(1); }
// Copied out with memcpy because fields are unaligned: the first one follows the single kind byte.
uint32_t WIRE_READER::u32() { uint32_t v; std::memcpy(&v, take(4), 4); return v; }
int32_t WIRE_READER::i32() { int32_t v; std::memcpy(&v, take(4), 4); return v; }
uint64_t WIRE_READER::u64() { uint64_t v; std::memcpy(&v, take(8), 8); return v; }
int64_t WIRE_READER::i64() { int64_t v; std::memcpy(&v, take(8), 8); return v; }
double WIRE_READER::f64() { double v; std::memcpy(&v, take(8), 8); return v; }
float WIRE_READER::f32() { float v; std::memcpy(&v, take(4), 4); return v; }

bool WIRE_READER::boolean() {
  uint8_t v = u8();
  // Only 0 and 1 are ever written, so another value means the two sides disagree on the layout.
  if (v > 1) throw PROTOCOL_ERROR(std::string("a ") + runner_message_name(kind_) + " message has a flag of " + std::to_string(v));
  return v;
}

std::string WIRE_READER::text(uint32_t max) {
  // count() has already compared the length with the bytes left, so a false length throws before a
  // string is allocated for it.
  uint32_t size = count(max);
  const uint8_t* p = take(size);
  return std::string(reinterpret_cast<const char*>(p), size);
}

uint32_t WIRE_READER::count(uint32_t max, size_t each) {
  uint32_t n = u32();
  if (n > max)
    throw PROTOCOL_ERROR(std::string("a ") + runner_message_name(kind_) + " message counts " + std::to_string(n) +
                         " items, more than the " + std::to_string(max) + " allowed");
  // Dividing avoids the overflow that n * each could cause. With 1000 bytes left and 12 per item,
  // 83 fit, so a count of 100 throws before the caller reserves or loops. An each of 0 skips this
  // check.
  if (each && n > (size_ - at_) / each)
    throw PROTOCOL_ERROR(std::string("a ") + runner_message_name(kind_) + " message counts " + std::to_string(n) +
                         " items, more than its bytes hold");
  return n;
}

void WIRE_READER::raw(void* out, size_t size) { std::memcpy(out, take(size), size); }

// Left to the caller to run after the last field; the read functions below do not call it, because
// more fields may follow theirs in one message.
void WIRE_READER::finish() const {
  if (at_ != size_)
    throw PROTOCOL_ERROR(std::string("a ") + runner_message_name(kind_) + " message has " +
                         std::to_string(size_ - at_) + " bytes too many");
}

void hello_write(WIRE_WRITER& w, const RUNNER_HELLO& hello) {
  w.u32(hello.magic);
  w.u32(hello.version);
  w.u32(hello.pointer_bits);
  w.text(hello.platform);
}

RUNNER_HELLO hello_read(WIRE_READER& r) {
  RUNNER_HELLO hello;
  hello.magic = r.u32();
  hello.version = r.u32();
  hello.pointer_bits = r.u32();
  // Held to 64 bytes instead of the general text bound.
  hello.platform = r.text(64);
  return hello;
}

void panel_config_write(WIRE_WRITER& w, const PANEL_CONFIG& config) {
  w.text(config.source);
  w.u32(static_cast<uint32_t>(config.windows.size()));
  for (const PANEL_WINDOW_CONFIG& window : config.windows) {
    w.i32(window.number);
    w.text(window.ident);
    w.i32(window.x), w.i32(window.y), w.i32(window.width), w.i32(window.height);
    w.boolean(window.visible);
    w.boolean(window.background.has_value());
    // Written even without a background, as 0, so the layout does not depend on the flag. The flag
    // is what tells a missing background from a colour of 0.
    w.u32(window.background.value_or(0));
    w.text(window.source);
    w.u32(static_cast<uint32_t>(window.gauges.size()));
    for (const PANEL_GAUGE_CONFIG& gauge : window.gauges) {
      w.text(gauge.module);
      w.text(gauge.gauge);
      w.i32(gauge.x), w.i32(gauge.y), w.i32(gauge.width), w.i32(gauge.height);
      w.text(gauge.source);
    }
  }
}

PANEL_CONFIG panel_config_read(WIRE_READER& r) {
  PANEL_CONFIG config;
  config.source = r.text();
  uint32_t windows = r.count(RUNNER_COUNT_MAX, 30);
  for (uint32_t i = 0; i < windows; ++i) {
    PANEL_WINDOW_CONFIG window;
    window.number = r.i32();
    window.ident = r.text();
    window.x = r.i32(), window.y = r.i32(), window.width = r.i32(), window.height = r.i32();
    window.visible = r.boolean();
    bool has_background = r.boolean();
    // Read before the flag is tested, or the cursor would stand four bytes short for the source
    // text.
    uint32_t background = r.u32();
    if (has_background) window.background = background;
    window.source = r.text();
    // 28 bytes is a gauge with empty texts: three 4-byte lengths and four 4-byte numbers.
    uint32_t gauges = r.count(RUNNER_COUNT_MAX, 28);
    for (uint32_t g = 0; g < gauges; ++g) {
      PANEL_GAUGE_CONFIG gauge;
      gauge.module = r.text();
      gauge.gauge = r.text();
      gauge.x = r.i32(), gauge.y = r.i32(), gauge.width = r.i32(), gauge.height = r.i32();
      gauge.source = r.text();
      window.gauges.push_back(std::move(gauge));
    }
    config.windows.push_back(std::move(window));
  }
  return config;
}

namespace {

// Every field of a GPS record up to its plan count is laid out the same in
// both pointer widths.
constexpr size_t GPS_PORTABLE_BLOCK = offsetof(GPS_DATA_BLOCK, waypoint_count) + sizeof(uint32_t);
constexpr size_t GPS_PLAN_BYTES = sizeof(GPS_WAYPOINT) * GPS_PLAN_CAPACITY;
// Both pointer widths must give these sizes, since the blocks are copied whole; a field added to
// either record stops the build here.
static_assert(GPS_PORTABLE_BLOCK == 172);
static_assert(sizeof(GPS_WAYPOINT) == 64);
constexpr size_t GPS_PORTABLE_SIZE = 2 * (GPS_PORTABLE_BLOCK + GPS_PLAN_BYTES);

}  // namespace

// Each part goes behind its own flag, so an empty list that is sent (no failures now) differs from
// one that is not sent (no change).
void panel_sync_write(WIRE_WRITER& w, const PANEL_SYNC& sync) {
  w.boolean(sync.has_tokens);
  if (sync.has_tokens) {
    w.u32(static_cast<uint32_t>(sync.tokens.size()));
    for (auto [token, value] : sync.tokens) w.u32(token), w.f64(value);
  }
  w.boolean(sync.has_failures);
  if (sync.has_failures) {
    w.u32(static_cast<uint32_t>(sync.failures.size()));
    for (uint32_t key : sync.failures) w.u32(key);
  }
  w.boolean(sync.has_gps);
  if (sync.has_gps) {
    w.u32(static_cast<uint32_t>(sync.gps.size()));
    w.raw(sync.gps.data(), sync.gps.size());
  }
}

PANEL_SYNC panel_sync_read(WIRE_READER& r) {
  PANEL_SYNC sync;
  sync.has_tokens = r.boolean();
  if (sync.has_tokens) {
    // A token is 4 bytes and its value 8.
    uint32_t n = r.count(RUNNER_COUNT_MAX, 12);
    sync.tokens.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
      // Read into a local first: the order in which two arguments are evaluated is unspecified, so
      // reading both inside the call could swap them on the wire.
      uint32_t token = r.u32();
      sync.tokens.emplace_back(token, r.f64());
    }
  }
  sync.has_failures = r.boolean();
  if (sync.has_failures) {
    uint32_t n = r.count(RUNNER_COUNT_MAX, 4);
    for (uint32_t i = 0; i < n; ++i) sync.failures.push_back(r.u32());
  }
  sync.has_gps = r.boolean();
  if (sync.has_gps) {
    uint32_t n = r.count(RUNNER_COUNT_MAX, 1);
    // The size is fixed, so a mismatch is refused here, before gps_portable_apply, which would
    // ignore it silently.
    if (n != GPS_PORTABLE_SIZE)
      throw PROTOCOL_ERROR("the GPS records sent are " + std::to_string(n) + " bytes, not the size both sides use");
    sync.gps.resize(n);
    r.raw(sync.gps.data(), n);
  }
  return sync;
}


// Lays out the data block, the request block, then the two plans in the same order.
// gps_portable_apply must step through them identically.
std::vector<uint8_t> gps_portable_bytes(const GPS_RECORDS& records) {
  std::vector<uint8_t> bytes(GPS_PORTABLE_SIZE);
  uint8_t* p = bytes.data();
  std::memcpy(p, &records.data, GPS_PORTABLE_BLOCK), p += GPS_PORTABLE_BLOCK;
  std::memcpy(p, &records.request, GPS_PORTABLE_BLOCK), p += GPS_PORTABLE_BLOCK;
  std::memcpy(p, records.data_plan, GPS_PLAN_BYTES), p += GPS_PLAN_BYTES;
  std::memcpy(p, records.request_plan, GPS_PLAN_BYTES);
  return bytes;
}

void gps_portable_apply(GPS_RECORDS& records, const std::vector<uint8_t>& bytes) {
  if (bytes.size() != GPS_PORTABLE_SIZE) return;
  // The records' own sizes and pointers stay this side's.
  uint32_t data_size = records.data.size, request_size = records.request.size;
  const uint8_t* p = bytes.data();
  std::memcpy(&records.data, p, GPS_PORTABLE_BLOCK), p += GPS_PORTABLE_BLOCK;
  std::memcpy(&records.request, p, GPS_PORTABLE_BLOCK), p += GPS_PORTABLE_BLOCK;
  std::memcpy(records.data_plan, p, GPS_PLAN_BYTES), p += GPS_PLAN_BYTES;
  std::memcpy(records.request_plan, p, GPS_PLAN_BYTES);
  records.data.size = data_size;
  records.request.size = request_size;
  records.data.waypoints = records.data_plan;
  records.request.waypoints = records.request_plan;
  records.data.waypoint_count = std::min(records.data.waypoint_count, GPS_PLAN_CAPACITY);
}

// Replaces the whole store, so a token absent from the list is gone afterwards; a partial list
// would lose the rest. For a token listed twice the later value stands. The revision rises even
// when the values come out the same.
void tokens_apply(TOKEN_STORE& store, const std::vector<std::pair<uint32_t, double>>& tokens) {
  store.values.clear();
  for (auto [token, value] : tokens) store.values[token] = value;
  ++store.revision;
}

std::vector<std::pair<uint32_t, double>> tokens_list(const TOKEN_STORE& store) {
  return {store.values.begin(), store.values.end()};
}
