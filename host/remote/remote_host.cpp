/*
 * Drives a gauge module that lives in a runner process. A request is written, its answer passes
 * through runner_talk and reply_use, and what the runner changed is copied into this side's
 * tokens, GPS records, windows, gauge states and surfaces. sync_out sends only the stores that
 * differ from what was last sent, and the sent_ members remember that. frame_ahead queues frames
 * without waiting; frames_settle reads their answers in order and takes the stores back when an
 * early answer makes the later frames out of date. Surfaces are copied separately, on demand,
 * guided by surfaces_stale_.
 */
#include "host/remote/remote_host.h"

#include <cstdio>
#include <set>
#include <utility>

#include "host/core/element_tree.h"
#include "host/core/gauge_host.h"
#include "host/core/host_error.h"

namespace {

std::string deadline_text(uint32_t ms) {
  char text[32];
  // %g drops trailing zeros: 2000 gives "2 s" and 1500 gives "1.5 s".
  std::snprintf(text, sizeof text, "%g s", ms / 1000.0);
  return text;
}

}  // namespace

// The base class is built before gps_own_, so here it receives a member that is not yet
// constructed. load resets the records before this class first reads them.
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

REMOTE_HOST::REMOTE_HOST(std::unique_ptr<RUNNER_PROCESS> runner, const std::string& module_path,
                         const std::vector<int32_t>& bitmap_ids, BITMAP_SIZE_LOOKUP sizes)
    : PANEL_HOST(gps_own_), path_(module_path), runner_(std::move(runner)), sizes_(std::move(sizes)) {
  load(bitmap_ids);
}

REMOTE_HOST::~REMOTE_HOST() {
  // gauges_ belongs to the base class and would otherwise be destroyed after records_ and store_,
  // though its instances were created from those records.
  gauges_.clear();
  runner_.reset();
}

void REMOTE_HOST::load(const std::vector<int32_t>& bitmap_ids) {
  gps_records_reset(gps_own_);
  reply_use(exchange(wire_message(LOAD_REQUEST{.path = runner_->module_path_for_runner(path_)}), "loading"),
            "copy of the module's records", LOAD_DONE{}, [&](LOAD_DONE& loaded) {
              notes_ = std::move(loaded.notes);
              records_ = std::move(loaded.records);
              // The runner was given the path in its own form; from here on the records carry the
              // path the caller used.
              records_.path = path_;
              store_ = std::move(loaded.store);
            });
  // The reset records count as already seen by the runner, so the first sync carries GPS only if
  // its bytes have changed since.
  sent_gps_ = gps_portable_bytes(gps_own_);
  if (!sizes_) return;
  // Each bitmap's size, or why it has none, for the runner to say when a
  // gauge needs it.
  SIZES_REQUEST sizes;
  for (int32_t id : bitmap_ids.empty() ? module_bitmap_ids_shown(records_) : bitmap_ids) {
    // One entry goes out per id, whatever the lookup does: a size, known = false with a default
    // size, or the error's text in unusable. A bad bitmap therefore does not stop the load.
    BITMAP_SIZE_SENT& sent = sizes.bitmaps.emplace_back();
    sent.id = id;
    try {
      std::optional<BITMAP_SIZE> size = sizes_(id);
      sent.known = size.has_value();
      sent.size = size.value_or(BITMAP_SIZE{});
    } catch (const MODULE_ERROR& e) {
      sent.unusable = e.what();
    }
  }
  // The answer holds nothing to keep, but it must be read so that the next request does not get
  // it, and reading it still checks its form.
  reply_use(exchange(wire_message(sizes), "sizing the bitmaps"), "answer", SIZES_DONE{}, [](SIZES_DONE&) {});
}

std::vector<int32_t> module_bitmap_ids_shown(const MODULE_RECORDS& records) {
  // The set removes duplicates and sorts: elements showing 7, 3 and 7 give {3, 7}. Ids gathered
  // before a gauge throws stay in it.
  std::set<int32_t> ids;
  for (GAUGEHDR* gauge : records.gauges) try {
      for (const ELEMENT_NODE& node : element_tree_walk(*gauge).nodes)
        for (int32_t id : element_bitmap_ids(*node.element)) ids.insert(id);
    } catch (const MODULE_ERROR&) {
      // The panel's own load names what is wrong with this gauge.
    }
  return {ids.begin(), ids.end()};
}

