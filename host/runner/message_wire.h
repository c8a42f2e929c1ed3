// How a message's field list is written, read and measured. Each record of
// runner_messages.h has one list, wire_fields(io, record), that names its
// fields in their order on the wire with their forms and bounds:
//
//   io.u32(m.id), io.text(m.name), io.list(m.items, RUNNER_COUNT_MAX) ...
//
// WIRE_OUT visits a const record and writes it; WIRE_IN visits a record to
// fill, reads each field and makes the list's checks (io.check), so a
// field read can decide what follows it; WIRE_SIZE visits a default record
// and counts the fewest bytes it takes, which is what a count of such
// records is checked against, with its bound, before anything is made for
// it. Adding a field is one line in its list.
#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "host/runner/record_wire.h"
#include "host/runner/runner_protocol.h"

// A record, or the same record const: one list serves both directions.
template <typename T, typename RECORD>
concept wire_record_of = std::same_as<std::remove_const_t<T>, RECORD>;

// A list of numbers whose items are as they lie in memory: read and
// written at once.
template <typename WIRE, typename T>
constexpr bool wire_items_raw = std::is_same_v<WIRE, T> && std::is_arithmetic_v<T> && !std::is_same_v<T, bool>;

// Where a count or a text's length was written, and its bound: the tests
// break messages there.
struct WIRE_COUNT_AT {
  size_t at = 0;  // from the start of the message, its length included
  uint32_t max = 0;
};

template <typename T>
size_t wire_min_size();

// The fewest bytes an item of a list takes: a record's, measured by its
// list; a number's, as the list's WIRE form.
template <typename WIRE, typename T>
size_t wire_item_min_size() {
  if constexpr (!std::is_void_v<WIRE>) return sizeof(WIRE);
  else if constexpr (std::is_same_v<T, std::string>) return 4;
  else return wire_min_size<T>();
}

// Writes into a WIRE_WRITER, or into the fixed bytes of the last words.
template <typename WRITER>
class WIRE_OUT_OF {
 public:
  explicit WIRE_OUT_OF(WRITER& w, std::vector<WIRE_COUNT_AT>* counts = nullptr) : w_(w), counts_(counts) {}

  void flag(bool v) { put<uint8_t>(v ? 1 : 0); }
  void u8(auto v) { put<uint8_t>(v); }
  void i32(auto v) { put<int32_t>(v); }
  void u32(auto v) { put<uint32_t>(v); }
  void i64(auto v) { put<int64_t>(v); }
  void u64(auto v) { put<uint64_t>(v); }
  void f64(double v) { put<double>(v); }
  void text(const std::string& v, uint32_t max = RUNNER_TEXT_MAX) {
    count(v.size(), max);
    w_.raw(v.data(), v.size());
  }
  // Its flag, then its value or 0: the value's place is kept either way.
  void optional_u32(const std::optional<uint32_t>& v) { flag(v.has_value()), u32(v.value_or(0)); }
  void record(const auto& r) { wire_fields(*this, r); }
  // Records, or texts.
  template <typename T>
  void list(const std::vector<T>& items, uint32_t max) { each<void>(items, max); }
  // Numbers, each in the form named.
  void u8_list(const auto& items, uint32_t max) { each<uint8_t>(items, max); }
  void u32_list(const auto& items, uint32_t max) { each<uint32_t>(items, max); }
  void flag_list(const std::vector<bool>& items, uint32_t max) { each<uint8_t>(items, max); }
  // The module's gauges, each as record_wire.h lays it out.
  void gauges(const MODULE_RECORDS& records, const RECORD_STORE&, uint32_t max) {
    count(records.gauges.size(), max);
    for (size_t g = 0; g < records.gauges.size(); ++g) gauge_records_write(w_, *records.gauges[g], g);
  }
  void check(bool, const auto&) {}

 private:
  template <typename WIRE, typename T>
  void each(const std::vector<T>& items, uint32_t max) {
    count(items.size(), max);
    if constexpr (wire_items_raw<WIRE, T>) {
      w_.raw(items.data(), items.size() * sizeof(T));
    } else {
      for (const auto& item : items) {
        if constexpr (!std::is_void_v<WIRE>) put<WIRE>(item);
        else if constexpr (std::is_same_v<T, std::string>) text(item);
        else record(item);
      }
    }
  }
  template <typename WIRE>
  void put(auto v) {
    auto wire = static_cast<WIRE>(v);
    w_.raw(&wire, sizeof wire);
  }
  void count(size_t n, uint32_t max) {
    if (counts_) counts_->push_back({w_.size(), max});
    put<uint32_t>(n);
  }
  WRITER& w_;
  std::vector<WIRE_COUNT_AT>* counts_;
};

using WIRE_OUT = WIRE_OUT_OF<WIRE_WRITER>;

class WIRE_IN {
 public:
  explicit WIRE_IN(WIRE_READER& r) : r_(r) {}

