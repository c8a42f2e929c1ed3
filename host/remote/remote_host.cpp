/*
 * Drives a module that is loaded in a separate runner process while keeping a local copy of its
 * panel. Loading fetches the module's records, then sends the bitmap sizes; panel_load or
 * gauge_load builds windows and gauges from the runner's layout. Frames, presses and hovers send
 * what changed here through sync_write and apply the reply through changes_read. Requests go
 * through exchange, which turns a runner's failure into an error naming the module, and replies
 * through reply_read. Drawing surfaces are fetched only when asked for, after a request has made
 * them stale.
 */
#include "host/remote/remote_host.h"

#include <cstdio>
#include <set>

#include "host/core/element_tree.h"
#include "host/core/host_error.h"
#include "host/runner/panel_wire.h"

namespace {

// %g drops trailing zeros: 1500 gives "1.5 s" and 2000 gives "2 s".
std::string deadline_text(uint32_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", ms / 1000.0);
  return text;
}

}  // namespace

// The file's build is read first, since it decides which runner to start; a file that is no
// library fails before any process exists. The runner's start-up errors are thrown again with the
// module's path in front.
REMOTE_HOST::REMOTE_HOST(const std::string& module_path, const std::vector<int32_t>& bitmap_ids,
                         BITMAP_SIZE_LOOKUP sizes, const RUNNER_OPTIONS& options)
    : PANEL_HOST(gps_own_), path_(module_path), sizes_(std::move(sizes)) {
  MODULE_BUILD build = module_build_of(module_path);
  try {
    runner_ = std::make_unique<RUNNER_PROCESS>(build, options);
  } catch (const RUNNER_LOST& e) {
    throw MODULE_ERROR(path_ + ": " + e.what());
  } catch (const HOST_INPUT_ERROR& e) {
    throw HOST_INPUT_ERROR(path_ + ": " + e.what());
  }
  load(bitmap_ids);
}

// Takes over a runner that already exists, so the file's build is not looked at here.
REMOTE_HOST::REMOTE_HOST(std::unique_ptr<RUNNER_PROCESS> runner, const std::string& module_path,
                         const std::vector<int32_t>& bitmap_ids, BITMAP_SIZE_LOOKUP sizes)
    : PANEL_HOST(gps_own_), path_(module_path), runner_(std::move(runner)), sizes_(std::move(sizes)) {
  load(bitmap_ids);
}

REMOTE_HOST::~REMOTE_HOST() {
  // The gauges were created from records_, and the base would destroy them only after this class's
  // members are gone.
  gauges_.clear();
  runner_.reset();
}

// Two exchanges in a fixed order: the records must arrive first, because the bitmap ids to size
// may come from them.
void REMOTE_HOST::load(const std::vector<int32_t>& bitmap_ids) {
  gps_records_reset(gps_own_);
  WIRE_WRITER w(RUNNER_MESSAGE::LOAD);
  w.text(runner_->module_path_for_runner(path_));
  reply_read(exchange(w, "loading"), "copy of the module's records", [&](WIRE_READER& r) {
    uint32_t notes = r.count(RUNNER_COUNT_MAX, 4);
    for (uint32_t i = 0; i < notes; ++i) notes_.push_back(r.text(4096));
    records_ = module_records_read(r, store_, path_);
  });
  // The freshly reset records count as already sent, so sync_write sends GPS data only once it
  // differs from them.
  sent_gps_ = gps_portable_bytes(gps_own_);
  if (!sizes_) return;
  // Each bitmap's size, or why it has none, for the runner to say when a
  // gauge needs it.
  std::vector<int32_t> ids = bitmap_ids.empty() ? module_bitmap_ids_shown(records_) : bitmap_ids;
  WIRE_WRITER sizes(RUNNER_MESSAGE::SIZES);
  sizes.u32(static_cast<uint32_t>(ids.size()));
  for (int32_t id : ids) {
    sizes.i32(id);
    try {
      // Each id is written with the same fields, whatever came of it: a flag, width, height and a
      // text. A missing size gives false, 0, 0 and an empty text; a failed lookup gives false, 0,
      // 0 and the error's message, and the other ids still go out.
      std::optional<BITMAP_SIZE> size = sizes_(id);
      sizes.boolean(size.has_value());
      sizes.i32(size ? size->width : 0), sizes.i32(size ? size->height : 0);
      sizes.text("");
    } catch (const MODULE_ERROR& e) {
      sizes.boolean(false);
      sizes.i32(0), sizes.i32(0);
      sizes.text(e.what());
    }
  }
  reply_read(exchange(sizes, "sizing the bitmaps"), "answer", [](WIRE_READER&) {});
}

