#include "host/report/flight_run.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "host/core/host_error.h"
#include "host/render/hotspot_painter.h"
#include "host/report/contact_sheet.h"
#include "host/report/flight_page.h"
#include "host/report/flight_states.h"
#include "host/report/frame_delta.h"
#include "host/report/frame_writer.h"
#include "host/report/serial_worker.h"
#include "host/sim/flight_player.h"
#include "host/system/paths.h"

namespace {

// The frames whose states may wait for their text (each counted as 1): a
// few seconds of the flight.
constexpr size_t STATES_QUEUED_MAX = 64;

std::string frame_name(int64_t index) {
  char name[48];
  std::snprintf(name, sizeof name, "frames/frame-%05lld.png", static_cast<long long>(index));
  return name;
}

std::string change_name(int64_t index) {
  char name[48];
  std::snprintf(name, sizeof name, "replay/change-%05lld.png", static_cast<long long>(index));
  return name;
}

// A frame's entry in the recording: null when nothing changed, else its
// picture and regions, each region as x, y, width, height, from_x, from_y.
nlohmann::json change_json(const FRAME_DELTA& delta, const std::string& picture) {
  // Null rather than a skipped entry, so that entry i of the list stays frame i.
  if (delta.regions.empty()) return nullptr;
  return {{"picture", picture}, {"key", delta.key}, {"regions", frame_delta_regions(delta)}};
}

// A gauge name as a file name: letters, digits, "-" and "_" kept.
std::string file_stem(const std::string& name) {
  std::string out;
  // The cast is needed because isalnum is undefined for a negative char. "Fuel Qty/L" becomes
  // "Fuel_Qty_L".
  for (char c : name) out += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
  return out.empty() ? "gauge" : out;
}

struct SHEET {
  std::string name;
  std::string file;
  std::vector<size_t> instances;  // in panel order
  size_t sheet;                   // in the sheet writer
};

}  // namespace

