#include "tools/artwork/contact_sheet.h"

#include "host/core/gauge_surface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>

#include "model/bitmap_catalogue.h"
#include "model/token_names.h"
#include "module/linkage.h"
#include "platform/win32.h"
#include "tools/artwork/artwork_canvas.h"
#include "tools/artwork/gauge_geometry.h"

namespace {

// The token values the gauges are composed with: none (all 0) at rest, or
// a moment in flight.
std::map<uint32_t, double>& pose() {
  static std::map<uint32_t, double> values;
  return values;
}

void var_set(MODULE_VAR& var) {
  auto found = pose().find(var.token);
  double value = found == pose().end() ? 0.0 : found->second;
  std::memset(&var.value, 0, sizeof var.value);
  // The enumerated tokens hold integers, the rest doubles, as the host hands them over.
  if (token_is_enumerated(var.token)) {
    int32_t n = static_cast<int32_t>(value);
    std::memcpy(&var.value, &n, sizeof n);
  } else {
    std::memcpy(&var.value, &value, sizeof value);
  }
}

// A host service table for composing: variables read the pose and no
// named variable exists.
void GAUGE_CALL rest_lookup_var(MODULE_VAR* var) { var_set(*var); }
void GAUGE_CALL rest_initialize_var_by_name(MODULE_VAR* var, const char*) { var->variable = nullptr; }

PANELS* rest_panels() {
  static PANELS panels = [] {
    PANELS p{};
    p.lookup_var = rest_lookup_var;
    p.initialize_var_by_name = rest_initialize_var_by_name;
    return p;
  }();
  return &panels;
}

// A bitmap as a cairo surface; with image flag 0x1 pure black is clear.
class BITMAP_SURFACES {
 public:
  explicit BITMAP_SURFACES(const BITMAP_SOURCE& source) : source_(source) {}
  ~BITMAP_SURFACES() {
    for (auto& [key, surface] : surfaces_) cairo_surface_destroy(surface);
  }

  cairo_surface_t* get(int32_t id, bool keyed) {
    auto key = std::make_pair(id, keyed);
    auto found = surfaces_.find(key);
    if (found != surfaces_.end()) return found->second;
    std::optional<MODULE_BITMAP> bitmap = source_(id);
    if (!bitmap) throw std::runtime_error("bitmap " + std::to_string(id) + " is missing");
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmap->width, bitmap->height);
    uint8_t* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < bitmap->height; ++y)
      for (int x = 0; x < bitmap->width; ++x) {
        uint32_t rgb = bitmap->pixels[static_cast<size_t>(y) * bitmap->width + x];
        *reinterpret_cast<uint32_t*>(data + y * stride + 4 * x) = keyed && rgb == 0 ? 0 : 0xFF000000 | rgb;
      }
    cairo_surface_mark_dirty(surface);
    surfaces_[key] = surface;
    return surface;
  }

  // The mask's window as an alpha mask: opaque where the mask is pure black.
  cairo_surface_t* window(int32_t mask_id) {
    auto found = windows_.find(mask_id);
    if (found != windows_.end()) return found->second;
    cairo_surface_t* mask = get(mask_id, false);
    int w = cairo_image_surface_get_width(mask), h = cairo_image_surface_get_height(mask);
    cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    const uint8_t* in = cairo_image_surface_get_data(mask);
    uint8_t* out = cairo_image_surface_get_data(window);
    int in_stride = cairo_image_surface_get_stride(mask), out_stride = cairo_image_surface_get_stride(window);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        out[y * out_stride + x] =
            (*reinterpret_cast<const uint32_t*>(in + y * in_stride + 4 * x) & 0xFFFFFF) == 0 ? 255 : 0;
    cairo_surface_mark_dirty(window);
    windows_[mask_id] = window;
    return window;
  }

 private:
  const BITMAP_SOURCE& source_;
  std::map<std::pair<int32_t, bool>, cairo_surface_t*> surfaces_;
  std::map<int32_t, cairo_surface_t*> windows_;
};

template <typename ELEMENT>
ELEMENT* element_as(const ELEMENT_HEADER* header) {
  return reinterpret_cast<ELEMENT*>(const_cast<ELEMENT_HEADER*>(header));
}

template <typename ELEMENT, typename CALLBACK>
double axis_value(ELEMENT* element, CALLBACK callback, const MODULE_VAR& var) {
  return callback ? callback(element) : module_var_number(var);
}

NEEDLE_GEOMETRY needle_of(const ELEMENT_NEEDLE& needle) {
  NEEDLE_GEOMETRY g;
  g.pivot = pixel_centre(needle.header.position.x, needle.header.position.y);
  g.pivot_in_bitmap = pixel_centre(needle.header.offset.x, needle.header.offset.y);
  for (uint32_t i = 0; i < needle.calibration_points; ++i) {
    POINT2 p = pixel_centre(needle.calibration[i].point.x, needle.calibration[i].point.y);
    POINT2 d = p - g.pivot;
    g.marks.push_back({p, needle.calibration[i].value, dial_angle(g.pivot, p), std::hypot(d.x, d.y)});
  }
  return g;
}