std::vector<int32_t> module_bitmap_ids_shown(const MODULE_RECORDS& records) {
  // The set drops repeats and sorts: ids 7, 3, 7 come back as 3, 7.
  std::set<int32_t> ids;
  // The try is inside the loop, so a gauge whose elements cannot be walked does not hide the
  // bitmaps of the gauges after it.
  for (GAUGEHDR* gauge : records.gauges) try {
      for (const ELEMENT_NODE& node : element_tree_walk(*gauge).nodes)
        for (int32_t id : element_bitmap_ids(*node.element)) ids.insert(id);
    } catch (const MODULE_ERROR&) {
      // The panel's own load names what is wrong with this gauge.
    }
  return {ids.begin(), ids.end()};
}

// Starts with a space so that it can be put straight after a message, and is empty while no flight
// time is set.
std::string REMOTE_HOST::flight_time_text() const {
  if (!flight_time_) return "";
  char text[48];
  std::snprintf(text, sizeof text, " at flight time %.2f s", *flight_time_);
  return text;
}

// Words for where the module was when its runner was lost. The indices come from the runner and
// may refer to a panel not built here yet, so they are checked before a name is looked up; a gauge
// 3 not in the list reads "gauge instance 3".
std::string REMOTE_HOST::activity_text(const MODULE_ACTIVITY& a, const std::string& what) const {
  auto gauge_name = [&]() -> std::string {
    if (a.gauge >= 0 && static_cast<size_t>(a.gauge) < gauges_.size()) return "gauge \"" + gauges_[a.gauge]->name + "\"";
    return "gauge instance " + std::to_string(a.gauge);
  };
  std::string routine = module_routine_name(a.routine);
  switch (a.step) {
    case MODULE_STEP::LOADING: return "while the library was loaded (its own start-up code)";
    case MODULE_STEP::MODULE_INIT: return "in its module_init routine";
    case MODULE_STEP::MODULE_DEINIT: return "in its module_deinit routine";
    case MODULE_STEP::WALKING: return "while its runner walked gauge " + std::to_string(a.gauge) + "'s records";
    case MODULE_STEP::GAUGE_ROUTINE: return "in the " + routine + " of " + gauge_name();
    case MODULE_STEP::ELEMENT_CALLBACK: {
      std::string kind;
      // The checks run left to right: the element index is compared with the gauge's tree only
      // once the gauge is known to exist.
      if (a.gauge >= 0 && static_cast<size_t>(a.gauge) < gauges_.size() && a.element >= 0 &&
          static_cast<size_t>(a.element) < gauges_[a.gauge]->tree.nodes.size())
        kind = std::string(" (") + element_kind_name(gauges_[a.gauge]->tree.nodes[a.element].element->kind) + ")";
      return "in the " + routine + " of element " + std::to_string(a.element) + kind + " of " + gauge_name();
    }
    case MODULE_STEP::MOUSE_FUNCTION:
      return "in the mouse function of mouse-area entry " + std::to_string(a.element) + " of " + gauge_name();
    case MODULE_STEP::TOOLTIP_CALLBACK:
      return "in the " + routine + " of mouse-area entry " + std::to_string(a.element) + " of " + gauge_name();
    // With no step under way, the request's own description is used instead.
    case MODULE_STEP::IDLE: break;
  }
  return "during " + what;
}

