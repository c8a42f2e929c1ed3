/*
 * Answers geometry questions about the gauges from the module's linkage table. On first use the
 * table is walked once and each gauge's element tree is flattened into a list kept under the
 * gauge's name. A lookup goes from name to list to the nth element with the wanted bitmap and
 * kind, and the typed getters cast that header to its full element. needle_geometry and
 * sprite_geometry then move background positions onto the face bitmap by subtracting the position
 * of the list's first element. An unknown gauge, element or bitmap throws std::runtime_error.
 */
#include "tools/artwork/gauge_geometry.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include "module/linkage.h"

namespace {

// Parents go in before their children, so the root is at index 0. A leaf has a null next;
// otherwise next is an array of pointers closed by a null.
void elements_collect(const ELEMENT_HEADER* element, std::vector<const ELEMENT_HEADER*>* out) {
  out->push_back(element);
  if (element->next)
    for (ELEMENT_HEADER* const* child = element->next; *child; ++child) elements_collect(*child, out);
}

// A function-local static, so the table is read at the first lookup and the references handed out
// stay good afterwards. If two gauges share a name, the later one replaces the earlier.
const std::map<std::string, GAUGE_DATA>& gauges() {
  static const std::map<std::string, GAUGE_DATA> all = [] {
    std::map<std::string, GAUGE_DATA> found;
    for (GAUGEHDR* const* gauge = Linkage.gauges; *gauge; ++gauge) {
      GAUGE_DATA data;
      data.header = *gauge;
      // Follows the first pointer in elements; gauge_face_origin relies on that root being the
      // face.
      elements_collect(*(*gauge)->elements, &data.elements);
      found[(*gauge)->name] = std::move(data);
    }
    return found;
  }();
  return all;
}

// The cast holds only when the kind was checked first and the header is the first member of
// ELEMENT.
template <typename ELEMENT>
const ELEMENT& element_as(const ELEMENT_HEADER& header) {
  return *reinterpret_cast<const ELEMENT*>(&header);
}

}  // namespace

const GAUGE_DATA& gauge_data(const std::string& name) {
  auto found = gauges().find(name);
  if (found == gauges().end()) throw std::runtime_error("the module has no gauge \"" + name + "\"");
  return found->second;
}

const ELEMENT_HEADER& gauge_element(const std::string& gauge, int32_t bitmap_id, ELEMENT_KIND kind, int nth) {
  // nth counts down only on a full match, because && stops early: nth = 1 passes over the first
  // match and returns the second.
  for (const ELEMENT_HEADER* e : gauge_data(gauge).elements)
    if (e->bitmap_id == bitmap_id && e->kind == kind && nth-- == 0) return *e;
  throw std::runtime_error("gauge \"" + gauge + "\" has no element of kind " + std::to_string(kind) +
                           " showing bitmap " + std::to_string(bitmap_id));
}

const ELEMENT_NEEDLE& gauge_needle(const std::string& gauge, int32_t bitmap_id, int nth) {
  return element_as<ELEMENT_NEEDLE>(gauge_element(gauge, bitmap_id, ELEMENT_TYPE_NEEDLE, nth));
}
const ELEMENT_SPRITE& gauge_sprite(const std::string& gauge, int32_t bitmap_id) {
  return element_as<ELEMENT_SPRITE>(gauge_element(gauge, bitmap_id, ELEMENT_TYPE_SPRITE));
}
const ELEMENT_ICON& gauge_icon(const std::string& gauge, int32_t bitmap_id) {
  return element_as<ELEMENT_ICON>(gauge_element(gauge, bitmap_id, ELEMENT_TYPE_ICON));
}
const ELEMENT_SLIDER& gauge_slider(const std::string& gauge, int32_t bitmap_id) {
  return element_as<ELEMENT_SLIDER>(gauge_element(gauge, bitmap_id, ELEMENT_TYPE_SLIDER));
}
const ELEMENT_MOVING_IMAGE& gauge_moving_image(const std::string& gauge, int32_t bitmap_id) {
  return element_as<ELEMENT_MOVING_IMAGE>(gauge_element(gauge, bitmap_id, ELEMENT_TYPE_MOVING_IMAGE));
}

