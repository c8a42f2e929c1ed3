// render-conform: draws a gauge module's pictures through gaugehost's
// renderer — every gauge at rest and in flight, at two scales, a panel of
// them by day and by night with its mouse areas, and the text of every
// font the renderer ships — and writes each as a PNG. The same source
// builds for Linux against the .so and for Windows against the DLL (run
// under Wine), with the module loaded in-process through gaugehost's core;
// render-compare then holds the pictures side by side, byte for byte.
//
//   render-conform --module LIBRARY --out DIR
//
// The pictures an earlier run left in DIR are removed first, so the folder
// holds this run's alone.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "host/core/gauge_host.h"
#include "host/core/module_library.h"
#include "host/core/module_resources.h"
#include "host/render/bitmap_library.h"
#include "host/render/font_files.h"
#include "host/render/hotspot_painter.h"
#include "host/render/panel_renderer.h"
#include "host/render/png_encode.h"
#include "host/render/text_painter.h"
#include "model/token_names.h"

namespace fs = std::filesystem;

namespace {

struct FLIGHT_STATE {
  const char* name;
  std::vector<std::pair<const char*, double>> values;  // token names, in the pilot's units
  FAILURE_SET failed;
};

// At rest every token reads 0; the others turn every needle, card and
// strip to angles and offsets off the whole degree.
const std::vector<FLIGHT_STATE>& flight_states() {
  static const std::vector<FLIGHT_STATE> states = {
      {"rest", {}, {}},
      {"cruise",
       {{"ALTITUDE", 3000}, {"ALTIMETER_SETTING", 29.92}, {"HEADING", 90}, {"OUTSIDE_AIR", 9},
        {"TEMPERATURE_UNITS", 1}, {"FUEL", 42}, {"FUEL_SELECTOR", 1}, {"VOR1_COURSE", 90}, {"VOR2_COURSE", 270}},
       {}},
      {"climbing-turn",
       {{"ALTITUDE", 4372.5}, {"ALTIMETER_SETTING", 30.07}, {"VERTICAL_SPEED", 850}, {"BANK", 17.3},
        {"PITCH", 6.2}, {"TURN_RATE", 2.7}, {"BALL", -3.1}, {"HEADING", 237.4}, {"OUTSIDE_AIR", -7.6},
        {"FUEL", 12.3}, {"FUEL_SELECTOR", 2}, {"ELEVATOR", -4.4}, {"ELEVATOR_TRIM", 2.2}, {"AILERON", 6.7},
        {"RUDDER", -3.3}, {"VOR1_COURSE", 123.7}, {"VOR1_DEVIATION", 0.37}, {"VOR1_TO_FROM", 1},
        {"VOR1_TO_FROM_FLAG", 1}, {"VOR1_GLIDE_SLOPE", -0.41}, {"VOR1_GLIDE_SLOPE_RECEIVED", 1},
        {"VOR2_COURSE", 301.2}, {"VOR2_DEVIATION", -0.63}, {"VOR2_TO_FROM", 2}},
       {}},
      {"descent",
       {{"ALTITUDE", 12345.6}, {"ALTIMETER_SETTING", 28.81}, {"VERTICAL_SPEED", -1730}, {"BANK", -28.9},
        {"PITCH", -8.4}, {"TURN_RATE", -3.9}, {"BALL", 7.7}, {"HEADING", 359.3}, {"OUTSIDE_AIR", 31.4},
        {"FUEL", 71.9}, {"FUEL_SELECTOR", 3}, {"ELEVATOR", 9.1}, {"ELEVATOR_TRIM", -5.3}, {"AILERON", -11.2},
        {"RUDDER", 8.6}, {"VOR1_COURSE", 7.9}, {"VOR1_DEVIATION", -1.3}, {"VOR1_TO_FROM", 2},
        {"VOR1_TO_FROM_FLAG", 2}, {"VOR1_GLIDE_SLOPE", 0.77}, {"VOR1_GLIDE_SLOPE_RECEIVED", 1},
        {"VOR2_COURSE", 181.4}, {"VOR2_DEVIATION", 0.29}, {"VOR2_TO_FROM", 1}},
       {}},
      {"failed",
       {{"ALTITUDE", 2210}, {"VERTICAL_SPEED", 400}, {"BANK", 9}, {"HEADING", 45.5}, {"FUEL", 30},
        {"VOR1_TO_FROM", 1}, {"VOR1_TO_FROM_FLAG", 1}, {"TURN_FLAG", 1}},
       {FAIL_PITOT_STATIC, FAIL_PANEL_POWER, FAIL_ATTITUDE}},
  };
  return states;
}

// Needles turn at most so far a frame; this many frames bring every one
// to its value.
constexpr int SETTLING_FRAMES = 120;

void state_apply(PANEL_HOST& host, const FLIGHT_STATE& state) {
  for (const TOKEN_NAME& token : TOKEN_NAMES) token_store_set(host.tokens(), token.token, 0);
  for (const auto& [name, value] : state.values) {
    const TOKEN_NAME* token = token_name_find(name);
    if (!token) throw std::runtime_error(std::string("no token ") + name);
    token_store_set(host.tokens(), token->token, value * token->raw_per_unit);
  }
  host.failures() = state.failed;
  for (int i = 0; i < SETTLING_FRAMES; ++i) host.frame();
}

// A state along a sweep from one end of every scale to the other, at
// steps that land between whole degrees and pixels, for the sweep sheets.
FLIGHT_STATE sweep_state(double t) {
  return {"sweep",
          {{"ALTITUDE", 137 + 9871.3 * t}, {"ALTIMETER_SETTING", 28.1 + 2.7 * t}, {"VERTICAL_SPEED", -1900 + 3800 * t},
           {"BANK", -41 + 83.3 * t}, {"PITCH", -14.2 + 27.9 * t}, {"TURN_RATE", -4.1 + 8.3 * t},
           {"BALL", -9.3 + 18.9 * t}, {"HEADING", 3.7 + 356.1 * t}, {"OUTSIDE_AIR", -31 + 77.7 * t},
           {"FUEL", 75.3 * t}, {"ELEVATOR", -12 + 23.3 * t}, {"ELEVATOR_TRIM", 6.1 - 12.9 * t},
           {"AILERON", 14.7 - 29.1 * t}, {"RUDDER", -17.3 + 33.3 * t}, {"VOR1_COURSE", 359.9 * t},
           {"VOR1_DEVIATION", -1.1 + 2.3 * t}, {"VOR1_TO_FROM", 1}, {"VOR1_TO_FROM_FLAG", 1},
           {"VOR1_GLIDE_SLOPE", 1.1 - 2.3 * t}, {"VOR1_GLIDE_SLOPE_RECEIVED", 1}, {"VOR2_COURSE", 271.3 - 263.9 * t},
           {"VOR2_DEVIATION", 0.9 - 1.9 * t}, {"VOR2_TO_FROM", 2}},
          {}};
}
constexpr int SWEEP_COLUMNS = 8, SWEEP_ROWS = 6;

// Every gauge of the module on one window, in rows of five.
PANEL_CONFIG panel_of(const MODULE_LIBRARY& module) {
  PANEL_WINDOW_CONFIG window{.ident = "MAIN_PANEL", .width = 960, .height = 600, .background = 0x2E3034};
  int index = 0;
  for (const std::string& gauge : module.gauge_names()) {
    window.gauges.push_back({.module = module_file_stem(module.path()), .gauge = gauge,
                             .x = 10 + index % 5 * 190, .y = 10 + index / 5 * 195, .width = 150});
    ++index;
  }
  return {.source = "render-conform panel", .windows = {window}};
}

// A font at the sizes and placements string elements and labels use, on
// a clear background and on a filled one.
void text_sheet_paint(cairo_t* cr, FONT_LIBRARY& fonts, const std::string& family, uint32_t weight) {
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.12);
  cairo_paint(cr);
  const uint32_t flags[] = {0, DRAW_TEXT_CENTER | DRAW_TEXT_VCENTER, DRAW_TEXT_RIGHT | DRAW_TEXT_BOTTOM};
  const double heights[] = {8, 11, 13.5, 19, 27, 41};
  double y = 4;
  for (double height : heights) {
    double x = 4;
    for (uint32_t flag : flags) {
      TEXT_BOX box{.x = x, .y = y, .width = 200, .height = height + 4, .foreground = 0xF0E0A0,
                   .background = flag ? 0x203040u : 0u, .background_clear = flag == 0,
                   .draw_text_flags = flag};
      text_paint(cr, fonts.face(family, weight), box, "-12\u00B0C 0123456789 TO FR OFF \u00E9\u00E0\u00FC AWgjy");
      x += 204;
    }
    y += height + 8;
  }
}