// Sends one request and returns the raw reply. A failure the runner reports and the loss of the
// runner itself both leave here as host errors that start from the user's path.
std::vector<uint8_t> REMOTE_HOST::exchange(WIRE_WRITER& request, const std::string& what) {
  // Set before the request, since even one that fails may have drawn something in the runner.
  surfaces_stale_ = true;
  try {
    return runner_->request(request.finish(), what);
  } catch (const RUNNER_FAILED& e) {
    std::string text = e.what();
    // The runner names the module as it opened it; the user named it so.
    std::string runner_path = runner_->module_path_for_runner(path_);
    // Only the leading path is swapped. A text that starts with neither path gets the user's in
    // front below.
    if (text.starts_with(runner_path)) text = path_ + text.substr(runner_path.size());
    // Bad input keeps its own error type and carries no flight time, as it does not depend on when
    // it happened.
    if (e.kind == RUNNER_FAILURE::INPUT) throw HOST_INPUT_ERROR(text);
    if (!text.starts_with(path_)) text = path_ + ": " + text;
    // Built again from the runner's own words, replacing the text adjusted above.
    if (e.kind == RUNNER_FAILURE::INTERNAL) text = path_ + ": its runner could not " + what + ": " + e.what();
    throw MODULE_ERROR(text + flight_time_text());
  } catch (const RUNNER_LOST& e) {
    // Without last words nothing is known of what the module was doing, so the error's own text
    // has to do.
    if (!e.last_words) throw MODULE_ERROR(path_ + ": " + e.what() + flight_time_text());
    const RUNNER_LAST_WORDS& words = *e.last_words;
    // The same exit code means different things on the two systems, so the runner's platform
    // chooses how it is put into words.
    bool windows = runner_->hello().platform == "windows";
    std::string where = activity_text(words.activity, what);
    if (words.hung)
      throw MODULE_ERROR(path_ + ": the module stopped answering " + where + flight_time_text() +
                         ": it ran past its runner's deadline of " + deadline_text(runner_->options().deadline_ms) +
                         ", and gaugehost stopped the runner");
    throw MODULE_ERROR(path_ + ": the module crashed (" + runner_code_text(windows, words.code) + ") " + where +
                       flight_time_text() + "; gaugehost stopped its runner");
  }
}

// Decodes a reply with `read`, then finish() closes the reading. A protocol error from either
// becomes a MODULE_ERROR, so callers handle bad replies like other module failures.
template <typename READ>
void REMOTE_HOST::reply_read(const std::vector<uint8_t>& reply, const std::string& what, READ read) {
  try {
    WIRE_READER r(reply.data(), reply.size());
    read(r);
    r.finish();
  } catch (const PROTOCOL_ERROR& e) {
    throw MODULE_ERROR(path_ + ": its runner sent a malformed " + what + " (" + e.what() + ")" + flight_time_text());
  }
}

// Writes only what differs from the last values sent or received, and notes it as sent. The runner
// reads this part ahead of the request's own fields, so callers write it first.
void REMOTE_HOST::sync_write(WIRE_WRITER& w) {
  PANEL_SYNC sync;
  if (tokens_.revision != sent_revision_) {
    sync.has_tokens = true;
    sync.tokens = tokens_list(tokens_);
    sent_revision_ = tokens_.revision;
  }
  // The flag is needed for the first time: an empty set of failures equals the empty
  // sent_failures_ and would otherwise not be sent.
  if (!failures_sent_ || failures_ != sent_failures_) {
    sync.has_failures = true;
    sync.failures.assign(failures_.begin(), failures_.end());
    sent_failures_ = failures_;
    failures_sent_ = true;
  }
  std::vector<uint8_t> gps = gps_portable_bytes(*gps_);
  if (gps != sent_gps_) {
    sync.has_gps = true;
    sync.gps = gps;
    sent_gps_ = std::move(gps);
  }
  panel_sync_write(w, sync);
}

// Applies the part of a reply that tells what the module changed. The reads must keep this order,
// and the gauges and windows must already be in place, since the counts and indices are checked
// against them.
void REMOTE_HOST::changes_read(WIRE_READER& r) {
  PANEL_SYNC sync = panel_sync_read(r);
  protocol_check(!sync.has_failures, "the runner sent failures");
  if (sync.has_tokens) {
    tokens_apply(tokens_, sync.tokens);
    // Applying the tokens can move our revision; noting it keeps the next sync_write from sending
    // the runner its own values back.
    sent_revision_ = tokens_.revision;
  }
  if (sync.has_gps) {
    gps_portable_apply(*gps_, sync.gps);
    sent_gps_ = sync.gps;
  }
  frames_ = r.u64();
  if (r.boolean()) {
    uint64_t revision = r.u64();
    uint32_t windows = r.count(RUNNER_COUNT_MAX, 1);
    // The flags carry no window index and are matched by position, so the counts must be equal.
    protocol_check(windows == windows_.size(), "the runner's windows are not the panel's");
    for (PANEL_WINDOW& window : windows_) window.visible = r.boolean();
    layout_revision_ = revision;
  }
  uint32_t gauges = r.count(static_cast<uint32_t>(gauges_.size()), 17);
  for (uint32_t i = 0; i < gauges; ++i) {
    uint32_t g = r.u32();
    // Checked before it is used: the index comes from another process and goes straight into
    // gauges_.
    protocol_check(g < gauges_.size(), "the runner names gauge " + std::to_string(g) + ", which the panel lacks");
    GAUGE_INSTANCE& gauge = *gauges_[g];
    gauge.updated = r.boolean();
    gauge.revision = r.u64();
    uint32_t states = r.count(static_cast<uint32_t>(gauge.states.size()), 60);
    for (uint32_t s = 0; s < states; ++s) {
      uint32_t e = r.u32();
      protocol_check(e < gauge.states.size(), "the runner names element " + std::to_string(e) + " of gauge " + gauge.name +
                                         ", which it lacks");
      gauge.states[e] = element_state_read(r);
    }
  }
}

