/*
 * Answers one request at a time for a loaded module, and sends back only what differs from what
 * gaugehost already holds. handle picks the reader for the request's kind, runs the host, collects
 * the reply, and turns an exception into a FAILED reply. LOAD builds the host that panel requests
 * need, and PANEL or GAUGE then sizes seen_, which changes_out and surfaces_out index by gauge.
 * The remembered revisions, GPS bytes, element states and pixel copies stand for gaugehost's view:
 * sync_in moves it on for what arrives, changes_out and surfaces_out for what leaves.
 */
#include "host/runner/runner_session.h"

#include <algorithm>
#include <cstring>

#include "host/core/element_values.h"
#include "host/core/host_error.h"
#include "host/core/module_activity.h"
#include "host/runner/panel_wire.h"
#include "host/runner/record_wire.h"
#include "host/runner/runner_io.h"

RUNNER_SESSION::RUNNER_SESSION() = default;

RUNNER_SESSION::~RUNNER_SESSION() = default;

GAUGE_HOST& RUNNER_SESSION::host() {
  // host_ stays null until load has built it, so a request that comes too early throws here
  // instead of dereferencing nothing.
  if (!host_) throw PROTOCOL_ERROR("a panel request came before the module was loaded");
  return *host_;
}

void RUNNER_SESSION::load(WIRE_READER& r, WIRE_WRITER& w) {
  // If the library's constructor throws, module_ is still empty and another LOAD may follow; once
  // it is set, a further LOAD is refused.
  if (module_) throw PROTOCOL_ERROR("a second LOAD");
  std::string path = r.text(4096);
  r.finish();
  module_activity_set(MODULE_STEP::LOADING);
  module_ = std::make_unique<MODULE_LIBRARY>(path);
  module_activity_idle();
  table_ = module_->gauges();
  std::vector<std::string> notes = module_->version_notes();
  // The lambda captures this and reads the maps when it is called, so sizes that arrive after LOAD
  // still count. A recorded reason is looked up first and wins over a size for the same id; an id
  // in neither map gives nullopt.
  host_ = std::make_unique<GAUGE_HOST>(*module_, [this](int32_t id) -> std::optional<BITMAP_SIZE> {
    if (auto bad = unusable_.find(id); bad != unusable_.end()) throw MODULE_ERROR(bad->second);
    auto at = sizes_.find(id);
    if (at == sizes_.end()) return std::nullopt;
    return at->second;
  });
  w.u32(static_cast<uint32_t>(notes.size()));
  for (const std::string& note : notes) w.text(note);
  module_records_write(w, *module_);
  // These start the comparison from the host as just built, so changes_out reports only what moves
  // after this point.
  gps_ = gps_portable_bytes(host_->gps());
  token_revision_ = host_->tokens().revision;
}

void RUNNER_SESSION::sizes_in(WIRE_READER& r) {
  uint32_t sizes = r.count(RUNNER_COUNT_MAX, 17);
  for (uint32_t i = 0; i < sizes; ++i) {
    int32_t id = r.i32();
    bool known = r.boolean();
    BITMAP_SIZE size;
    size.width = r.i32(), size.height = r.i32();
    std::string why = r.text(4096);
    // An entry that is not known and gives no reason changes neither map, so the lookup in load
    // treats its id as one not yet named.
    if (known) sizes_[id] = size;
    else if (!why.empty()) unusable_[id] = why;
  }
  r.finish();
}

// Reads the sync block at the front of a request and leaves the reader on what follows; the caller
// reads the rest and calls finish.
void RUNNER_SESSION::sync_in(WIRE_READER& r) {
  PANEL_SYNC sync = panel_sync_read(r);
  GAUGE_HOST& h = host();
  // A part whose flag is off leaves the host's own values alone. An empty failure list with its
  // flag on is different: it clears the set.
  if (sync.has_tokens) tokens_apply(h.tokens(), sync.tokens);
  if (sync.has_failures) h.failures() = FAILURE_SET(sync.failures.begin(), sync.failures.end());
  if (sync.has_gps) {
    gps_portable_apply(h.gps(), sync.gps);
    gps_ = sync.gps;
  }
  // Taken after the tokens are applied, so that changes_out does not send gaugehost's own tokens
  // back to it; a later change by the module moves the revision again.
  token_revision_ = h.tokens().revision;
}

