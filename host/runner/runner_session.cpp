/*
 * Answers gaugehost's requests one at a time against a single gauge module loaded in this process.
 * A LOAD makes the host that the panel requests work on, and a panel or gauge load then sizes the
 * per-gauge memory that later replies are compared with. Requests that bring a sync have it
 * applied before the module runs; afterwards the host is compared with what gaugehost last saw,
 * and what moved goes into the reply and into that memory. Replies are counted, so that a frame
 * sent ahead of an answer it depended on can be turned away.
 */
#include "host/runner/runner_session.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "host/core/element_values.h"
#include "host/core/host_error.h"
#include "host/core/memory_same.h"
#include "host/core/module_activity.h"
#include "host/runner/runner_io.h"

RUNNER_SESSION::RUNNER_SESSION() = default;

RUNNER_SESSION::~RUNNER_SESSION() = default;

GAUGE_HOST& RUNNER_SESSION::host() {
  if (!host_) throw PROTOCOL_ERROR("a panel request came before the module was loaded");
  return *host_;
}

LOAD_DONE RUNNER_SESSION::load(const LOAD_REQUEST& request) {
  // A load that threw in the library's constructor leaves module_ null, so another LOAD may follow
  // it; once module_ is set, any further one is refused.
  if (module_) throw PROTOCOL_ERROR("a second LOAD");
  module_activity_set(MODULE_STEP::LOADING);
  try {
    module_ = std::make_unique<MODULE_LIBRARY>(request.path);
  } catch (const MODULE_ERROR&) {
    // The load failed because the library's own code faulted: a crash.
    if (uint32_t code = runner_io_loading_fault()) runner_io_crashed(code);
    throw;
  }
  module_activity_idle();
  table_ = module_->gauges();
  LOAD_DONE done;
  done.notes = module_->version_notes();
  // The lookup reads both maps when it is called, so sizes sent after LOAD still count. A bitmap
  // recorded as unusable throws its reason, and an id in neither map gives nullopt. Capturing this
  // holds because the session cannot be copied or moved and host_ is destroyed before the maps.
  host_ = std::make_unique<GAUGE_HOST>(*module_, [this](int32_t id) -> std::optional<BITMAP_SIZE> {
    if (auto bad = unusable_.find(id); bad != unusable_.end()) throw MODULE_ERROR(bad->second);
    auto at = sizes_.find(id);
    if (at == sizes_.end()) return std::nullopt;
    return at->second;
  });
  done.records = module_records(*module_);
  // The state right after loading is the baseline: without it the first changes() would report GPS
  // and tokens that nothing has moved yet.
  gps_ = gps_portable_bytes(host_->gps());
  token_revision_ = host_->tokens().revision;
  return done;
}

SIZES_DONE RUNNER_SESSION::sizes(const SIZES_REQUEST& request) {
  // An entry with neither a size nor a reason is dropped, so its id stays unknown to the lookup. A
  // repeated id overwrites its earlier entry in the same map.
  for (const BITMAP_SIZE_SENT& bitmap : request.bitmaps) {
    if (bitmap.known) sizes_[bitmap.id] = bitmap.size;
    else if (!bitmap.unusable.empty()) unusable_[bitmap.id] = bitmap.unusable;
  }
  return {};
}

// Must run before the module does, so that the module sees gaugehost's values. What is taken in is
// also noted as seen, or changes() would send gaugehost its own sync back.
void RUNNER_SESSION::sync_take(const PANEL_SYNC& sync) {
  GAUGE_HOST& h = host();
  if (sync.has_tokens) tokens_apply(h.tokens(), sync.tokens);
  // The set is replaced, not merged: a failure absent from the sync is cleared.
  if (sync.has_failures) h.failures() = FAILURE_SET(sync.failures.begin(), sync.failures.end());
  if (sync.has_gps) {
    gps_portable_apply(h.gps(), sync.gps);
    gps_ = sync.gps;
  }
  token_revision_ = h.tokens().revision;
}

void RUNNER_SESSION::caches_reset() {
  // Fresh entries have no surface copies, and their revision is UINT64_MAX, which stands for never
  // seen, so the next comparison finds everything new.
  seen_.assign(host().gauges().size(), {});
  layout_revision_ = UINT64_MAX;
}

LAYOUT_DONE RUNNER_SESSION::panel(const PANEL_REQUEST& request) {
  // The press holds pointers into the windows and gauges loaded before. It is dropped ahead of the
  // load so that it is gone even if the load throws.
  press_.reset();
  host().panel_load(request.config, request.scale);
  return layout();
}