void REMOTE_HOST::surfaces_read(WIRE_READER& r) {
  uint32_t surfaces = r.count(RUNNER_COUNT_MAX, 20);
  for (uint32_t i = 0; i < surfaces; ++i) {
    uint32_t g = r.u32(), e = r.u32();
    // Evaluated left to right, so the surface is looked up only after both indices are in range;
    // an element without a surface holds null there.
    protocol_check(g < gauges_.size() && e < gauges_[g]->surfaces.size() && gauges_[g]->surfaces[e],
          "the runner sent a drawing surface no element has");
    GAUGE_SURFACE& surface = *gauges_[g]->surfaces[e];
    int32_t width = r.i32(), height = r.i32();
    protocol_check(width == surface.width() && height == surface.height(), "the runner's drawing surface has another size");
    uint32_t spans = r.count(RUNNER_COUNT_MAX, 12);
    for (uint32_t k = 0; k < spans; ++k) {
      int32_t row = r.i32(), x = r.i32(), count = r.i32();
      // Compares count with width - x rather than adding x and count, which could overflow. At
      // width 100 and x 90, a count of 10 fits and 11 is refused.
      protocol_check(row >= 0 && row < height && x >= 0 && count > 0 && x < width && count <= width - x,
            "the runner sent pixels outside its drawing surface");
      // Pixels lie row after row, 4 bytes each: at width 100, row 2 and x 5 start at pixel 205.
      // The cast widens the product before it can overflow.
      r.raw(surface.pixels() + static_cast<size_t>(row) * width + x, static_cast<size_t>(count) * 4);
    }
  }
}

// Does nothing while the copies are current, so repeated calls cost no exchange.
void REMOTE_HOST::surfaces_fetch() const {
  if (!surfaces_stale_) return;
  // Logically const: the copies catch up with what the runner holds.
  auto* self = const_cast<REMOTE_HOST*>(this);
  WIRE_WRITER w(RUNNER_MESSAGE::SURFACES);
  self->reply_read(self->exchange(w, "fetching the drawing surfaces"), "set of drawing surfaces",
                   [&](WIRE_READER& r) { self->surfaces_read(r); });
  // Must come last: the exchange above marks the surfaces stale again, and a failed fetch has to
  // leave them so.
  surfaces_stale_ = false;
}

void REMOTE_HOST::layout_load(WIRE_READER& r) {
  WIRE_LAYOUT layout = layout_read(r, records_.gauges.size());
  gauges_.clear();
  windows_ = std::move(layout.windows);
  scale_ = layout.scale;
  // The gauges are created in the runner's order, because later replies name them by their index
  // in this list.
  for (const WIRE_GAUGE& gauge : layout.gauges) {
    try {
      gauges_.push_back(gauge_instance_create(records_.gauges[gauge.table_index], gauge.place, sizes_));
    } catch (const MODULE_ERROR& e) {
      throw MODULE_ERROR(path_ + ": " + e.what());
    }
  }
  screen_measure();
}

void REMOTE_HOST::panel_load(const PANEL_CONFIG& config, double scale) {
  WIRE_WRITER w(RUNNER_MESSAGE::PANEL);
  panel_config_write(w, config);
  w.f64(scale);
  // The exchange runs before layout_reply is entered, so when the request itself fails the
  // previous panel stays in place.
  layout_reply(exchange(w, "loading the panel"));
}

void REMOTE_HOST::layout_reply(const std::vector<uint8_t>& reply) {
  try {
    reply_read(reply, "layout", [&](WIRE_READER& r) {
      // The layout comes first, since changes_read checks its counts and indices against the new
      // lists.
      layout_load(r);
      changes_read(r);
    });
  } catch (const MODULE_ERROR&) {
    // No half-made panel stays behind.
    gauges_.clear();
    windows_.clear();
    throw;
  }
}