void RUNNER_SESSION::caches_reset() {
  // Fresh entries hold no states or pixels and a revision of UINT64_MAX, so the next replies carry
  // the new panel in full. seen_ must match the host's gauge count before either writer indexes
  // it.
  seen_.assign(host().gauges().size(), {});
  layout_revision_ = UINT64_MAX;
}

void RUNNER_SESSION::changes_out(WIRE_WRITER& w) {
  GAUGE_HOST& h = host();
  PANEL_SYNC sync;
  if (h.tokens().revision != token_revision_) {
    sync.has_tokens = true;
    sync.tokens = tokens_list(h.tokens());
    token_revision_ = h.tokens().revision;
  }
  std::vector<uint8_t> gps = gps_portable_bytes(h.gps());
  // The records are compared by their portable bytes, as there is no revision to go by here.
  if (gps != gps_) {
    sync.has_gps = true;
    sync.gps = gps;
    gps_ = std::move(gps);
  }
  panel_sync_write(w, sync);
  w.u64(h.frames());
  bool layout = h.layout_revision() != layout_revision_;
  w.boolean(layout);
  if (layout) {
    w.u64(h.layout_revision());
    w.u32(static_cast<uint32_t>(h.windows().size()));
    for (const PANEL_WINDOW& window : h.windows()) w.boolean(window.visible);
    layout_revision_ = h.layout_revision();
  }
  // Gauges whose states moved, with the states that did.
  std::vector<uint32_t> changed;
  for (size_t g = 0; g < h.gauges().size(); ++g) {
    const GAUGE_INSTANCE& gauge = *h.gauges()[g];
    // A revision can move while the states stay equal; the gauge is then sent with its new
    // revision and an element count of 0.
    if (gauge.updated != seen_[g].updated || gauge.revision != seen_[g].revision)
      changed.push_back(static_cast<uint32_t>(g));
  }
  w.u32(static_cast<uint32_t>(changed.size()));
  for (uint32_t g : changed) {
    const GAUGE_INSTANCE& gauge = *h.gauges()[g];
    GAUGE_SEEN& seen = seen_[g];
    seen.states.resize(gauge.states.size());
    std::vector<uint32_t> elements;
    // Until gaugehost has seen the gauge updated, all its elements go out, because the states that
    // resize adds are only defaults. After that, a gauge of 5 elements where only element 3 moved
    // sends a count of 1, then index 3 and its state.
    for (size_t i = 0; i < gauge.states.size(); ++i)
      if (!seen.updated || !element_state_same(gauge.states[i], seen.states[i]))
        elements.push_back(static_cast<uint32_t>(i));
    w.u32(g);
    w.boolean(gauge.updated);
    w.u64(gauge.revision);
    w.u32(static_cast<uint32_t>(elements.size()));
    for (uint32_t i : elements) {
      w.u32(i);
      element_state_write(w, gauge.states[i]);
      seen.states[i] = gauge.states[i];
    }
    seen.updated = gauge.updated;
    seen.revision = gauge.revision;
  }
}