void paint_at(cairo_t* cr, cairo_surface_t* surface, double x, double y) {
  cairo_set_source_surface(cr, surface, x, y);
  cairo_paint(cr);
}

// The moving map draws itself into a surface the host hands it.
void flight_map_paint(cairo_t* cr, const GAUGE_DATA& gauge, const ELEMENT_HEADER* element) {
  auto* surface = element_as<ELEMENT_STATIC_IMAGE>(element);
  BITMAP_SIZE size = bitmap_size(element->bitmap_id);
  GAUGE_SURFACE drawing(size.width, size.height);
  surface->image = drawing.image();
  surface->hdc = drawing.hdc();
  gauge.header->callback(const_cast<GAUGEHDR*>(gauge.header), static_cast<int32_t>(SERVICE_PRE_DRAW), 0);
  surface->image = nullptr;
  surface->hdc = nullptr;

  cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.width, size.height);
  uint8_t* data = cairo_image_surface_get_data(picture);
  int stride = cairo_image_surface_get_stride(picture);
  for (int y = 0; y < size.height; ++y)
    std::memcpy(data + y * stride, drawing.pixels() + y * size.width, 4 * size.width);
  cairo_surface_mark_dirty(picture);
  paint_at(cr, picture, element->position.x, element->position.y);
  cairo_surface_destroy(picture);
}

// Fills an element's token variables from the pose, as the host does.
void element_vars_set(const ELEMENT_HEADER* e) {
  switch (e->kind) {
    case ELEMENT_TYPE_NEEDLE: var_set(element_as<ELEMENT_NEEDLE>(e)->source); break;
    case ELEMENT_TYPE_ICON: var_set(element_as<ELEMENT_ICON>(e)->source); break;
    case ELEMENT_TYPE_SLIDER:
      var_set(element_as<ELEMENT_SLIDER>(e)->source_x);
      var_set(element_as<ELEMENT_SLIDER>(e)->source_y);
      break;
    case ELEMENT_TYPE_MOVING_IMAGE:
      var_set(element_as<ELEMENT_MOVING_IMAGE>(e)->source_x);
      var_set(element_as<ELEMENT_MOVING_IMAGE>(e)->source_y);
      break;
    case ELEMENT_TYPE_SPRITE:
      var_set(element_as<ELEMENT_SPRITE>(e)->source_x);
      var_set(element_as<ELEMENT_SPRITE>(e)->source_y);
      var_set(element_as<ELEMENT_SPRITE>(e)->source_rotation);
      break;
    case ELEMENT_TYPE_STRING:
      for (MODULE_VAR& var : element_as<ELEMENT_STRING>(e)->source) var_set(var);
      break;
    default: break;
  }
}

