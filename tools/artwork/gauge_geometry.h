// The gauges' own numbers, read from the module's linkage record: where
// every element sits, where needles pivot, where dial marks must stand.
// The artwork is drawn from these, so it cannot drift from the gauges.
#pragma once

#include <string>
#include <vector>

#include "host/core/bitmap_sizes.h"
#include "host/core/needle_calibration.h"
#include "model/bitmap_catalogue.h"
#include "platform/gauge_interface.h"
#include "tools/artwork/artwork_canvas.h"

struct GAUGE_DATA {
  const GAUGEHDR* header = nullptr;
  std::vector<const ELEMENT_HEADER*> elements;  // in draw order, the face first
};

// The gauge of that name in the linkage's table; throws if there is none.
const GAUGE_DATA& gauge_data(const std::string& name);

// The `nth` element of a gauge that names a bitmap, checked for its kind.
const ELEMENT_HEADER& gauge_element(const std::string& gauge, int32_t bitmap_id, ELEMENT_KIND kind, int nth = 0);
const ELEMENT_NEEDLE& gauge_needle(const std::string& gauge, int32_t bitmap_id, int nth = 0);
const ELEMENT_SPRITE& gauge_sprite(const std::string& gauge, int32_t bitmap_id);
const ELEMENT_ICON& gauge_icon(const std::string& gauge, int32_t bitmap_id);
const ELEMENT_SLIDER& gauge_slider(const std::string& gauge, int32_t bitmap_id);
const ELEMENT_MOVING_IMAGE& gauge_moving_image(const std::string& gauge, int32_t bitmap_id);

// Where the gauge's face bitmap sits on its background.
POINT2 gauge_face_origin(const std::string& gauge);
// A background pixel as a point of the face bitmap (the pixel's centre).
POINT2 gauge_face_point(const std::string& gauge, PIXPOINT background);

// The catalogue's size of a bitmap, in the host's own size record.
BITMAP_SIZE bitmap_size(int32_t id);

// A needle as the host turns it: about its pivot, toward its table's points.
struct NEEDLE_GEOMETRY {
  POINT2 pivot;                // on the face bitmap
  POINT2 pivot_in_bitmap;      // in the needle bitmap
  struct MARK {
    POINT2 point;  // on the face bitmap
    double value, angle, radius;
  };
  std::vector<MARK> marks;  // in table order
  NEEDLE_SCALE scale;       // gaugehost's own, from the needle's table

  // The direction the needle shows a value in, in [0, 360): gaugehost's
  // own answer, so the marks stand where the host will point.
  double angle_for(double value) const;
  // The distance from the pivot of the table's points, interpolated alike.
  double radius_for(double value) const;
  POINT2 point_for(double value) const { return dial_point(pivot, angle_for(value), radius_for(value)); }
};
NEEDLE_GEOMETRY needle_geometry(const std::string& gauge, int32_t bitmap_id, int nth = 0);

// A sprite's texture centre and mask place on the face bitmap.
struct SPRITE_GEOMETRY {
  POINT2 texture_centre;   // on the face bitmap
  POINT2 mask_origin;      // top-left corner of the mask on the face bitmap
  double texture_scale;    // texture pixels per background pixel
  BITMAP_SIZE texture, mask;
};
SPRITE_GEOMETRY sprite_geometry(const std::string& gauge, int32_t bitmap_id);