// Each surface that changed since gaugehost last saw it, as spans of
// changed pixels: a moving map moves its lines, and the black between them
// stays as it was.
void RUNNER_SESSION::surfaces_out(WIRE_WRITER& w) {
  GAUGE_HOST& h = host();
  constexpr int32_t BLOCK = 16;  // pixels compared at a time
  constexpr int32_t MERGE = 16;  // a gap of fewer unchanged pixels joins two spans
  struct SPAN {
    int32_t row, x, count;
  };
  // The number of changed surfaces comes before them on the wire, so one pass finds the spans and
  // a second writes them; spans[k] belongs to changed[k].
  std::vector<std::pair<uint32_t, uint32_t>> changed;
  std::vector<std::vector<SPAN>> spans;
  for (size_t g = 0; g < h.gauges().size(); ++g) {
    const GAUGE_INSTANCE& gauge = *h.gauges()[g];
    GAUGE_SEEN& seen = seen_[g];
    seen.surfaces.resize(gauge.surfaces.size());
    for (size_t i = 0; i < gauge.surfaces.size(); ++i) {
      const GAUGE_SURFACE* surface = gauge.surfaces[i].get();
      // An empty slot is passed over but keeps its index, since i is what names a surface to
      // gaugehost.
      if (!surface) continue;
      int32_t width = surface->width(), height = surface->height();
      size_t pixels = static_cast<size_t>(width) * height;
      std::vector<uint32_t>& copy = seen.surfaces[i];
      const uint32_t* now = surface->pixels();
      std::vector<SPAN> found;
      // A surface seen for the first time, or with another number of pixels, has nothing to
      // compare with and goes out whole, one span a row.
      if (copy.size() != pixels) {
        copy.assign(now, now + pixels);
        for (int32_t y = 0; y < height; ++y) found.push_back({y, 0, width});
      } else {
        for (int32_t y = 0; y < height; ++y) {
          const uint32_t* a = copy.data() + static_cast<size_t>(y) * width;
          const uint32_t* b = now + static_cast<size_t>(y) * width;
          if (std::memcmp(a, b, static_cast<size_t>(width) * 4) == 0) continue;
          // A block of pixels at a time: a span may carry a few pixels
          // that did not change, which costs less than finding them.
          int32_t start = -1, last = -1;
          for (int32_t x = 0; x < width; x += BLOCK) {
            int32_t n = std::min(BLOCK, width - x);
            if (std::memcmp(a + x, b + x, static_cast<size_t>(n) * 4) == 0) continue;
            // Here x - last is the unchanged gap. With blocks at 0 and 32 changed, the gap is 32 -
            // 16 = 16 and one span of 48 covers both; with blocks at 0 and 48 it is 32, so the
            // span {0, 16} is closed and another starts at 48.
            if (start >= 0 && x - last > MERGE) {
              found.push_back({y, start, last - start});
              start = -1;
            }
            if (start < 0) start = x;
            last = x + n;
          }
          // Closes the span still open at the row's end, so no span runs over into the next row.
          if (start >= 0) found.push_back({y, start, last - start});
        }
        // Pixels outside the spans compared equal, so copying the spans alone makes the whole copy
        // match the surface again.
        for (const SPAN& span : found)
          std::memcpy(copy.data() + static_cast<size_t>(span.row) * width + span.x,
                      now + static_cast<size_t>(span.row) * width + span.x, static_cast<size_t>(span.count) * 4);
      }
      if (found.empty()) continue;
      changed.emplace_back(static_cast<uint32_t>(g), static_cast<uint32_t>(i));
      spans.push_back(std::move(found));
    }
  }
  w.u32(static_cast<uint32_t>(changed.size()));
  for (size_t k = 0; k < changed.size(); ++k) {
    auto [g, i] = changed[k];
    const GAUGE_SURFACE& surface = *h.gauges()[g]->surfaces[i];
    const std::vector<uint32_t>& copy = seen_[g].surfaces[i];
    w.u32(g), w.u32(i);
    w.i32(surface.width()), w.i32(surface.height());
    w.u32(static_cast<uint32_t>(spans[k].size()));
    for (const SPAN& span : spans[k]) {
      w.i32(span.row), w.i32(span.x), w.i32(span.count);
      w.raw(copy.data() + static_cast<size_t>(span.row) * surface.width() + span.x, static_cast<size_t>(span.count) * 4);
    }
  }
}