FLIGHT_RUN_RESULT flight_run(PANEL_HOST& host, PANEL_RENDERER& renderer, FONT_LIBRARY& fonts,
                             const SCENARIO& scenario, const FLIGHT_RUN_OPTIONS& options,
                             const RUN_DIRECTORY& out, const FLIGHT_PROGRESS& progress) {
  if (options.fps < 1 || options.fps > FLIGHT_FPS_MAX)
    throw HOST_INPUT_ERROR("--fps must be from 1 to " + std::to_string(FLIGHT_FPS_MAX));
  FLIGHT_PLAYER player(host, scenario, flight_ticks_per_second(options.fps));
  int64_t per_frame = player.ticks_per_second() / options.fps;
  // Pictures from 0 s on, the last at or after the scenario's end.
  int64_t last_frame = (player.last_tick() + per_frame - 1) / per_frame;
  int64_t frames = last_frame + 1;

  if (options.frames) out.directory_make("frames");
  out.directory_make("replay");
  out.directory_make("contact");
  FRAME_WRITER writer;
  FRAME_DELTA_ENCODER encoder;
  int64_t key_every = int64_t{FLIGHT_KEY_SECONDS} * options.fps;
  nlohmann::json changes = nlohmann::json::array();

  // One sheet per gauge name, from whichever of its instances shows,
  // written as the flight goes, each to a file named for its gauge.
  CONTACT_SHEET_WRITER sheet_writer;
  std::vector<SHEET> sheets;
  std::map<std::string, size_t> sheet_of;
  std::set<std::string> files;
  for (const PANEL_WINDOW& window : host.windows())
    for (size_t index : window.gauges) {
      const GAUGE_INSTANCE& gauge = *host.gauges()[index];
      auto [found, added] = sheet_of.try_emplace(gauge.name, sheets.size());
      if (added) {
        std::string stem = file_stem(gauge.name), file = "contact/" + stem + ".png";
        for (int n = 2; !files.insert(file).second; ++n) file = "contact/" + stem + "-" + std::to_string(n) + ".png";
        sheets.push_back({gauge.name, file, {},
                          sheet_writer.sheet_add(gauge.name, gauge.width, gauge.height, options.sheet_columns,
                                                 options.sheet_cells, out.path(file))});
      }
      sheets[found->second].instances.push_back(index);
    }
  int cells = std::max(1, options.sheet_cells);
  auto cell_frame = [&](int cell) {
    return cells == 1 ? 0 : static_cast<int64_t>(std::llround(static_cast<double>(cell) * last_frame / (cells - 1)));
  };
  int next_cell = 0;

  // Every frame's state goes to a file of its own as the run goes, and
  // into flight.json at the end: a long flight's states need not fit in
  // memory.
  const std::string states_part = "flight-states.part";
  std::ofstream states(path_of(out.path(states_part)), std::ios::binary);
  auto states_fail = [&] {
    throw HOST_INPUT_ERROR(out.target() + "/flight.json: cannot write the flight's states: " +
                           std::strerror(errno ? errno : EIO));
  };
  if (!states) states_fail();
  // Made into text on a thread of their own, from what each frame showed.
  SERIAL_WORKER state_writer(STATES_QUEUED_MAX);

  FLIGHT_RUN_RESULT result;
  std::vector<std::string> names;
  HOTSPOT_OVERLAY marked;
  std::vector<uint8_t> whole;  // the frame, for --frames
  // The ticks up to a frame, their answers waited for only where the
  // frame is drawn.
  auto fly_to = [&](int64_t frame) {
    while (player.next_tick() <= frame * per_frame) options.frames_ahead ? player.tick_ahead() : player.tick();
  };
  fly_to(0);
  for (int64_t frame = 0; frame < frames; ++frame) {
    if (options.cancel && options.cancel->load()) throw FLIGHT_INTERRUPTED();
    player.settle();
    host.surfaces_fetch();
    state_writer.add([&states, first = frame == 0, state = flight_state_of(host, static_cast<double>(frame) / options.fps)] {
      states << (first ? "" : ",\n") << flight_state_json(state).dump();
    }, 1);
    // The next frame's ticks that need no answer fly in the runner while
    // this one is drawn from the panel as they found it; the rest, below.
    if (frame + 1 < frames && options.frames_ahead) {
      while (player.next_tick() <= (frame + 1) * per_frame && !player.tick_waits()) player.tick_ahead();
      if (player.next_tick() > (frame + 1) * per_frame) host.surfaces_ahead();
    }
    cairo_surface_t* written = renderer.draw(host, options.night);
    SCREEN_DAMAGE damage = renderer.stats().damage;
    if (options.hotspots) written = marked.over(written, damage, host, fonts);
    while (next_cell < cells && cell_frame(next_cell) == frame) {
      for (SHEET& sheet : sheets) {
        cairo_surface_t* layer = nullptr;
        for (size_t index : sheet.instances) {
          bool shown = false;
          for (const PANEL_WINDOW& window : host.windows())
            for (size_t g : window.gauges) shown |= g == index && window.visible;
          if (shown && (layer = renderer.gauge_layer(index))) break;
        }
        sheet_writer.cell_add(sheet.sheet, layer, static_cast<double>(frame) / options.fps);
      }
      ++next_cell;
    }
    // Nothing below reads the panel: the next frame's ticks fly while this
    // one is recorded.
    if (frame + 1 < frames) {
      fly_to(frame + 1);
      host.surfaces_ahead();
    }
    int32_t w = cairo_image_surface_get_width(written), h = cairo_image_surface_get_height(written);
    if (options.frames) picture_rgb_update(written, damage, whole);
    if (frame == 0 && options.frames && options.warn) {
      // The first frame, compressed as every frame is, times their number.
      uint64_t estimate = png_rgb_encode(frame_name(0), w, h, whole.data()).size() * static_cast<uint64_t>(frames);
      if (estimate > FLIGHT_FRAMES_WARN_BYTES) {
        char text[160];
        std::snprintf(text, sizeof text, "the %lld frames will take about %.1f GB; a lower --fps or a shorter "
                      "scenario takes less", static_cast<long long>(frames), estimate / 1e9);
        options.warn(text);
      }
    }
    FRAME_DELTA change = encoder.encode(written, damage, frame % key_every == 0);
    changes.push_back(change_json(change, change_name(frame)));
    if (options.frames) {
      names.push_back(frame_name(frame));
      writer.add(whole, w, h, out.path(names.back()));
    }
    if (!change.regions.empty())
      writer.add(std::move(change.rgb), change.width, change.height, out.path(change_name(frame)));
    result.width = w;
    result.height = h;
    if (progress) progress(frame + 1, frames);
  }
  writer.finish();
  sheet_writer.finish();
  state_writer.finish();
  result.frames = frames;
  result.frame_bytes = writer.bytes_written();

  FLIGHT_PAGE page;
  page.title = scenario.name.empty() ? "gaugehost flight" : scenario.name;
  page.description = scenario.description;
  page.scenario_source = scenario.source;
  page.panel_source = options.panel_source;
  page.module = options.module;
  page.modules = options.modules;
  page.width = result.width;
  page.height = result.height;
  page.fps = options.fps;
  page.ticks_per_second = player.ticks_per_second();
  page.duration = scenario.duration_ms / 1000.0;
  page.hotspots = options.hotspots;
  page.frames = names;
  page.frame_count = frames;
  page.key_every = key_every;
  page.changes = std::move(changes);
  page.presses = &player.presses();
  page.events = &player.events();
  for (SHEET& sheet : sheets) page.sheets.emplace_back(sheet.name, sheet.file);
  result.sheets = static_cast<int>(sheets.size());
  nlohmann::json data = flight_page_data(page);
  out.file_write("index.html", flight_page_html(data));
  out.file_write("replay.js", flight_page_replay_script());
  states.close();
  if (!states) states_fail();
  {
    // The page's data with "states" added as its last member, and the
    // recording's many numbers on one line rather than one a line.
    nlohmann::json replay = std::move(data["replay"]);
    data.erase("replay");
    std::string head = data.dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
    head.pop_back();  // the closing brace
    while (!head.empty() && std::isspace(static_cast<unsigned char>(head.back()))) head.pop_back();
    std::ofstream json(path_of(out.path("flight.json")), std::ios::binary);
    std::ifstream part(path_of(out.path(states_part)), std::ios::binary);
    json << head << ",\n \"replay\": " << replay.dump() << ",\n \"states\": [\n";
    if (frames) json << part.rdbuf();
    json << "\n ]\n}\n";
    json.close();
    if (!json || part.bad()) states_fail();
  }
  std::error_code ignored;
  std::filesystem::remove(path_of(out.path(states_part)), ignored);
  return result;
}