// Draws one gauge as the host would with its variables at the pose.
void gauge_compose(cairo_t* cr, BITMAP_SURFACES& bitmaps, const GAUGE_DATA& gauge) {
  for (const ELEMENT_HEADER* e : gauge.elements) element_vars_set(e);
  for (const ELEMENT_HEADER* e : gauge.elements) {
    bool keyed = e->image_flags & IMAGE_TRANSPARENT;
    cairo_save(cr);
    switch (e->kind) {
      case ELEMENT_TYPE_STATIC_IMAGE:
        if (e->image_flags & IMAGE_CREATE_DC && gauge.header->callback)
          flight_map_paint(cr, gauge, e);
        else
          paint_at(cr, bitmaps.get(e->bitmap_id, keyed), e->position.x, e->position.y);
        break;
      case ELEMENT_TYPE_NEEDLE: {
        auto* needle = element_as<ELEMENT_NEEDLE>(e);
        double value = axis_value(needle, needle->callback, needle->source);
        NEEDLE_GEOMETRY g = needle_of(*needle);
        cairo_translate(cr, g.pivot.x, g.pivot.y);
        cairo_rotate(cr, cairo_angle(g.angle_for(value)));
        paint_at(cr, bitmaps.get(e->bitmap_id, keyed), -g.pivot_in_bitmap.x, -g.pivot_in_bitmap.y);
        break;
      }
      case ELEMENT_TYPE_SLIDER: {
        auto* slider = element_as<ELEMENT_SLIDER>(e);
        double x = axis_value(slider, slider->callback_x, slider->source_x) * slider->scale_x;
        double y = axis_value(slider, slider->callback_y, slider->source_y) * slider->scale_y;
        paint_at(cr, bitmaps.get(e->bitmap_id, keyed), e->position.x + x, e->position.y + y);
        break;
      }
      case ELEMENT_TYPE_ICON: {
        auto* icon = element_as<ELEMENT_ICON>(e);
        double frame = axis_value(icon, icon->callback, icon->source);
        if (frame >= 0 && frame < icon->frames)
          paint_at(cr, bitmaps.get(e->bitmap_id + static_cast<int32_t>(frame), keyed), e->position.x, e->position.y);
        break;
      }
      case ELEMENT_TYPE_MOVING_IMAGE: {
        auto* moving = element_as<ELEMENT_MOVING_IMAGE>(e);
        BITMAP_SIZE strip = bitmap_size(e->bitmap_id), window = bitmap_size(e->bitmap_id + 1);
        auto along = [](double value, double lo, double hi, int travel) {
          return hi == lo ? 0.0 : std::clamp((value - lo) / (hi - lo), 0.0, 1.0) * travel;
        };
        double x = along(axis_value(moving, moving->callback_x, moving->source_x), moving->min_x, moving->max_x,
                         strip.width - window.width);
        double y = along(axis_value(moving, moving->callback_y, moving->source_y), moving->min_y, moving->max_y,
                         strip.height - window.height);
        cairo_push_group(cr);
        paint_at(cr, bitmaps.get(e->bitmap_id, keyed), e->position.x - x, e->position.y - y);
        cairo_pattern_t* strip_group = cairo_pop_group(cr);
        cairo_set_source(cr, strip_group);
        cairo_mask_surface(cr, bitmaps.window(e->bitmap_id + 1), e->position.x, e->position.y);
        cairo_pattern_destroy(strip_group);
        paint_at(cr, bitmaps.get(e->bitmap_id + 1, true), e->position.x, e->position.y);
        break;
      }
      case ELEMENT_TYPE_SPRITE: {
        auto* sprite = element_as<ELEMENT_SPRITE>(e);
        BITMAP_SIZE texture = bitmap_size(e->bitmap_id);
        double x = axis_value(sprite, sprite->callback_x, sprite->source_x) * sprite->scale_x;
        double y = axis_value(sprite, sprite->callback_y, sprite->source_y) * sprite->scale_y;
        double turn = axis_value(sprite, sprite->callback_rotation, sprite->source_rotation) * sprite->scale_rotation;
        cairo_push_group(cr);
        POINT2 centre = pixel_centre(e->offset.x, e->offset.y);
        cairo_translate(cr, centre.x, centre.y);
        cairo_rotate(cr, -turn * std::numbers::pi / 180.0);  // counterclockwise for positive values
        cairo_scale(cr, 1.0 / sprite->texture_scale_x, 1.0 / sprite->texture_scale_y);
        cairo_translate(cr, x, y);
        cairo_set_source_surface(cr, bitmaps.get(e->bitmap_id, keyed), -texture.width / 2.0, -texture.height / 2.0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        cairo_paint(cr);
        cairo_pattern_t* texture_group = cairo_pop_group(cr);
        cairo_set_source(cr, texture_group);
        cairo_mask_surface(cr, bitmaps.window(e->bitmap_id + 1), e->position.x, e->position.y);
        cairo_pattern_destroy(texture_group);
        paint_at(cr, bitmaps.get(e->bitmap_id + 1, true), e->position.x, e->position.y);
        break;
      }
      case ELEMENT_TYPE_STRING: {
        auto* string = element_as<ELEMENT_STRING>(e);
        char text[64] = {};
        string->text = text;
        if (string->callback) string->callback(string);
        string->text = nullptr;
        COLOUR ink = {(string->foreground & 0xFF) / 255.0, (string->foreground >> 8 & 0xFF) / 255.0,
                      (string->foreground >> 16 & 0xFF) / 255.0};
        draw_text_centred(cr, text, {e->position.x + string->box_width / 2.0, e->position.y + string->box_height / 2.0},
                          string->box_height * 0.8, ink, FACE_MONO);
        break;
      }
      default:
        break;
    }
    cairo_restore(cr);
  }
}

// A moment in flight: 3,450 ft at 29.92, climbing 1,000 ft/min in a
// standard-rate right turn, heading east, tracking toward a VOR.
const std::map<uint32_t, double> IN_FLIGHT = {
    {74, 3450},  {76, 29.92}, {65, 1000 / 0.769}, {70, 546},   {69, 20},    {279, 1},   {78, 5},
    {80, 20},    {83, 90},    {854, 30},          {849, 0.5},  {850, -0.3}, {43, 1},    {848, 0},
    {44, 1},     {54, 300},   {50, -60},          {52, 2},     {386, 50},   {307, 2},   {350, 22.0 / 256},
    {335, 1},    {783, 0.2},  {784, -0.1},        {782, 0.15}, {786, 0.3}};

void checkerboard(cairo_t* cr, double x, double y, double w, double h) {
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  for (int j = 0; j * 8 < h; ++j)
    for (int i = 0; i * 8 < w; ++i)
      fill_rect(cr, x + i * 8, y + j * 8, 8, 8, (i + j) % 2 ? colour_rgb(0x9A9A9A) : colour_rgb(0xC8C8C8));
  cairo_restore(cr);
}

}  // namespace

