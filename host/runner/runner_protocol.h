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
// bound or of an unexpected kind is a PROTOCOL_ERROR. Each message's
// fields are listed once, in runner_messages.h.
//
// The conversation:
//   runner → HELLO {magic, version, pointer bits, platform}
//   host   → LOAD {module path}                     ← DONE {the module's records} | FAILED
//   host   → SIZES {bitmap sizes, or why none}      ← DONE {}
//   host   → PANEL {panel configuration, scale}     ← DONE {layout, changes}       | FAILED
//         or GAUGE {gauge name, scale}
//   host   → FRAME {sync, recorded, answers seen}   ← DONE {ran[, changes[, host calls]]} | FAILED
//   host   → PRESS_START {sync, x, y}               ← DONE {changes, press report}
//   host   → PRESS_REPEAT {sync, at ms}             ← DONE {changes, press report}
//   host   → HOVER {sync, x, y}                     ← DONE {changes, press report}
//   host   → SURFACES                               ← DONE {the drawing surfaces' changed spans}
//   host   → WINDOWS {every window's visibility}    ← DONE {changes}
//   host   → QUIT
// and at any moment, instead of DONE, the runner's last words: CRASHED
// {signal or exception code, module activity} when the module faulted, or
// HUNG {module activity} when a request ran past the runner's deadline.
// WINDOWS shows and hides the panel's windows as another module's press
// left them, on a panel whose gauges come from several modules.
// A sync carries the tokens, failures and GPS records one side changed
// since the other last saw them; changes are a sync back, the frame count,
// the windows shown or hidden and the element states that moved. Drawing
// surfaces cross only when gaugehost draws, as the spans of pixels that
// changed since it last saw them.
//
// gaugehost may send FRAMEs ahead, without waiting for the answers to
// those before: it reads them all at the next point that looks at the
// panel (a draw, a press, a report). A FRAME says how many answers
// gaugehost had read when it made its sync. When an answer gaugehost had
// not read yet carried a sync back, or was FAILED, the frame was made from
// what gaugehost no longer holds: the runner does not run it and answers
// that it did not, so the module sees the frames, and what each was sent,
// just as when every frame waits for the one before; gaugehost flies that
// tick again from where the answer leaves it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/core/gps_records.h"

constexpr uint32_t RUNNER_MAGIC = 0x4E525447;  // "GTRN"
// 2: a window's design units cross with its configuration.
// 3: frames sent ahead, each with the answers seen; a frame not run.
constexpr uint32_t RUNNER_PROTOCOL_VERSION = 3;

// Bounds the receiving side holds every message, count and text to. A
// field the core bounds itself (a picture's side, a string element's
// characters, a gauge table's length) is held to the core's constant
// instead, so the wire refuses nothing the core accepts.
constexpr uint32_t RUNNER_MESSAGE_MAX = 256u << 20;
constexpr uint32_t RUNNER_COUNT_MAX = 1u << 20;  // items of a list the core leaves open
constexpr uint32_t RUNNER_TEXT_MAX = 1u << 20;   // a path, a name, a tooltip, what went wrong
constexpr uint32_t RUNNER_PLATFORM_MAX = 64;     // HELLO's "linux" or "windows"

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
  // Bytes so far, the length in front among them.
  size_t size() const { return bytes_.size(); }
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
  RUNNER_MESSAGE kind_ = {};
};

// A message of a few fixed-size fields, made in bytes of its own without
// allocating: the runner's last words, which a fault handler writes.
template <size_t CAPACITY>
class WIRE_FIXED_WRITER {
 public:
  explicit WIRE_FIXED_WRITER(RUNNER_MESSAGE kind) { bytes_[4] = static_cast<uint8_t>(kind); }
  void raw(const void* data, size_t size) {
    if (size > CAPACITY - size_) size = CAPACITY - size_;  // kept within; measured to fit
    std::memcpy(bytes_ + size_, data, size);
    size_ += size;
  }
  size_t size() const { return size_; }
  // The whole message, its length in front.
  const uint8_t* finish() {
    auto length = static_cast<uint32_t>(size_ - 4);
    std::memcpy(bytes_, &length, 4);
    return bytes_;
  }

 private:
  uint8_t bytes_[CAPACITY] = {};
  size_t size_ = 5;
};

// The GPS records without their pointers and the data record's own size,
// which differ with the build's pointer width; the rest is laid out alike.
// GPS_PORTABLE_SIZE bytes.
std::vector<uint8_t> gps_portable_bytes(const GPS_RECORDS& records);
void gps_portable_apply(GPS_RECORDS& records, const std::vector<uint8_t>& bytes);

// Every field of a GPS record up to its plan count is laid out the same in
// both pointer widths.
constexpr size_t GPS_PORTABLE_BLOCK = offsetof(GPS_DATA_BLOCK, waypoint_count) + sizeof(uint32_t);
constexpr size_t GPS_PLAN_BYTES = sizeof(GPS_WAYPOINT) * GPS_PLAN_CAPACITY;
constexpr size_t GPS_PORTABLE_SIZE = 2 * (GPS_PORTABLE_BLOCK + GPS_PLAN_BYTES);
