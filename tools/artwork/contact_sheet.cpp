#include "tools/artwork/contact_sheet.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "host/core/gauge_host.h"
#include "host/render/bitmap_library.h"
#include "host/render/panel_renderer.h"
#include "model/bitmap_catalogue.h"
#include "model/token_names.h"
#include "tools/artwork/artwork_canvas.h"

namespace {

using TOKEN_VALUES = std::vector<std::pair<TOKEN_ID, double>>;

// A moment in flight: 3,450 ft at 29.92, climbing 1,000 ft/min in a
// standard-rate right turn with the ball out, heading east, tracking
// toward a VOR. The turn coordinator's flag token stands at 1, which
// shows its red OFF flag (the gyro unpowered or failed) over an otherwise
// healthy flight, so the sheet shows the flag in its place; gaugehost
// draws the same with --set TURN_FLAG=1. Raw values, as the host hands
// them over; every other token reads 0.
const TOKEN_VALUES IN_FLIGHT = {
    {TOKEN_ALTITUDE, 3450},
    {TOKEN_ALTIMETER_SETTING, 29.92},
    {TOKEN_VERTICAL_SPEED, 1000 * RAW_PER_FOOT_PER_MINUTE},
    {TOKEN_TURN_RATE, 3 * RAW_PER_DEGREE_PER_SECOND},
    {TOKEN_BALL, 20},
    {TOKEN_TURN_FLAG, 1},
    {TOKEN_PITCH, 5},
    {TOKEN_BANK, 20},
    {TOKEN_HEADING, 90},
    {TOKEN_VOR1_COURSE, 30},
    {TOKEN_VOR1_DEVIATION, 0.5},
    {TOKEN_VOR1_GLIDE_SLOPE, -0.3},
    {TOKEN_VOR1_TO_FROM, 1},
    {TOKEN_VOR1_WARNING, 0},
    {TOKEN_VOR1_GLIDE_SLOPE_RECEIVED, 1},
    {TOKEN_VOR2_COURSE, 300},
    {TOKEN_VOR2_DEVIATION, -60},
    {TOKEN_VOR2_TO_FROM, 2},
    {TOKEN_FUEL, 50},
    {TOKEN_FUEL_SELECTOR, 2},
    {TOKEN_OUTSIDE_AIR, 22 * RAW_PER_DEGREE_CELSIUS},
    {TOKEN_TEMPERATURE_UNITS, 1},
    {TOKEN_ELEVATOR_TRIM, 0.2},
    {TOKEN_AILERON, -0.1},
    {TOKEN_ELEVATOR, 0.15},
    {TOKEN_RUDDER, 0.3},
};

// Every instrument at the low and the high end of what it shows, so a
// reviewer sees its marks, stops and windows at the edges: full scale
// either way, the pointers at their scales' ends, the displays at their
// longest numbers. Raw values.
const TOKEN_VALUES LOWEST = {
    {TOKEN_ALTITUDE, 0},
    {TOKEN_ALTIMETER_SETTING, 28.1},
    {TOKEN_VERTICAL_SPEED, -2000 * RAW_PER_FOOT_PER_MINUTE},
    {TOKEN_TURN_RATE, -900},
    {TOKEN_BALL, -127},
    {TOKEN_PITCH, 43},  // nose down
    {TOKEN_BANK, 60},   // left wing down
    {TOKEN_HEADING, 0},
    {TOKEN_VOR1_DEVIATION, -1},
    {TOKEN_VOR1_GLIDE_SLOPE, -1},
    {TOKEN_VOR1_TO_FROM, 1},
    {TOKEN_VOR1_GLIDE_SLOPE_RECEIVED, 1},
    {TOKEN_VOR2_DEVIATION, -128},
    {TOKEN_VOR2_TO_FROM, 1},
    {TOKEN_FUEL, 0},
    {TOKEN_FUEL_SELECTOR, 0},
    {TOKEN_OUTSIDE_AIR, -80 * RAW_PER_DEGREE_CELSIUS},  // "-99" in Fahrenheit
    {TOKEN_TEMPERATURE_UNITS, 0},
    {TOKEN_ELEVATOR_TRIM, -20 * RAW_PER_DEGREE_OF_ARC},
    {TOKEN_AILERON, -20 * RAW_PER_DEGREE_OF_ARC},
    {TOKEN_ELEVATOR, -20 * RAW_PER_DEGREE_OF_ARC},
    {TOKEN_RUDDER, -20 * RAW_PER_DEGREE_OF_ARC},
};

const TOKEN_VALUES HIGHEST = {
    {TOKEN_ALTITUDE, 19990},
    {TOKEN_ALTIMETER_SETTING, 31.5},
    {TOKEN_VERTICAL_SPEED, 2000 * RAW_PER_FOOT_PER_MINUTE},
    {TOKEN_TURN_RATE, 900},
    {TOKEN_BALL, 127},
    {TOKEN_TURN_FLAG, 1},
    {TOKEN_PITCH, -43},  // nose up
    {TOKEN_BANK, -60},   // right wing down
    {TOKEN_HEADING, 359},
    {TOKEN_VOR1_COURSE, 359},
    {TOKEN_VOR1_DEVIATION, 1},
    {TOKEN_VOR1_GLIDE_SLOPE, 1},
    {TOKEN_VOR1_TO_FROM, 2},
    {TOKEN_VOR1_GLIDE_SLOPE_RECEIVED, 1},
    {TOKEN_VOR2_COURSE, 359},
    {TOKEN_VOR2_DEVIATION, 127},
    {TOKEN_VOR2_TO_FROM, 2},
    {TOKEN_FUEL, 75},
    {TOKEN_FUEL_SELECTOR, 3},
    {TOKEN_OUTSIDE_AIR, 999 * RAW_PER_DEGREE_CELSIUS},  // "999"
    {TOKEN_TEMPERATURE_UNITS, 1},
    {TOKEN_ELEVATOR_TRIM, 20 * RAW_PER_DEGREE_OF_ARC},
    {TOKEN_AILERON, 20 * RAW_PER_DEGREE_OF_ARC},
    {TOKEN_ELEVATOR, 20 * RAW_PER_DEGREE_OF_ARC},
    {TOKEN_RUDDER, 20 * RAW_PER_DEGREE_OF_ARC},
};

const TOKEN_VALUES AT_REST = {};

// One column of the sheet: the tokens set (every other one reads 0) and
// how dark it is.
struct SHEET_POSE {
  const char* label;   // under the gauge's name on the sheet
  const char* suffix;  // of the gauge's own picture's file name
  const TOKEN_VALUES* tokens;
  double night;
};

const SHEET_POSE POSES[] = {
    {"at rest", "", &AT_REST, 0},
    {"lowest", "-lowest", &LOWEST, 0},
    {"highest", "-highest", &HIGHEST, 0},
    {"in flight", "-in-flight", &IN_FLIGHT, 0},
    {"in flight, night 0.5", "-night-0.5", &IN_FLIGHT, 0.5},
    {"in flight, night 1", "-night-1", &IN_FLIGHT, 1},
};

const uint32_t PANEL_GREY = 0x4A4E52;

// gaugehost over the module, drawing one gauge at a time over the sheet's
// bitmaps, in one of the poses above; what a pose does not set reads 0.
class SHEET_HOST {
 public:
  explicit SHEET_HOST(const SHEET_SOURCES& sources)
      : module_(sources.module),
        bitmaps_(sources.bitmaps, sources.where),
        host_(module_, bitmaps_.size_lookup()),
        renderer_(bitmaps_, fonts_) {}

