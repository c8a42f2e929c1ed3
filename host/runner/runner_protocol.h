// What gaugehost and a runner say to each other over the runner's standard
// input and output. A runner is a small program of ours that loads one
// gauge module, holds gaugehost's core and answers for it; there is one per
// build (native 64- and 32-bit Linux, and 32- and 64-bit Windows under
// Wine), so gaugehost can run any module whatever its build, and a module
// that faults takes only its runner down.
//
// Every message is a 4-byte little-endian length, then that many bytes: a
// 1-byte kind and its payload. Numbers are little-endian; a double is its
// IEEE bits; a text is a 4-byte length and its bytes; a count is 4 bytes
// and is checked against a bound before anything is read for it. The
// receiving side trusts nothing: a message that is short, long, over a
// bound or of an unexpected kind is a PROTOCOL_ERROR.
//
// The conversation:
//   runner → HELLO {magic, version, pointer bits, platform}
//   host   → LOAD {module path}                     ← DONE {the module's records} | FAILED
//   host   → SIZES {bitmap sizes, or why none}      ← DONE {}
//   host   → PANEL {panel configuration, scale}     ← DONE {layout}               | FAILED
//         or GAUGE {gauge name, scale}
//   host   → FRAME {sync, record}                   ← DONE {sync, changes[, host calls]} | FAILED
//   host   → PRESS_START {sync, x, y}               ← DONE {sync, press report}
//   host   → PRESS_REPEAT {sync, at ms}             ← DONE {sync, press report}
//   host   → HOVER {sync, x, y}                     ← DONE {sync, press report}
//   host   → SURFACES                               ← DONE {the drawing surfaces' changed spans}
//   host   → WINDOWS {every window's visibility}    ← DONE {changes}
//   host   → QUIT
// and at any moment, instead of DONE, the runner's last words: CRASHED
// {signal or exception code, module activity} when the module faulted, or
// HUNG {module activity} when a request ran past the runner's deadline.
// WINDOWS shows and hides the panel's windows as another module's press
// left them, on a panel whose gauges come from several modules.
// A sync carries the tokens, failures and GPS records one side changed
// since the other last saw them. Drawing surfaces cross only when
// gaugehost draws, as the spans of pixels that changed since it last saw
// them.
#pragma once

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/core/failures.h"
#include "host/core/gps_records.h"
#include "host/core/module_activity.h"
#include "host/core/panel_config.h"
#include "host/core/token_store.h"

constexpr uint32_t RUNNER_MAGIC = 0x4E525447;  // "GTRN"
constexpr uint32_t RUNNER_PROTOCOL_VERSION = 1;

// Bounds the receiving side holds every message and count to.
constexpr uint32_t RUNNER_MESSAGE_MAX = 256u << 20;
constexpr uint32_t RUNNER_TEXT_MAX = 1u << 20;
constexpr uint32_t RUNNER_COUNT_MAX = 1u << 20;

enum class RUNNER_MESSAGE : uint8_t {
  HELLO = 1,
  LOAD = 2,
  PANEL = 3,
  GAUGE = 4,
  FRAME = 5,
  PRESS_START = 6,
  PRESS_REPEAT = 7,
  HOVER = 8,
  QUIT = 9,
  SURFACES = 10,
  SIZES = 11,
  WINDOWS = 12,
  DONE = 20,
  FAILED = 21,
  CRASHED = 22,
  HUNG = 23,
};

const char* runner_message_name(RUNNER_MESSAGE kind);

// What FAILED says went wrong, so gaugehost can throw what the runner's
// core threw.
enum class RUNNER_FAILURE : uint8_t { INPUT = 1, MODULE = 2, INTERNAL = 3 };

class PROTOCOL_ERROR : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline void protocol_check(bool ok, const std::string& what) {
  if (!ok) throw PROTOCOL_ERROR(what);
}

class WIRE_WRITER {
 public:
  explicit WIRE_WRITER(RUNNER_MESSAGE kind);
  void u8(uint8_t v) { bytes_.push_back(v); }
  void u32(uint32_t v) { put(&v, 4); }
  void i32(int32_t v) { put(&v, 4); }
  void u64(uint64_t v) { put(&v, 8); }
  void i64(int64_t v) { put(&v, 8); }
  void f64(double v) { put(&v, 8); }
  void f32(float v) { put(&v, 4); }
  void boolean(bool v) { u8(v ? 1 : 0); }
  void text(const std::string& v);
  void raw(const void* data, size_t size) { put(data, size); }
  // The whole message, its length in front.
  const std::vector<uint8_t>& finish();

 private:
  void put(const void* data, size_t size);
  std::vector<uint8_t> bytes_;
};

class WIRE_READER {
 public:
  // `payload` is the message after its length: its kind, then the rest.
  WIRE_READER(const uint8_t* payload, size_t size);
  RUNNER_MESSAGE kind() const { return kind_; }
  uint8_t u8();
  uint32_t u32();
  int32_t i32();
  uint64_t u64();
  int64_t i64();
  double f64();
  float f32();
  bool boolean();
  std::string text(uint32_t max = RUNNER_TEXT_MAX);
  // A count, at most `max`, with at least `each` bytes left for every item.
  uint32_t count(uint32_t max, size_t each = 1);
  void raw(void* out, size_t size);
  // Every byte read: a message with bytes over is malformed too.
  void finish() const;
  size_t left() const { return size_ - at_; }

 private:
  const uint8_t* take(size_t size);
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
  RUNNER_MESSAGE kind_;
};

struct RUNNER_HELLO {
  uint32_t magic = RUNNER_MAGIC;
  uint32_t version = RUNNER_PROTOCOL_VERSION;
  uint32_t pointer_bits = 0;
  std::string platform;  // "linux", "windows"
};

void hello_write(WIRE_WRITER& w, const RUNNER_HELLO& hello);
RUNNER_HELLO hello_read(WIRE_READER& r);

// The runner's last words.
struct RUNNER_LAST_WORDS {
  bool hung = false;
  uint32_t code = 0;  // signal number, or Windows exception code
  MODULE_ACTIVITY activity = {};
};

void panel_config_write(WIRE_WRITER& w, const PANEL_CONFIG& config);
PANEL_CONFIG panel_config_read(WIRE_READER& r);

// What one side changed that the other must see: tokens and failures from
// gaugehost's aircraft, tokens the host's events moved in the runner, and
// the GPS records either side wrote.
struct PANEL_SYNC {
  bool has_tokens = false;
  std::vector<std::pair<uint32_t, double>> tokens;  // all of them, when any changed
  bool has_failures = false;
  std::vector<uint32_t> failures;
  bool has_gps = false;
  std::vector<uint8_t> gps;  // gps_portable_bytes
};

void panel_sync_write(WIRE_WRITER& w, const PANEL_SYNC& sync);
PANEL_SYNC panel_sync_read(WIRE_READER& r);

// The GPS records without their pointers and the data record's own size,
// which differ with the build's pointer width; the rest is laid out alike.
std::vector<uint8_t> gps_portable_bytes(const GPS_RECORDS& records);
void gps_portable_apply(GPS_RECORDS& records, const std::vector<uint8_t>& bytes);

void tokens_apply(TOKEN_STORE& store, const std::vector<std::pair<uint32_t, double>>& tokens);
std::vector<std::pair<uint32_t, double>> tokens_list(const TOKEN_STORE& store);