void REMOTE_HOST::gauge_load(const std::string& name, double scale) {
  WIRE_WRITER w(RUNNER_MESSAGE::GAUGE);
  w.text(name);
  w.f64(scale);
  layout_reply(exchange(w, "loading the gauge"));
}

void REMOTE_HOST::frame() { frame_request(false); }

std::vector<HOST_CALL> REMOTE_HOST::frame_recorded() { return frame_request(true); }

// The one path for both kinds of frame. The flag tells the runner whether to record, and calls are
// read from the reply only when it was set.
std::vector<HOST_CALL> REMOTE_HOST::frame_request(bool recorded) {
  WIRE_WRITER w(RUNNER_MESSAGE::FRAME);
  sync_write(w);
  w.boolean(recorded);
  std::vector<HOST_CALL> calls;
  reply_read(exchange(w, "a frame"), "frame", [&](WIRE_READER& r) {
    changes_read(r);
    if (recorded) calls = host_calls_read(r);
  });
  return calls;
}

// Turns the indices of a press reply into pointers to this side's windows, gauges and areas, with
// -1 for none. They point into the current panel, so loading another leaves them dangling.
void REMOTE_HOST::press_read_into(WIRE_READER& r, PRESS_REPORT& report) {
  changes_read(r);
  WIRE_PRESS wire = press_read(r);
  protocol_check(wire.window >= -1 && wire.window < static_cast<int32_t>(windows_.size()), "a press names no window");
  protocol_check(wire.gauge >= -1 && wire.gauge < static_cast<int32_t>(gauges_.size()), "a press names no gauge");
  // An area index means something only within its gauge, so it is refused without one; the check
  // after this relies on that.
  protocol_check(wire.gauge >= 0 || wire.area < 0, "a press names an area without its gauge");
  if (wire.gauge >= 0)
    protocol_check(wire.area >= -1 && wire.area < static_cast<int32_t>(gauges_[wire.gauge]->areas.areas.size()),
          "a press names an area its gauge lacks");
  report = std::move(wire.report);
  report.window = wire.window >= 0 ? &windows_[wire.window] : nullptr;
  report.gauge = wire.gauge >= 0 ? gauges_[wire.gauge].get() : nullptr;
  report.area = wire.area >= 0 ? &gauges_[wire.gauge]->areas.areas[wire.area] : nullptr;
}

PRESS_REPORT REMOTE_HOST::point_request(RUNNER_MESSAGE kind, int32_t x, int32_t y, const std::string& what) {
  WIRE_WRITER w(kind);
  sync_write(w);
  w.i32(x), w.i32(y);
  PRESS_REPORT report;
  reply_read(exchange(w, what), "press report", [&](WIRE_READER& r) { press_read_into(r, report); });
  return report;
}

PRESS_REPORT REMOTE_HOST::press_start(int32_t x, int32_t y) {
  return point_request(RUNNER_MESSAGE::PRESS_START, x, y, "a press");
}

// Sends only the time, not the point: the runner keeps the press itself. The caller's report is
// overwritten with the new one, and a press that does not act or repeat costs no exchange.
void REMOTE_HOST::press_repeat(PRESS_REPORT& press, int32_t at_ms) {
  if (!press.acts || !press.repeats) return;
  WIRE_WRITER w(RUNNER_MESSAGE::PRESS_REPEAT);
  sync_write(w);
  w.i32(at_ms);
  reply_read(exchange(w, "a held press"), "press report", [&](WIRE_READER& r) { press_read_into(r, press); });
}

PRESS_REPORT REMOTE_HOST::hover(int32_t x, int32_t y) { return point_request(RUNNER_MESSAGE::HOVER, x, y, "a hover"); }

// An index out of range or a window already so is left alone without an exchange. Otherwise every
// window's flag is sent with the one changed.
void REMOTE_HOST::window_visible_set(size_t index, bool visible) {
  if (index >= windows_.size() || windows_[index].visible == visible) return;
  WIRE_WRITER w(RUNNER_MESSAGE::WINDOWS);
  w.u32(static_cast<uint32_t>(windows_.size()));
  for (size_t i = 0; i < windows_.size(); ++i) w.boolean(i == index ? visible : windows_[i].visible);
  // windows_ is not touched until the reply: the new flags and layout revision come back through
  // changes_read, so a failed request leaves the panel as it was.
  reply_read(exchange(w, "showing or hiding a window"), "answer", [&](WIRE_READER& r) { changes_read(r); });
}