LAYOUT_DONE RUNNER_SESSION::gauge(const GAUGE_REQUEST& request) {
  press_.reset();
  host().gauge_load(request.name, request.scale);
  return layout();
}

LAYOUT_DONE RUNNER_SESSION::layout() {
  GAUGE_HOST& h = host();
  // Must come before changes(), which indexes seen_ by gauge and would otherwise compare the new
  // gauges with the old ones' states.
  caches_reset();
  LAYOUT_DONE done;
  done.layout.scale = h.scale();
  done.layout.windows = h.windows();
  for (const auto& gauge : h.gauges()) {
    // The index is the header's position in the module's table, found by pointer: the third header
    // gives 2. A header not in the table gives table_.size().
    auto at = std::find(table_.begin(), table_.end(), gauge->header);
    done.layout.gauges.push_back({.table_index = static_cast<uint32_t>(at - table_.begin()), .place = gauge->place});
  }
  done.changes = changes();
  return done;
}

// Each difference is noted as seen while it is collected, so it is reported once: a caller must
// send the result, not drop it.
PANEL_CHANGES RUNNER_SESSION::changes() {
  GAUGE_HOST& h = host();
  PANEL_CHANGES changes;
  PANEL_SYNC& sync = changes.sync;
  if (h.tokens().revision != token_revision_) {
    sync.has_tokens = true;
    sync.tokens = tokens_list(h.tokens());
    token_revision_ = h.tokens().revision;
  }
  std::vector<uint8_t> gps = gps_portable_bytes(h.gps());
  if (gps != gps_) {
    sync.has_gps = true;
    sync.gps = gps;
    gps_ = std::move(gps);
  }
  changes.frames = h.frames();
  changes.windows_changed = h.layout_revision() != layout_revision_;
  if (changes.windows_changed) {
    changes.layout_revision = h.layout_revision();
    for (const PANEL_WINDOW& window : h.windows()) changes.visible.push_back(window.visible);
    layout_revision_ = h.layout_revision();
  }
  // Gauges whose states moved, with the states that did.
  for (size_t g = 0; g < h.gauges().size(); ++g) {
    const GAUGE_INSTANCE& gauge = *h.gauges()[g];
    GAUGE_SEEN& seen = seen_[g];
    // States are compared only when the flag or the revision moved; a state altered without either
    // is not noticed here.
    if (gauge.updated == seen.updated && gauge.revision == seen.revision) continue;
    GAUGE_CHANGE& change = changes.gauges.emplace_back();
    change.gauge = static_cast<uint32_t>(g);
    change.updated = gauge.updated;
    change.revision = gauge.revision;
    seen.states.resize(gauge.states.size());
    // Until the gauge has been seen updated, its states all go out, even those equal to a default
    // one. After that, if only element 2 of 4 moved, one entry with index 2 is sent.
    for (size_t i = 0; i < gauge.states.size(); ++i)
      if (!seen.updated || !element_state_same(gauge.states[i], seen.states[i])) {
        change.states.push_back({.element = static_cast<uint32_t>(i), .state = gauge.states[i]});
        seen.states[i] = gauge.states[i];
      }
    // Set after the loop, which still needs the old flag to decide whether to send everything.
    seen.updated = gauge.updated;
    seen.revision = gauge.revision;
  }
  return changes;
}

FRAME_DONE RUNNER_SESSION::frame(const FRAME_REQUEST& request) {
  FRAME_DONE done{.recorded = request.recorded};
  // If the sixth answer sent tokens back, answer_changing_ is 6: a frame made with 5 answers read
  // is refused, one made with 6 runs. The test precedes sync_take, so a stale sync cannot
  // overwrite what the module wrote.
  if (request.answers_seen < answer_changing_) {
    done.ran = false;
    return done;
  }
  sync_take(request.sync);
  if (request.recorded) done.calls = host().frame_recorded();
  else host().frame();
  done.changes = changes();
  // This answer sends something back: the frames made before it is read
  // are made from what gaugehost will no longer hold.
  if (done.changes.sync.has_tokens || done.changes.sync.has_gps) answer_changing_ = answers_ + 1;
  return done;
}