void contact_sheet_write(const BITMAP_SOURCE& source, const std::string& path) {
  ImportTable.service.panels = rest_panels();
  BITMAP_SURFACES bitmaps(source);

  // Top: the twelve gauges at rest, on a panel grey; below: every bitmap
  // at full size over a checkerboard, labelled with its id and role.
  const int margin = 16, label = 16, columns = 6, cell = 330;
  std::vector<std::string> names = gauge_names();
  int gauge_rows = 2 * ((static_cast<int>(names.size()) + columns - 1) / columns);
  int gauges_height = gauge_rows * (cell + label) + margin;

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
  fill_rect(cr, 0, 0, width, height, colour_rgb(0x4A4E52));
  for (bool flying : {false, true}) {
    pose().clear();
    if (flying) pose() = IN_FLIGHT;
    for (size_t i = 0; i < names.size(); ++i) {
      const GAUGE_DATA& gauge = gauge_data(names[i]);
      size_t slot = i + (flying ? names.size() : 0);
      double gx = margin + static_cast<int>(slot % columns) * cell;
      double gy = margin + static_cast<int>(slot / columns) * (cell + label);
      draw_text_centred(cr, "\"" + names[i] + (flying ? "\" in flight" : "\" at rest"),
                        {gx + cell / 2.0 - margin / 2.0, gy + 6}, 11.0, colour_rgb(0xFFFFFF), FACE_SANS_BOLD);
      cairo_save(cr);
      cairo_translate(cr, gx, gy + label);
      gauge_compose(cr, bitmaps, gauge);
      cairo_restore(cr);
    }
  }
  pose().clear();
  for (const std::string& name : names)
    for (const ELEMENT_HEADER* e : gauge_data(name).elements) element_vars_set(e);
  for (const PLACED& p : placed) {
    draw_text_centred(cr, std::to_string(p.entry->id) + " " + p.entry->role,
                      {p.x + std::max(p.entry->width, 120) / 2.0, p.y - label / 2.0}, 9.0, colour_rgb(0xFFFFFF),
                      FACE_SANS);
    checkerboard(cr, p.x, p.y, p.entry->width, p.entry->height);
    paint_at(cr, bitmaps.get(p.entry->id, true), p.x, p.y);
  }
  cairo_surface_flush(sheet.surface());
  if (cairo_surface_write_to_png(sheet.surface(), path.c_str()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(path + ": cannot write the contact sheet");
}

void contact_sheet_write_gauges(const BITMAP_SOURCE& source, const std::string& folder, double scale) {
  ImportTable.service.panels = rest_panels();
  BITMAP_SURFACES bitmaps(source);
  for (bool flying : {false, true}) {
    pose().clear();
    if (flying) pose() = IN_FLIGHT;
    for (const std::string& name : gauge_names()) {
      const GAUGE_DATA& gauge = gauge_data(name);
      BITMAP_SIZE face = bitmap_size(gauge.elements.front()->bitmap_id);
      int w = static_cast<int>((face.width + gauge.elements.front()->position.x) * scale);
      int h = static_cast<int>(face.height * scale);
      CANVAS picture(w, h);
      cairo_t* cr = picture.cr();
      fill_rect(cr, 0, 0, w, h, colour_rgb(0x4A4E52));
      cairo_scale(cr, scale, scale);
      cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
      gauge_compose(cr, bitmaps, gauge);
      cairo_surface_flush(picture.surface());
      std::string path = folder + "/" + name + (flying ? "-in-flight" : "") + ".png";
      if (cairo_surface_write_to_png(picture.surface(), path.c_str()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(path + ": cannot write the picture");
    }
  }
  pose().clear();
  for (const std::string& name : gauge_names())
    for (const ELEMENT_HEADER* e : gauge_data(name).elements) element_vars_set(e);
  for (const BITMAP_ENTRY& entry : bitmap_catalogue) {
    CANVAS picture(static_cast<int>(entry.width * scale), static_cast<int>(entry.height * scale));
    cairo_t* cr = picture.cr();
    checkerboard(cr, 0, 0, picture.width(), picture.height());
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, bitmaps.get(entry.id, true), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_surface_flush(picture.surface());
    std::string path = folder + "/" + std::to_string(entry.id) + "-" + entry.role + ".png";
    if (cairo_surface_write_to_png(picture.surface(), path.c_str()) != CAIRO_STATUS_SUCCESS)
      throw std::runtime_error(path + ": cannot write the picture");
  }
}