// The text starts with a space so that callers can append it directly: 12.5 gives " at flight time
// 12.50 s", and no flight time gives nothing.
std::string REMOTE_HOST::flight_time_text() const {
  if (!flight_time_) return "";
  char text[48];
  std::snprintf(text, sizeof text, " at flight time %.2f s", *flight_time_);
  return text;
}

// RUNNER_FAILED is an answer that reports an error, so it is counted like a good one; RUNNER_LOST
// is no answer and is not. The count goes out as answers_seen with each frame, so it has to match
// what was really read.
template <typename TALK>
std::vector<uint8_t> REMOTE_HOST::runner_talk(const std::string& what, TALK talk) {
  try {
    std::vector<uint8_t> answer = talk();
    ++answers_read_;
    return answer;
  } catch (const RUNNER_FAILED& e) {
    ++answers_read_;
    std::string text = e.what();
    // The runner names the module as it opened it; the user named it so.
    std::string runner_path = runner_->module_path_for_runner(path_);
    // Swaps only a leading path. If path_ is "b/x.dll" and the runner opened "Z:/a/b/x.dll", then
    // "Z:/a/b/x.dll: bad" becomes "b/x.dll: bad".
    if (text.starts_with(runner_path)) text = path_ + text.substr(runner_path.size());
    // Input errors leave here, before a path prefix or the flight time is added.
    if (e.kind == RUNNER_FAILURE::INPUT) throw HOST_INPUT_ERROR(text);
    if (!text.starts_with(path_)) text = path_ + ": " + text;
    // Starts again from e.what(), dropping the text built above, so that the path and the
    // operation come first.
    if (e.kind == RUNNER_FAILURE::INTERNAL) text = path_ + ": its runner failed during " + what + ": " + e.what();
    throw MODULE_ERROR(text + flight_time_text());
  } catch (const RUNNER_LOST& e) {
    // Without last words nothing tells a hang from a crash, so the exception's own text has to do.
    if (!e.last_words) throw MODULE_ERROR(path_ + ": " + e.what() + flight_time_text());
    const RUNNER_LAST_WORDS& words = *e.last_words;
    bool windows = runner_->hello().platform == "windows";
    // Turns the activity in the last words into text, with this host and the name of the request
    // at hand to draw on.
    std::string where = module_activity_text(words.activity, *this, what);
    if (words.hung)
      throw MODULE_ERROR(path_ + ": the module stopped answering " + where + flight_time_text() +
                         ": it ran past its runner's deadline of " + deadline_text(runner_->options().deadline_ms) +
                         ", and gaugehost stopped the runner");
    throw MODULE_ERROR(path_ + ": the module crashed (" + runner_code_text(windows, words.code) + ") " + where +
                       flight_time_text() + "; gaugehost stopped its runner");
  }
}

void REMOTE_HOST::ahead_check(const char* what) const {
  // Answers come back in the order of the requests. With frames unanswered, a new request would
  // read the first frame's answer as its own. This is a mistake of the caller and not of the
  // module, hence logic_error.
  if (!ahead_.empty())
    throw std::logic_error(std::string("gaugehost asked its runner for ") + what + " with frames sent ahead unanswered");
}

std::vector<uint8_t> REMOTE_HOST::exchange(const std::vector<uint8_t>& request, const std::string& what) {
  ahead_check(what.c_str());
  // Set before talking to the runner, so the surfaces also count as stale when the request fails.
  surfaces_stale_ = true;
  return runner_talk(what, [&] { return runner_->request(request, what); });
}

// The use callback runs inside the try, so a protocol_check that fails while a reply is being
// applied is reported in the same way as bytes that cannot be read.
template <typename REPLY, typename USE>
void REMOTE_HOST::reply_use(const std::vector<uint8_t>& bytes, const std::string& what, REPLY reply, USE use) {
  try {
    WIRE_READER r(bytes.data(), bytes.size());
    wire_read(r, reply);
    use(reply);
  } catch (const PROTOCOL_ERROR& e) {
    throw MODULE_ERROR(path_ + ": its runner sent a malformed " + what + " (" + e.what() + ")" + flight_time_text());
  }
}

