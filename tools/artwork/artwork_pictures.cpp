/*
 * Sizes, crops and masks canvases for the gauge routines and gathers their finished families into
 * one list. Blank canvases and cuts take their dimensions from a bitmap id, so a caller adds only
 * the cut's top-left corner on the face. A mask is such a cut with its window cleared afterwards,
 * which is why the window test counts from the mask's own corner.
 */
#include "tools/artwork/artwork_pictures.h"

#include <stdexcept>

std::unique_ptr<CANVAS> canvas_for(int32_t id) {
  BITMAP_SIZE size = bitmap_size(id);
  return std::make_unique<CANVAS>(size.width, size.height);
}

std::unique_ptr<CANVAS> crop_for(const CANVAS& face, int32_t id, POINT2 origin) {
  BITMAP_SIZE size = bitmap_size(id);
  return face.crop(static_cast<int>(origin.x), static_cast<int>(origin.y), size.width, size.height);
}

std::unique_ptr<CANVAS> mask_from_face(const CANVAS& face, int32_t mask_id, POINT2 origin, const MASK_WINDOW& window) {
  std::unique_ptr<CANVAS> mask = crop_for(face, mask_id, origin);
  mask->clear_where(window);
  return mask;
}

COVERAGE::COVERAGE(const CANVAS& layer) : width_(layer.width()), height_(layer.height()), pixels_(layer.pixels()) {}

bool COVERAGE::covered(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  // Alpha is the top byte: 128 counts as covered, 127 does not.
  return (pixels_[static_cast<size_t>(y) * width_ + x] >> 24) >= 128;
}

std::vector<ARTWORK_FAMILY> artwork_all() {
  // Families are moved because their pictures own canvases through unique_ptr and cannot be
  // copied.
  std::vector<ARTWORK_FAMILY> all;
  for (auto draw : {attitude_artwork, control_surfaces_artwork, fuel_artwork, fuel_selector_artwork, oat_artwork,
                    compass_artwork, flight_map_artwork, altimeter_artwork, vsi_artwork, turn_artwork, vor1_artwork,
                    vor2_artwork})
    for (ARTWORK_FAMILY& family : draw()) all.push_back(std::move(family));
  return all;
}

MOUSE_BOX_GEOMETRY gauge_mouse_parent(const std::string& gauge, int nth) {
  const MOUSERECT* rect = gauge_data(gauge).header->mouse_rects;
  int parents = -1;  // the first parent is the whole gauge
  // The count is compared before it is raised, so the second parent answers to nth 0 and the third
  // to nth 1. Other rectangle types are not counted.
  for (; rect->type != MOUSE_RECT_EOL; ++rect)
    if (rect->type == MOUSE_RECT_PARENT && parents++ == nth)
      return {static_cast<double>(rect->x), static_cast<double>(rect->y), static_cast<double>(rect->width),
              static_cast<double>(rect->height)};
  throw std::runtime_error("gauge \"" + gauge + "\" has no mouse area parent " + std::to_string(nth));
}