  void flag(bool& v) { v = r_.boolean(); }
  template <typename F> void u8(F& v) { v = static_cast<F>(r_.u8()); }
  template <typename F> void i32(F& v) { v = static_cast<F>(r_.i32()); }
  template <typename F> void u32(F& v) { v = static_cast<F>(r_.u32()); }
  template <typename F> void i64(F& v) { v = static_cast<F>(r_.i64()); }
  template <typename F> void u64(F& v) { v = static_cast<F>(r_.u64()); }
  void f64(double& v) { v = r_.f64(); }
  void text(std::string& v, uint32_t max = RUNNER_TEXT_MAX) { v = r_.text(max); }
  void optional_u32(std::optional<uint32_t>& v) {
    bool has = r_.boolean();
    uint32_t value = r_.u32();
    v = has ? std::optional<uint32_t>(value) : std::nullopt;
  }
  void record(auto& r) { wire_fields(*this, r); }
  template <typename T>
  void list(std::vector<T>& items, uint32_t max) { each<void>(items, max); }
  void u8_list(auto& items, uint32_t max) { each<uint8_t>(items, max); }
  void u32_list(auto& items, uint32_t max) { each<uint32_t>(items, max); }
  void flag_list(std::vector<bool>& items, uint32_t max) { each<bool>(items, max); }
  void gauges(MODULE_RECORDS& records, RECORD_STORE& store, uint32_t max) {
    uint32_t n = r_.count(max, gauge_records_min_size());
    records.gauges.assign(n, nullptr);
    records.element_faults.assign(n, {});
    records.mouse_faults.assign(n, {});
    for (uint32_t g = 0; g < n; ++g)
      records.gauges[g] = gauge_records_read(r_, store, records.element_faults[g], records.mouse_faults[g]);
  }
  // `what` is a text, or makes one: only a failed check pays for it.
  void check(bool ok, const auto& what) {
    if (ok) return;
    if constexpr (std::is_invocable_v<decltype(what)>) throw PROTOCOL_ERROR(what());
    else throw PROTOCOL_ERROR(what);
  }

 private:
  template <typename WIRE, typename T>
  void each(std::vector<T>& items, uint32_t max) {
    uint32_t n = r_.count(max, wire_item_min_size<WIRE, T>());
    items.clear();
    if constexpr (wire_items_raw<WIRE, T>) {
      items.resize(n);
      r_.raw(items.data(), n * sizeof(T));
    } else {
      items.reserve(n);
      for (uint32_t i = 0; i < n; ++i) {
        if constexpr (std::is_same_v<WIRE, bool>) {
          items.push_back(r_.boolean());
        } else if constexpr (!std::is_void_v<WIRE>) {
          WIRE wire{};
          r_.raw(&wire, sizeof wire);
          items.push_back(static_cast<T>(wire));
        } else {
          T item{};
          if constexpr (std::is_same_v<T, std::string>) text(item);
          else record(item);
          items.push_back(std::move(item));
        }
      }
    }
  }
  WIRE_READER& r_;
};

class WIRE_SIZE {
 public:
  size_t bytes = 0;

  constexpr void flag(bool) { bytes += 1; }
  constexpr void u8(const auto&) { bytes += 1; }
  constexpr void i32(const auto&) { bytes += 4; }
  constexpr void u32(const auto&) { bytes += 4; }
  constexpr void i64(const auto&) { bytes += 8; }
  constexpr void u64(const auto&) { bytes += 8; }
  constexpr void f64(double) { bytes += 8; }
  constexpr void text(const std::string&, uint32_t = 0) { bytes += 4; }
  constexpr void optional_u32(const std::optional<uint32_t>&) { bytes += 5; }
  constexpr void record(const auto& r) { wire_fields(*this, r); }
  constexpr void list(const auto&, uint32_t) { bytes += 4; }
  constexpr void u8_list(const auto&, uint32_t) { bytes += 4; }
  constexpr void u32_list(const auto&, uint32_t) { bytes += 4; }
  constexpr void flag_list(const auto&, uint32_t) { bytes += 4; }
  constexpr void gauges(const MODULE_RECORDS&, const RECORD_STORE&, uint32_t) { bytes += 4; }
  constexpr void check(bool, const auto&) {}
};

// Measured on a default record: its shortest form, as its conditional
// fields default to absent.
template <typename T>
constexpr size_t wire_size_of_default() {
  const T probe{};
  WIRE_SIZE size;
  wire_fields(size, probe);
  return size.bytes;
}

template <typename T>
size_t wire_min_size() {
  static const size_t size = wire_size_of_default<T>();
  return size;
}

// A message's bytes, its length in front: of M's own kind, or of `kind`
// for a record two kinds share.
template <typename M>
std::vector<uint8_t> wire_message(const M& message, RUNNER_MESSAGE kind = M::KIND,
                                  std::vector<WIRE_COUNT_AT>* counts = nullptr) {
  WIRE_WRITER w(kind);
  WIRE_OUT out(w, counts);
  wire_fields(out, message);
  return w.finish();
}

// Reads a whole message into `message` (which may hold what the request
// said, for a reply whose fields depend on it): of M's kind, every byte
// read, every check made. Throws PROTOCOL_ERROR.
template <typename M>
void wire_read(WIRE_READER& r, M& message) {
  if constexpr (requires { M::KIND; })
    if (r.kind() != M::KIND)
      throw PROTOCOL_ERROR(std::string("a ") + runner_message_name(r.kind()) + " message came where a " +
                           runner_message_name(M::KIND) + " was due");
  WIRE_IN in(r);
  wire_fields(in, message);
  r.finish();
}

template <typename M>
M wire_read(WIRE_READER& r) {
  M message{};
  wire_read(r, message);
  return message;
}