// Turns the report's pointers into indices, since addresses mean nothing in gaugehost's process.
// It uses host_ unchecked: callers must have gone through host() first, as sync_take does.
WIRE_PRESS RUNNER_SESSION::press_of(const PRESS_REPORT& report) const {
  const GAUGE_HOST& h = *host_;
  WIRE_PRESS wire{.report = report};
  wire.report.window = nullptr, wire.report.gauge = nullptr, wire.report.area = nullptr;
  if (report.window) wire.window = static_cast<int32_t>(report.window - h.windows().data());
  // Gauges are held through separate pointers, so the index is searched for; windows and areas lie
  // in arrays, where subtraction gives it.
  for (size_t g = 0; report.gauge && g < h.gauges().size(); ++g)
    if (h.gauges()[g].get() == report.gauge) wire.gauge = static_cast<int32_t>(g);
  if (report.gauge && report.area) wire.area = static_cast<int32_t>(report.area - report.gauge->areas.areas.data());
  return wire;
}

PRESS_DONE RUNNER_SESSION::point(RUNNER_MESSAGE kind, const POINT_REQUEST& request) {
  sync_take(request.sync);
  bool hover = kind == RUNNER_MESSAGE::HOVER;
  PRESS_REPORT report = hover ? host().hover(request.x, request.y) : host().press_start(request.x, request.y);
  // A hover leaves the stored press alone, so moving the pointer does not break a press being
  // repeated.
  if (!hover) press_ = report;
  PRESS_DONE done;
  done.changes = changes();
  done.press = press_of(report);
  return done;
}

PRESS_DONE RUNNER_SESSION::repeat(const REPEAT_REQUEST& request) {
  sync_take(request.sync);
  if (!press_) throw PROTOCOL_ERROR("a PRESS_REPEAT with no press started");
  host().press_repeat(*press_, request.at_ms);
  PRESS_DONE done;
  done.changes = changes();
  done.press = press_of(*press_);
  return done;
}

CHANGES_DONE RUNNER_SESSION::windows(const WINDOWS_REQUEST& request) {
  // Checked before anything is set, so a list of the wrong length changes no window.
  if (request.visible.size() != host().windows().size())
    throw PROTOCOL_ERROR("WINDOWS names another number of windows");
  for (size_t i = 0; i < request.visible.size(); ++i) host().window_visible_set(i, request.visible[i]);
  return {.changes = changes()};
}

// Each surface that changed since gaugehost last saw it, as spans of
// changed pixels: a moving map moves its lines, and the black between them
// stays as it was.
SURFACES_DONE RUNNER_SESSION::surfaces() {
  GAUGE_HOST& h = host();
  constexpr int32_t BLOCK = 16;  // pixels compared at a time
  // Gaps are whole blocks, so one unchanged block joins and two split. Changed blocks at 0 and 32
  // give one span of 48 pixels; at 0 and 48, x - last is 48 - 16 = 32 and they stay two spans of
  // 16.
  constexpr int32_t MERGE = 16;  // a gap of fewer unchanged pixels joins two spans
  struct SPAN {
    int32_t row, x, count;
  };
  SURFACES_DONE done;
  for (size_t g = 0; g < h.gauges().size(); ++g) {
    const GAUGE_INSTANCE& gauge = *h.gauges()[g];
    GAUGE_SEEN& seen = seen_[g];
    seen.surfaces.resize(gauge.surfaces.size());
    for (size_t i = 0; i < gauge.surfaces.size(); ++i) {
      const GAUGE_SURFACE* surface = gauge.surfaces[i].get();
      if (!surface) continue;
      int32_t width = surface->width(), height = surface->height();
      size_t pixels = static_cast<size_t>(width) * height;
      std::vector<uint32_t>& copy = seen.surfaces[i];
      const uint32_t* now = surface->pixels();
      std::vector<SPAN> found;
      // First sight of the surface, or another pixel count: there is nothing to compare with, so
      // each row goes whole.
      if (copy.size() != pixels) {
        copy.assign(now, now + pixels);
        for (int32_t y = 0; y < height; ++y) found.push_back({y, 0, width});
      } else {
        for (int32_t y = 0; y < height; ++y) {
          const uint32_t* a = copy.data() + static_cast<size_t>(y) * width;
          const uint32_t* b = now + static_cast<size_t>(y) * width;
          if (memory_same(a, b, static_cast<size_t>(width) * 4)) continue;
          // A block of pixels at a time: a span may carry a few pixels
          // that did not change, which costs less than finding them.
          int32_t start = -1, last = -1;
          for (int32_t x = 0; x < width; x += BLOCK) {
            // The last block may be short: a width of 40 gives blocks of 16, 16 and 8.
            int32_t n = std::min(BLOCK, width - x);
            if (memory_same(a + x, b + x, static_cast<size_t>(n) * 4)) continue;
            if (start >= 0 && x - last > MERGE) {
              found.push_back({y, start, last - start});
              start = -1;
            }
            if (start < 0) start = x;
            last = x + n;
          }
          if (start >= 0) found.push_back({y, start, last - start});
        }
        // Brings the copy level with the surface; pixels outside the spans are equal already.
        // Without this the same spans would be sent again each time.
        for (const SPAN& span : found)
          std::memcpy(copy.data() + static_cast<size_t>(span.row) * width + span.x,
                      now + static_cast<size_t>(span.row) * width + span.x, static_cast<size_t>(span.count) * 4);
      }
      if (found.empty()) continue;
      SURFACE_CHANGE& change = done.surfaces.emplace_back();
      change.gauge = static_cast<uint32_t>(g), change.element = static_cast<uint32_t>(i);
      change.width = width, change.height = height;
      for (const SPAN& span : found) {
        const uint32_t* from = copy.data() + static_cast<size_t>(span.row) * width + span.x;
        change.spans.push_back({.row = span.row, .x = span.x, .pixels = {from, from + span.count}});
      }
    }
  }
  return done;
}