  std::vector<std::string> gauge_names() const { return module_.gauge_names(); }

  // The gauge as gaugehost pictures it after its first frame: see-through
  // outside its bitmaps, the size of the gauge at `scale`. Valid until the
  // next call.
  cairo_surface_t* picture(const std::string& name, const SHEET_POSE& pose, double scale) {
    for (const SHEET_POSE& any : POSES)
      for (auto [token, value] : *any.tokens) token_store_set(host_.tokens(), token, 0);
    for (auto [token, value] : *pose.tokens) token_store_set(host_.tokens(), token, value);
    host_.gauge_load(name, scale);
    renderer_.bitmaps_check(host_);
    host_.frame();
    return renderer_.draw(host_, pose.night, true);
  }

  BITMAP_LIBRARY& bitmaps() { return bitmaps_; }

 private:
  MODULE_LIBRARY module_;
  BITMAP_LIBRARY bitmaps_;
  FONT_LIBRARY fonts_;
  GAUGE_HOST host_;
  PANEL_RENDERER renderer_;
};

void paint_at(cairo_t* cr, cairo_surface_t* surface, double x, double y) {
  cairo_set_source_surface(cr, surface, x, y);
  cairo_paint(cr);
}

void checkerboard(cairo_t* cr, double x, double y, double w, double h) {
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  for (int j = 0; j * 8 < h; ++j)
    for (int i = 0; i * 8 < w; ++i)
      fill_rect(cr, x + i * 8, y + j * 8, 8, 8, (i + j) % 2 ? colour_rgb(0x9A9A9A) : colour_rgb(0xC8C8C8));
  cairo_restore(cr);
}

// A bitmap with pure black see-through, as the catalogue part shows it.
cairo_surface_t* keyed(BITMAP_LIBRARY& bitmaps, int32_t id) {
  return bitmaps.scaled(id, BITMAP_FORM::KEYED, 1, 1).surface;
}

void png_write(cairo_surface_t* surface, const std::string& path, const char* what) {
  cairo_surface_flush(surface);
  if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(path + ": cannot write the " + what);
}

}  // namespace