POINT2 gauge_face_origin(const std::string& gauge) {
  const ELEMENT_HEADER* face = gauge_data(gauge).elements.front();
  return {static_cast<double>(face->position.x), static_cast<double>(face->position.y)};
}

POINT2 gauge_face_point(const std::string& gauge, PIXPOINT background) {
  return pixel_centre(background.x, background.y) - gauge_face_origin(gauge);
}

BITMAP_SIZE bitmap_size(int32_t id) {
  const BITMAP_ENTRY* entry = bitmap_catalogue_find(id);
  if (!entry) throw std::runtime_error("bitmap " + std::to_string(id) + " is not in the catalogue");
  return {entry->width, entry->height};
}

double NEEDLE_GEOMETRY::angle_for(double value) const {
  // fmod keeps the sign of its input, so -30 stays -30 and becomes 330 below, while 725 becomes 5.
  double angle = std::fmod(needle_scale_angle(scale, value), 360.0);
  return angle < 0 ? angle + 360.0 : angle;
}

// Needs at least one mark; a single mark gives its own radius. With values 0, 10, 20 and radii 40,
// 50, 60, a value of 15 fails the first segment and lands halfway along the second, giving 55.
// Values past either end are clamped to the end mark's radius, so 25 gives 60.
double NEEDLE_GEOMETRY::radius_for(double value) const {
  bool ascending = marks.back().value > marks.front().value;
  for (size_t i = 0; i + 1 < marks.size(); ++i) {
    const MARK &a = marks[i], &b = marks[i + 1];
    bool within = ascending ? value <= b.value : value >= b.value;
    if (!within && i + 2 < marks.size()) continue;
    double t = std::clamp((value - a.value) / (b.value - a.value), 0.0, 1.0);
    return a.radius + t * (b.radius - a.radius);
  }
  return marks.front().radius;
}

NEEDLE_GEOMETRY needle_geometry(const std::string& gauge, int32_t bitmap_id, int nth) {
  const ELEMENT_NEEDLE& needle = gauge_needle(gauge, bitmap_id, nth);
  NEEDLE_GEOMETRY g;
  g.pivot = gauge_face_point(gauge, needle.header.position);
  // A needle's offset is a pixel of its own bitmap, so the face origin is not subtracted here.
  g.pivot_in_bitmap = pixel_centre(needle.header.offset.x, needle.header.offset.y);
  for (uint32_t i = 0; i < needle.calibration_points; ++i) {
    const NONLINEARITY& n = needle.calibration[i];
    POINT2 p = gauge_face_point(gauge, n.point);
    POINT2 d = p - g.pivot;
    g.marks.push_back({p, n.value, dial_angle(g.pivot, p), std::hypot(d.x, d.y)});
  }
  g.scale = needle_scale_build(needle.calibration, needle.calibration_points, needle.header.position);
  return g;
}

SPRITE_GEOMETRY sprite_geometry(const std::string& gauge, int32_t bitmap_id) {
  const ELEMENT_SPRITE& sprite = gauge_sprite(gauge, bitmap_id);
  SPRITE_GEOMETRY g;
  // Unlike a needle's, a sprite's offset is treated as a background pixel and moved onto the face.
  g.texture_centre = gauge_face_point(gauge, sprite.header.offset);
  g.mask_origin = POINT2{static_cast<double>(sprite.header.position.x), static_cast<double>(sprite.header.position.y)} -
                  gauge_face_origin(gauge);
  g.texture_scale = sprite.texture_scale_x;
  g.texture = bitmap_size(bitmap_id);
  // The mask is the bitmap numbered one above its texture; bitmap_size throws if the catalogue
  // lacks it.
  g.mask = bitmap_size(bitmap_id + 1);
  return g;
}