// Marks the stores as sent while it builds the sync, before anything is written. Each result must
// therefore go into a message: a second call with nothing changed in between returns an empty
// sync.
PANEL_SYNC REMOTE_HOST::sync_out() {
  PANEL_SYNC sync;
  if (tokens_.revision != sent_revision_) {
    sync.has_tokens = true;
    sync.tokens = tokens_list(tokens_);
    sent_revision_ = tokens_.revision;
  }
  // failures_sent_ makes the first sync carry the failures even when the set is empty and so
  // equals the initial sent_failures_.
  if (!failures_sent_ || failures_ != sent_failures_) {
    sync.has_failures = true;
    sync.failures.assign(failures_.begin(), failures_.end());
    sent_failures_ = failures_;
    failures_sent_ = true;
  }
  // The GPS records are compared as portable bytes, where the tokens have a revision number to go
  // by.
  std::vector<uint8_t> gps = gps_portable_bytes(*gps_);
  if (gps != sent_gps_) {
    sync.has_gps = true;
    sync.gps = gps;
    sent_gps_ = std::move(gps);
  }
  return sync;
}

void REMOTE_HOST::changes_take(const PANEL_CHANGES& changes) {
  const PANEL_SYNC& sync = changes.sync;
  // Failures travel one way, from this side to the runner.
  protocol_check(!sync.has_failures, "the runner sent failures");
  if (sync.has_tokens) {
    tokens_apply(tokens_, sync.tokens);
    // The runner already holds these tokens. Without this the new revision would differ from the
    // sent one, and the next sync_out would send the whole list back.
    sent_revision_ = tokens_.revision;
  }
  if (sync.has_gps) {
    gps_portable_apply(*gps_, sync.gps);
    sent_gps_ = sync.gps;
  }
  frames_ = changes.frames;
  if (changes.windows_changed) {
    // visible is matched to windows_ by position, so the counts must agree before the loop indexes
    // both.
    protocol_check(changes.visible.size() == windows_.size(), "the runner's windows are not the panel's");
    for (size_t w = 0; w < windows_.size(); ++w) windows_[w].visible = changes.visible[w];
    layout_revision_ = changes.layout_revision;
  }
  protocol_check(changes.gauges.size() <= gauges_.size(), "the runner names more gauges than the panel has");
  for (const GAUGE_CHANGE& change : changes.gauges) {
    uint32_t g = change.gauge;
    // The list is sparse: in a panel of three gauges it may name gauge 2 alone. The index comes
    // from the runner and is checked before use, as the element index is below.
    protocol_check(g < gauges_.size(), "the runner names gauge " + std::to_string(g) + ", which the panel lacks");
    GAUGE_INSTANCE& gauge = *gauges_[g];
    gauge.updated = change.updated;
    gauge.revision = change.revision;
    protocol_check(change.states.size() <= gauge.states.size(),
                   "the runner names more elements than gauge " + gauge.name + " has");
    for (const ELEMENT_CHANGE& state : change.states) {
      uint32_t e = state.element;
      protocol_check(e < gauge.states.size(), "the runner names element " + std::to_string(e) + " of gauge " +
                                                  gauge.name + ", which it lacks");
      gauge.states[e] = state.state;
    }
  }
}

void REMOTE_HOST::surfaces_take(const SURFACES_DONE& done) {
  for (const SURFACE_CHANGE& change : done.surfaces) {
    uint32_t g = change.gauge, e = change.element;
    // A surface slot may be empty, for an element that draws on none, so the pointer is tested
    // after both indexes.
    protocol_check(g < gauges_.size() && e < gauges_[g]->surfaces.size() && gauges_[g]->surfaces[e],
                   "the runner sent a drawing surface no element has");
    GAUGE_SURFACE& surface = *gauges_[g]->surfaces[e];
    // The copy below computes offsets from the width, so both sides must have the same row length.
    protocol_check(change.width == surface.width() && change.height == surface.height(),
                   "the runner's drawing surface has another size");
    // Only the spans sent are overwritten; other pixels keep their values. At width 100, a span at
    // row 2, x 5 starts at pixel 205.
    for (const SURFACE_SPAN& span : change.spans)
      std::copy(span.pixels.begin(), span.pixels.end(),
                surface.pixels() + static_cast<size_t>(span.row) * change.width + span.x);
  }
}