bool RUNNER_SESSION::handle(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply) {
  WIRE_READER r(request.data(), request.size());
  // The reply is taken from w only at the end, so whatever was written before an exception is
  // dropped and FAILED goes out alone.
  WIRE_WRITER w(RUNNER_MESSAGE::DONE);
  // What the core threw, as the kind gaugehost throws again.
  auto failed = [](RUNNER_FAILURE kind, const char* what) {
    WIRE_WRITER message(RUNNER_MESSAGE::FAILED);
    message.u8(static_cast<uint8_t>(kind));
    message.text(what);
    return message.finish();
  };
  try {
    switch (r.kind()) {
      case RUNNER_MESSAGE::QUIT:
        return false;
      case RUNNER_MESSAGE::LOAD:
        load(r, w);
        break;
      case RUNNER_MESSAGE::PANEL:
      case RUNNER_MESSAGE::GAUGE: {
        // A press belongs to the panel it was made on; after a new load PRESS_REPEAT is refused
        // until another PRESS_START.
        press_.reset();
        if (r.kind() == RUNNER_MESSAGE::PANEL) {
          PANEL_CONFIG config = panel_config_read(r);
          double scale = r.f64();
          r.finish();
          host().panel_load(config, scale);
        } else {
          std::string name = r.text(4096);
          double scale = r.f64();
          r.finish();
          host().gauge_load(name, scale);
        }
        // Must follow the load, which decides the number of gauges, and come before changes_out,
        // which compares against the emptied entries.
        caches_reset();
        layout_write(w, host(), table_);
        changes_out(w);
        break;
      }
      case RUNNER_MESSAGE::SIZES:
        sizes_in(r);
        break;
      case RUNNER_MESSAGE::WINDOWS: {
        uint32_t windows = r.count(static_cast<uint32_t>(host().windows().size()), 1);
        // Checked before the loop, so a request for 2 windows of 3 changes none of them.
        if (windows != host().windows().size()) throw PROTOCOL_ERROR("WINDOWS names another number of windows");
        for (uint32_t i = 0; i < windows; ++i) host().window_visible_set(i, r.boolean());
        r.finish();
        changes_out(w);
        break;
      }
      case RUNNER_MESSAGE::SURFACES:
        r.finish();
        surfaces_out(w);
        break;
      case RUNNER_MESSAGE::FRAME: {
        sync_in(r);
        bool recorded = r.boolean();
        r.finish();
        std::vector<HOST_CALL> calls;
        if (recorded) calls = host().frame_recorded();
        else host().frame();
        changes_out(w);
        if (recorded) host_calls_write(w, calls);
        break;
      }
      case RUNNER_MESSAGE::PRESS_START:
      case RUNNER_MESSAGE::HOVER: {
        sync_in(r);
        int32_t x = r.i32(), y = r.i32();
        r.finish();
        // Both kinds carry the same fields, but only PRESS_START is kept in press_, so a hover
        // does not replace the press that repeats refer to.
        PRESS_REPORT report = r.kind() == RUNNER_MESSAGE::HOVER ? host().hover(x, y) : host().press_start(x, y);
        if (r.kind() == RUNNER_MESSAGE::PRESS_START) press_ = report;
        changes_out(w);
        press_write(w, host(), report);
        break;
      }
      case RUNNER_MESSAGE::PRESS_REPEAT: {
        sync_in(r);
        int32_t at_ms = r.i32();
        r.finish();
        if (!press_) throw PROTOCOL_ERROR("a PRESS_REPEAT with no press started");
        host().press_repeat(*press_, at_ms);
        changes_out(w);
        press_write(w, host(), *press_);
        break;
      }
      default:
        throw PROTOCOL_ERROR(std::string("gaugehost sent a ") + runner_message_name(r.kind()) + " message");
    }
    reply = w.finish();
  } catch (const HOST_INPUT_ERROR& e) {
    reply = failed(RUNNER_FAILURE::INPUT, e.what());
  } catch (const MODULE_ERROR& e) {
    reply = failed(RUNNER_FAILURE::MODULE, e.what());
  } catch (const std::exception& e) {
    reply = failed(RUNNER_FAILURE::INTERNAL, e.what());
  }
  return true;
}