// What the value stage gave each element of the host's gauges, the
// doubles in hexadecimal: a picture that differs while these agree is the
// renderer's doing.
void states_write(std::FILE* out, const std::string& picture, const PANEL_HOST& host) {
  for (const auto& gauge : host.gauges())
    for (size_t i = 0; i < gauge->states.size(); ++i) {
      const ELEMENT_STATE& e = gauge->states[i];
      std::fprintf(out, "%s %s %zu: %s angle %a x %a y %a rotation %a frame %d text \"%s\"\n", picture.c_str(),
                   gauge->name.c_str(), i, e.visible ? "shown" : "hidden", e.angle, e.x, e.y, e.rotation, e.frame,
                   e.text.c_str());
    }
}

void picture_write(cairo_surface_t* picture, const fs::path& file) {
  std::string bytes = png_encode(picture, file.filename().string());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

void usage(const char* program) {
  std::fprintf(stderr, "usage: %s --module LIBRARY --out DIR\n", program);
}

}  // namespace

int main(int argc, char** argv) {
  std::string module_path, out;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string arg = argv[i];
    if (arg == "--module")
      module_path = argv[i + 1];
    else if (arg == "--out")
      out = argv[i + 1];
    else
      module_path.clear(), i = argc;
  }
  if (module_path.empty() || out.empty() || argc != 5) {
    usage(argv[0]);
    return 2;
  }
  try {
    fs::create_directories(out);
    for (const fs::directory_entry& entry : fs::directory_iterator(out)) {
      std::string name = entry.path().filename().string();
      if (entry.path().extension() == ".png" &&
          (name.starts_with("gauge-") || name.starts_with("sweep-") || name.starts_with("panel-") ||
           name.starts_with("text-")))
        fs::remove(entry.path());
    }
    MODULE_LIBRARY module(module_path);
    MODULE_RESOURCES resources(module);
    BITMAP_LIBRARY bitmaps(bitmap_source_of(resources), module_path);
    FONT_LIBRARY fonts;
    GAUGE_HOST host(module, bitmaps.size_lookup());
    int pictures = 0;
    std::FILE* states = std::fopen((fs::path(out) / "states.txt").string().c_str(), "wb");
    if (!states) throw std::runtime_error("cannot write " + (fs::path(out) / "states.txt").string());

    for (const std::string& gauge : module.gauge_names())
      for (double scale : {1.0, 1.37})
        for (const FLIGHT_STATE& state : flight_states()) {
          // A renderer per picture: each starts from empty caches, as a
          // command does.
          PANEL_RENDERER renderer(bitmaps, fonts);
          host.gauge_load(gauge, scale);
          state_apply(host, state);
          char name[160];
          std::snprintf(name, sizeof name, "gauge-%s-%s-x%.2f.png", gauge.c_str(), state.name, scale);
          picture_write(renderer.draw(host), fs::path(out) / name);
          states_write(states, name, host);
          ++pictures;
        }

    // Each gauge along the sweep, one cell a step: turned needles and
    // cards at hundreds of angles.
    for (const std::string& gauge : module.gauge_names()) {
      PANEL_RENDERER renderer(bitmaps, fonts);
      host.gauge_load(gauge, 1.0);
      int width = host.screen_width(), height = host.screen_height();
      cairo_surface_t* sheet =
          cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width * SWEEP_COLUMNS, height * SWEEP_ROWS);
      cairo_t* cr = cairo_create(sheet);
      for (int cell = 0; cell < SWEEP_COLUMNS * SWEEP_ROWS; ++cell) {
        state_apply(host, sweep_state(cell / (SWEEP_COLUMNS * SWEEP_ROWS - 1.0)));
        states_write(states, "sweep-" + gauge + "-" + std::to_string(cell), host);
        cairo_set_source_surface(cr, renderer.draw(host), cell % SWEEP_COLUMNS * width, cell / SWEEP_COLUMNS * height);
        cairo_paint(cr);
      }
      cairo_destroy(cr);
      picture_write(sheet, fs::path(out) / ("sweep-" + gauge + ".png"));
      cairo_surface_destroy(sheet);
      ++pictures;
    }

    for (const auto& [name, scale, night] : {std::tuple{"panel-day", 1.0, 0.0}, {"panel-night", 0.8, 0.65}}) {
      PANEL_RENDERER renderer(bitmaps, fonts);
      host.panel_load(panel_of(module), scale);
      state_apply(host, flight_states()[2]);
      cairo_surface_t* copy = nullptr;
      picture_write(hotspots_over_copy(renderer.draw(host, night), copy, host, fonts),
                    fs::path(out) / (std::string(name) + ".png"));
      cairo_surface_destroy(copy);
      ++pictures;
    }

    std::set<std::string> drawn;
    for (const char* family : {"DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif", "Liberation Mono",
                               "Liberation Sans", "Liberation Sans Narrow", "Liberation Serif"})
      for (uint32_t weight : {400u, 700u}) {
        std::string file = font_file_name(family, weight);
        cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 616, 170);
        cairo_t* cr = cairo_create(sheet);
        text_sheet_paint(cr, fonts, family, weight);
        cairo_destroy(cr);
        picture_write(sheet, fs::path(out) / ("text-" + file.substr(0, file.find('.')) + ".png"));
        cairo_surface_destroy(sheet);
        drawn.insert(file);
        ++pictures;
      }
    for (const std::string& file : font_file_names())
      if (!drawn.count(file)) throw std::runtime_error("no text sheet shows " + file);
    if (std::fclose(states) != 0) throw std::runtime_error("cannot write states.txt");
    std::printf("render-conform: %d pictures of %s in %s\n", pictures, module_path.c_str(), out.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "render-conform: %s\n", e.what());
    return 1;
  }
  return 0;
}