void REMOTE_HOST::surfaces_fetch() const {
  // With frames sent ahead, the copies are still those of the panel as
  // the last answers left it, which is what a draw before they are
  // settled shows.
  if (!surfaces_stale_) return;
  ahead_check("the drawing surfaces");
  // Logically const: the copies catch up with what the runner holds.
  auto* self = const_cast<REMOTE_HOST*>(this);
  self->reply_use(self->exchange(wire_message(SURFACES_REQUEST{}), "fetching the drawing surfaces"),
                  "set of drawing surfaces", SURFACES_DONE{}, [&](SURFACES_DONE& done) { self->surfaces_take(done); });
  // Must follow the exchange, which sets the flag itself. If the fetch throws, the surfaces stay
  // stale and the next call tries again.
  surfaces_stale_ = false;
}

void REMOTE_HOST::layout_take(const LAYOUT_DONE& done) {
  const WIRE_LAYOUT& layout = done.layout;
  // All table indexes are checked before the old panel is cleared, and the loop below uses them
  // without another check.
  for (size_t g = 0; g < layout.gauges.size(); ++g)
    protocol_check(layout.gauges[g].table_index < records_.gauges.size(),
                   "gauge " + std::to_string(g) + " names no gauge of the module's table");
  gauges_.clear();
  windows_ = layout.windows;
  // Keeps the low 24 bits: 0xFF112233 becomes 0x112233.
  for (PANEL_WINDOW& window : windows_)
    if (window.background) *window.background &= 0xFFFFFF;
  scale_ = layout.scale;
  for (const WIRE_GAUGE& gauge : layout.gauges) {
    try {
      gauges_.push_back(gauge_instance_create(records_.gauges[gauge.table_index], gauge.place, sizes_));
    } catch (const MODULE_ERROR& e) {
      throw MODULE_ERROR(path_ + ": " + e.what());
    }
  }
  screen_measure();
  // Has to come last: changes_take checks its counts and indexes against the windows_ and gauges_
  // just built.
  changes_take(done.changes);
}

void REMOTE_HOST::layout_request(const std::vector<uint8_t>& request, const std::string& what) {
  try {
    // reply_use turns a failed check inside layout_take into a MODULE_ERROR, so a layout that was
    // half applied also reaches the catch below.
    reply_use(exchange(request, what), "layout", LAYOUT_DONE{}, [&](LAYOUT_DONE& done) { layout_take(done); });
  } catch (const MODULE_ERROR&) {
    // No half-made panel stays behind.
    gauges_.clear();
    windows_.clear();
    throw;
  }
}

void REMOTE_HOST::panel_load(const PANEL_CONFIG& config, double scale) {
  // Whoever hands this host a panel has sent it the lines that name its
  // module, by whatever name: --module's file, or a second name of the
  // same file. The runner knows the module by its file's.
  PANEL_CONFIG mine = config;
  for (PANEL_WINDOW_CONFIG& window : mine.windows)
    for (PANEL_GAUGE_CONFIG& gauge : window.gauges) gauge.module = module_file_stem(path_);
  layout_request(wire_message(PANEL_REQUEST{.config = mine, .scale = scale}), "loading the panel");
}

void REMOTE_HOST::gauge_load(const std::string& name, double scale) {
  layout_request(wire_message(GAUGE_REQUEST{.name = name, .scale = scale}), "loading the gauge");
}

void REMOTE_HOST::frame() { frame_request(false); }

std::vector<HOST_CALL> REMOTE_HOST::frame_recorded() { return frame_request(true); }

std::vector<HOST_CALL> REMOTE_HOST::frame_request(bool recorded) {
  std::vector<HOST_CALL> calls;
  FRAME_REQUEST request{.sync = sync_out(), .recorded = recorded, .answers_seen = answers_read_};
  reply_use(exchange(wire_message(request), "a frame"), "frame", FRAME_DONE{.recorded = recorded},
            [&](FRAME_DONE& done) {
              // exchange lets no frame be ahead here, so answers_seen covers all earlier answers
              // and the runner has no ground to decline.
              protocol_check(done.ran, "the runner did not run a frame it had every answer for");
              changes_take(done.changes);
              calls = std::move(done.calls);
            });
  return calls;
}

void REMOTE_HOST::frame_ahead() {
  if (ahead_.size() >= FRAMES_AHEAD_MAX)
    throw std::logic_error("gaugehost sent its runner more frames ahead than it may");
  // Taken before sync_out moves the marks on, since frames_settle needs them to undo this frame's
  // sync.
  SENT before{sent_revision_, sent_failures_, sent_gps_, failures_sent_};
  // answers_seen tells the runner which answers this frame was built with. Two frames queued after
  // answer 10 both say 10; if the first one's answer then changes tokens, the second was made
  // without knowing it and is not run.
  FRAME_REQUEST request{.sync = sync_out(), .answers_seen = answers_read_};
  std::vector<uint8_t> message = wire_message(request);
  // Only queued here; surfaces_ahead or frames_settle does the writing.
  unsent_.insert(unsent_.end(), message.begin(), message.end());
  // After the sync, what was sent is what this side holds.
  ahead_.push_back({std::move(before), {tokens_list(tokens_), tokens_.revision, failures_, sent_gps_}, flight_time_});
}