// QUIT leaves the reply untouched and is not counted; other requests that return from here have a
// reply, be it a result or FAILED.
bool RUNNER_SESSION::handle(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply) {
  WIRE_READER r(request.data(), request.size());
  try {
    switch (r.kind()) {
      case RUNNER_MESSAGE::QUIT: return false;
      case RUNNER_MESSAGE::LOAD: reply = wire_message(load(wire_read<LOAD_REQUEST>(r))); break;
      case RUNNER_MESSAGE::SIZES: reply = wire_message(sizes(wire_read<SIZES_REQUEST>(r))); break;
      case RUNNER_MESSAGE::PANEL: reply = wire_message(panel(wire_read<PANEL_REQUEST>(r))); break;
      case RUNNER_MESSAGE::GAUGE: reply = wire_message(gauge(wire_read<GAUGE_REQUEST>(r))); break;
      case RUNNER_MESSAGE::FRAME: reply = wire_message(frame(wire_read<FRAME_REQUEST>(r))); break;
      case RUNNER_MESSAGE::PRESS_START:
      case RUNNER_MESSAGE::HOVER: reply = wire_message(point(r.kind(), wire_read<POINT_REQUEST>(r))); break;
      case RUNNER_MESSAGE::PRESS_REPEAT: reply = wire_message(repeat(wire_read<REPEAT_REQUEST>(r))); break;
      case RUNNER_MESSAGE::WINDOWS: reply = wire_message(windows(wire_read<WINDOWS_REQUEST>(r))); break;
      case RUNNER_MESSAGE::SURFACES:
        wire_read<SURFACES_REQUEST>(r);
        reply = wire_message(surfaces());
        break;
      default:
        throw PROTOCOL_ERROR(std::string("gaugehost sent a ") + runner_message_name(r.kind()) + " message");
    }
  } catch (const HOST_INPUT_ERROR& e) {
    reply = wire_message(FAILED_REPLY{RUNNER_FAILURE::INPUT, e.what()});
  } catch (const MODULE_ERROR& e) {
    reply = wire_message(FAILED_REPLY{RUNNER_FAILURE::MODULE, e.what()});
  } catch (const std::exception& e) {
    // Thrown out of the module's own code, or the runner's.
    MODULE_ACTIVITY activity = module_activity_now();
    module_activity_idle();
    std::string cause = e.what();
    if (dynamic_cast<const std::bad_alloc*>(&e)) cause += " (it ran out of memory)";
    // The text for a module failure needs the host, so an exception during LOAD, before host_
    // exists, is reported as internal.
    if (activity.step == MODULE_STEP::IDLE || !host_)
      reply = wire_message(FAILED_REPLY{RUNNER_FAILURE::INTERNAL, cause});
    else
      reply = wire_message(
          FAILED_REPLY{RUNNER_FAILURE::MODULE, "the module threw " + cause + " " + module_activity_text(activity, *host_, "")});
  }
  // No frame sent ahead runs past a failure gaugehost has not read.
  if (reply.size() > 4 && reply[4] == static_cast<uint8_t>(RUNNER_MESSAGE::FAILED)) answer_changing_ = answers_ + 1;
  ++answers_;
  return true;
}