void contact_sheet_write(const SHEET_SOURCES& sources, const std::string& path) {
  SHEET_HOST host(sources);

  // Top: a row per gauge, a column per pose, on a panel grey; below: every
  // bitmap at full size over a checkerboard, labelled with its id and role.
  const int margin = 16, label = 16, cell = 330;
  const int columns = static_cast<int>(std::size(POSES));
  std::vector<std::string> names = host.gauge_names();
  // Each row as high as its gauge.
  std::vector<int> row_top;
  int gauges_height = margin;
  for (const std::string& name : names) {
    row_top.push_back(gauges_height);
    gauges_height += cairo_image_surface_get_height(host.picture(name, POSES[0], 1)) + label + margin;
  }

  struct PLACED {
    const BITMAP_ENTRY* entry;
    int x, y;
  };
  std::vector<PLACED> placed;
  int x = margin, y = gauges_height + margin, row_height = 0, width = columns * cell + margin;
  for (const BITMAP_ENTRY& entry : bitmap_catalogue) {
    if (x + entry.width > width - margin && x > margin) {
      x = margin;
      y += row_height + label + margin;
      row_height = 0;
    }
    placed.push_back({&entry, x, y + label});
    x += std::max(entry.width, 120) + margin;
    row_height = std::max(row_height, entry.height);
  }
  int height = y + row_height + label + 2 * margin;

  CANVAS sheet(width, height);
  cairo_t* cr = sheet.cr();
  fill_rect(cr, 0, 0, width, height, colour_rgb(PANEL_GREY));
  for (size_t i = 0; i < names.size(); ++i)
    for (int column = 0; column < columns; ++column) {
      const SHEET_POSE& pose = POSES[column];
      double gx = margin + column * cell, gy = row_top[i];
      draw_text_centred(cr, "\"" + names[i] + "\" " + pose.label, {gx + cell / 2.0 - margin / 2.0, gy + 6}, 11.0,
                        colour_rgb(0xFFFFFF), FACE_SANS_BOLD);
      paint_at(cr, host.picture(names[i], pose, 1), gx, gy + label);
    }
  for (const PLACED& p : placed) {
    draw_text_centred(cr, std::to_string(p.entry->id) + " " + p.entry->role,
                      {p.x + std::max(p.entry->width, 120) / 2.0, p.y - label / 2.0}, 9.0, colour_rgb(0xFFFFFF),
                      FACE_SANS);
    checkerboard(cr, p.x, p.y, p.entry->width, p.entry->height);
    paint_at(cr, keyed(host.bitmaps(), p.entry->id), p.x, p.y);
  }
  png_write(sheet.surface(), path, "contact sheet");
}

void contact_sheet_write_gauges(const SHEET_SOURCES& sources, const std::string& folder, double scale) {
  SHEET_HOST host(sources);
  for (const SHEET_POSE& pose : POSES)
    for (const std::string& name : host.gauge_names()) {
      cairo_surface_t* drawn = host.picture(name, pose, scale);
      CANVAS picture(cairo_image_surface_get_width(drawn), cairo_image_surface_get_height(drawn));
      fill_rect(picture.cr(), 0, 0, picture.width(), picture.height(), colour_rgb(PANEL_GREY));
      paint_at(picture.cr(), drawn, 0, 0);
      png_write(picture.surface(), folder + "/" + name + pose.suffix + ".png", "picture");
    }
  for (const BITMAP_ENTRY& entry : bitmap_catalogue) {
    CANVAS picture(static_cast<int>(entry.width * scale), static_cast<int>(entry.height * scale));
    cairo_t* cr = picture.cr();
    checkerboard(cr, 0, 0, picture.width(), picture.height());
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, keyed(host.bitmaps(), entry.id), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    png_write(picture.surface(), folder + "/" + std::to_string(entry.id) + "-" + entry.role + ".png", "picture");
  }
}