void REMOTE_HOST::surfaces_ahead() {
  // One surfaces request serves the whole batch, and with no frame ahead surfaces_fetch does the
  // job.
  if (ahead_.empty() || surfaces_ahead_) return;
  std::vector<uint8_t> message = wire_message(SURFACES_REQUEST{});
  unsent_.insert(unsent_.end(), message.begin(), message.end());
  surfaces_ahead_ = true;
  unsent_send();
}

void REMOTE_HOST::unsent_send() {
  if (unsent_.empty()) return;
  try {
    runner_->send(unsent_);
  } catch (const RUNNER_LOST&) {
    // Gone: its last words, if it said any, follow the answers to the
    // frames before, and name the frame it ran last; frames_settle reads
    // them.
  }
  // Cleared after a failed send too, so the same frames are never written twice.
  unsent_.clear();
}

size_t REMOTE_HOST::frames_settle() {
  unsent_send();
  // Emptied before any answer is read, so ahead_ does not keep frames whose answers were dealt
  // with if an exception leaves this method.
  std::vector<AHEAD> ahead = std::move(ahead_);
  ahead_.clear();
  if (!ahead.empty()) surfaces_stale_ = true;
  std::optional<double> now = flight_time_;
  size_t ran = 0;
  bool refused = false;
  for (size_t i = 0; i < ahead.size(); ++i) {
    // What goes wrong is said at the time of its own tick.
    flight_time_ = ahead[i].flight_time;
    try {
      reply_use(runner_talk("a frame", [&] { return runner_->answer("a frame"); }), "frame", FRAME_DONE{},
                [&](FRAME_DONE& done) {
                  // Once one frame has invalidated the rest, each later answer must say it did not
                  // run. It is read and counted, but nothing in it is applied.
                  if (refused) {
                    protocol_check(!done.ran, "the runner ran a frame sent before it had read what changed it");
                    ++frames_not_run_;
                    return;
                  }
                  protocol_check(done.ran, "the runner did not run a frame it had every answer for");
                  ++ran;
                  // With three frames ahead and new tokens in the first answer, the stores return
                  // to their state after frame one, its changes go on top, and frames two and
                  // three are refused: ran is 1 and frames_not_run_ grows by 2. The last frame has
                  // none after it, so nothing is restored.
                  if ((done.changes.sync.has_tokens || done.changes.sync.has_gps) && i + 1 < ahead.size()) {
                    // The frames after were made from stores this answer
                    // changes: they go back to as this frame left them.
                    stores_restore(ahead[i].after, ahead[i + 1].sent_before);
                    refused = true;
                  }
                  changes_take(done.changes);
                });
    } catch (const std::exception&) {
      // The stores as this frame left them; the frames after it were not
      // run, and their answers are read so the conversation goes on.
      if (i + 1 < ahead.size()) stores_restore(ahead[i].after, ahead[i + 1].sent_before);
      // Counts the answers still due: with four frames, a failure at i = 1 and surfaces asked for,
      // 4 - 1 - 1 + 1 = 3.
      size_t left = ahead.size() - i - 1 + (std::exchange(surfaces_ahead_, false) ? 1 : 0);
      for (size_t k = 0; k < left; ++k) try {
          runner_talk("a frame", [&] { return runner_->answer("a frame"); });
        } catch (const std::exception&) {
          break;
        }
      throw;
    }
  }
  flight_time_ = now;
  surfaces_stale_ = true;
  // The surfaces request was written behind the frames, so its answer comes after theirs. It is
  // read with runner_talk because exchange would send a second request.
  if (std::exchange(surfaces_ahead_, false)) {
    reply_use(runner_talk("fetching the drawing surfaces", [&] { return runner_->answer("fetching the drawing surfaces"); }),
              "set of drawing surfaces", SURFACES_DONE{}, [&](SURFACES_DONE& done) { surfaces_take(done); });
    // Frames not run will be made again, and draw anew.
    surfaces_stale_ = refused;
  }
  return ran;
}

