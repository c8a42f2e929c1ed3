// The pictures of one gauge, grouped into families: pictures that show the
// same artwork (a face and its masks, icon frames cut from their face) are
// drawn by one routine and quantized together, so they match to the pixel.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/artwork/artwork_canvas.h"
#include "tools/artwork/gauge_geometry.h"

struct ARTWORK_PICTURE {
  int32_t id;
  std::unique_ptr<CANVAS> canvas;
};

using ARTWORK_FAMILY = std::vector<ARTWORK_PICTURE>;

// A blank canvas of the catalogue size of a bitmap.
std::unique_ptr<CANVAS> canvas_for(int32_t id);

// A window test in the mask's own pixels: true where the texture shows.
using MASK_WINDOW = std::function<bool(int x, int y)>;

// A mask cut from the picture beneath it: open (pure black) where `window`
// holds, elsewhere a copy of `face` at the mask's place, so the mask's
// artwork covers the face's exactly.
std::unique_ptr<CANVAS> mask_from_face(const CANVAS& face, int32_t mask_id, POINT2 origin, const MASK_WINDOW& window);

// The part of a picture under an icon or static image of another bitmap.
std::unique_ptr<CANVAS> crop_for(const CANVAS& face, int32_t id, POINT2 origin);

// True where a layer drawn alone covers a pixel at least half.
class COVERAGE {
 public:
  explicit COVERAGE(const CANVAS& layer);
  bool covered(int x, int y) const;

 private:
  int width_, height_;
  std::vector<uint32_t> pixels_;
};

// Every gauge's artwork.
std::vector<ARTWORK_FAMILY> attitude_artwork();
std::vector<ARTWORK_FAMILY> altimeter_artwork();
std::vector<ARTWORK_FAMILY> vsi_artwork();
std::vector<ARTWORK_FAMILY> turn_artwork();
std::vector<ARTWORK_FAMILY> compass_artwork();
std::vector<ARTWORK_FAMILY> vor1_artwork();
std::vector<ARTWORK_FAMILY> vor2_artwork();
std::vector<ARTWORK_FAMILY> fuel_artwork();
std::vector<ARTWORK_FAMILY> fuel_selector_artwork();
std::vector<ARTWORK_FAMILY> oat_artwork();
std::vector<ARTWORK_FAMILY> control_surfaces_artwork();
std::vector<ARTWORK_FAMILY> flight_map_artwork();

// All of them, in catalogue order within each gauge.
std::vector<ARTWORK_FAMILY> artwork_all();

// The box of a gauge's nth mouse-area parent after the whole-gauge one.
struct MOUSE_BOX_GEOMETRY {
  double x, y, width, height;
  POINT2 centre() const { return {x + width / 2, y + height / 2}; }
};
MOUSE_BOX_GEOMETRY gauge_mouse_parent(const std::string& gauge, int nth);