// Puts back both the stores and the marks of what was sent. The marks are those from before the
// next frame's sync, so changes that went out with a frame that was not run count as unsent, and
// the next sync_out sends them again.
void REMOTE_HOST::stores_restore(const STORES& stores, const SENT& sent) {
  // Emptied first, since tokens added after the snapshot are not in its list and would otherwise
  // remain.
  tokens_.values.clear();
  for (const TOKEN_VALUE& t : stores.tokens) tokens_.values[t.token] = t.value;
  tokens_.revision = stores.revision;
  failures_ = stores.failures;
  gps_portable_apply(*gps_, stores.gps);
  sent_revision_ = sent.revision;
  sent_failures_ = sent.failures;
  sent_gps_ = sent.gps;
  failures_sent_ = sent.failures_sent;
}

void REMOTE_HOST::press_take(const WIRE_PRESS& wire, PRESS_REPORT& report) {
  // An index of -1 means none. All indexes are checked before report is touched, so a bad reply
  // leaves the caller's report as it was.
  protocol_check(wire.window >= -1 && wire.window < static_cast<int32_t>(windows_.size()), "a press names no window");
  protocol_check(wire.gauge >= -1 && wire.gauge < static_cast<int32_t>(gauges_.size()), "a press names no gauge");
  protocol_check(wire.gauge >= 0 || wire.area < 0, "a press names an area without its gauge");
  if (wire.gauge >= 0)
    protocol_check(wire.area >= -1 && wire.area < static_cast<int32_t>(gauges_[wire.gauge]->areas.areas.size()),
                   "a press names an area its gauge lacks");
  // The plain fields come over whole, then the indexes become pointers into this side's panel:
  // gauge 2 with area -1 gives a gauge pointer and a null area. The pointers last only until
  // another layout replaces windows_ and gauges_.
  report = wire.report;
  report.window = wire.window >= 0 ? &windows_[wire.window] : nullptr;
  report.gauge = wire.gauge >= 0 ? gauges_[wire.gauge].get() : nullptr;
  report.area = wire.area >= 0 ? &gauges_[wire.gauge]->areas.areas[wire.area] : nullptr;
}

PRESS_REPORT REMOTE_HOST::point_request(RUNNER_MESSAGE kind, int32_t x, int32_t y, const std::string& what) {
  PRESS_REPORT report;
  // The sync goes with the point, so the runner handles it with this side's current tokens,
  // failures and GPS records.
  reply_use(exchange(wire_message(POINT_REQUEST{.sync = sync_out(), .x = x, .y = y}, kind), what), "press report",
            PRESS_DONE{}, [&](PRESS_DONE& done) {
              changes_take(done.changes);
              press_take(done.press, report);
            });
  return report;
}

PRESS_REPORT REMOTE_HOST::press_start(int32_t x, int32_t y) {
  return point_request(RUNNER_MESSAGE::PRESS_START, x, y, "a press");
}

void REMOTE_HOST::press_repeat(PRESS_REPORT& press, int32_t at_ms) {
  // A press that does nothing or does not repeat costs no request. The reply overwrites press, so
  // the next call judges by the flags the runner sent last.
  if (!press.acts || !press.repeats) return;
  reply_use(exchange(wire_message(REPEAT_REQUEST{.sync = sync_out(), .at_ms = at_ms}), "a held press"),
            "press report", PRESS_DONE{}, [&](PRESS_DONE& done) {
              changes_take(done.changes);
              press_take(done.press, press);
            });
}

PRESS_REPORT REMOTE_HOST::hover(int32_t x, int32_t y) { return point_request(RUNNER_MESSAGE::HOVER, x, y, "a hover"); }

void REMOTE_HOST::window_visible_set(size_t index, bool visible) {
  if (index >= windows_.size() || windows_[index].visible == visible) return;
  WINDOWS_REQUEST request;
  // Sends the state of all windows, not just the one changed: hiding window 1 of three visible
  // ones sends true, false, true. windows_ itself changes only when the answer is applied by
  // changes_take.
  for (size_t i = 0; i < windows_.size(); ++i) request.visible.push_back(i == index ? visible : windows_[i].visible);
  reply_use(exchange(wire_message(request), "showing or hiding a window"), "answer", CHANGES_DONE{},
            [&](CHANGES_DONE& done) { changes_take(done.changes); });
}
