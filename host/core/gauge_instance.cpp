/*
 * Turns a module's gauge header and a requested placement into an instance, and moves that
 * instance's buffers in and out of the module's records. The placement helpers turn a scale into
 * whole pixels from the face size; creation derives the adjusts back from those pixels, sizes the
 * background and fills the per-element vectors. Surfaces and text buffers reach the records only
 * in bind, and unbind withdraws them. Missing bitmaps and oversized lengths throw during placement
 * or creation.
 */
#include "host/core/gauge_instance.h"

#include <algorithm>
#include <cmath>

#include "host/core/host_error.h"
#include "host/core/module_library.h"

namespace {

// An empty lookup, an unknown id and a side of zero or less all end in the same error, so callers
// can divide by the returned width and height.
BITMAP_SIZE bitmap_size_needed(const BITMAP_SIZE_LOOKUP& sizes, const GAUGEHDR& header,
                               int32_t id) {
  std::optional<BITMAP_SIZE> size = sizes ? sizes(id) : std::nullopt;
  if (!size || size->width <= 0 || size->height <= 0)
    throw MODULE_ERROR("gauge " + gauge_display_name(header) + ": bitmap " + std::to_string(id) +
                       " is missing");
  return *size;
}

}  // namespace

BITMAP_SIZE gauge_face_size(const GAUGEHDR& header, const BITMAP_SIZE_LOOKUP& sizes) {
  if (!header.elements || !*header.elements)
    throw MODULE_ERROR("gauge " + gauge_display_name(header) + ": it has no element tree");
  const ELEMENT_HEADER& root = **header.elements;
  // A string root takes its size from its box instead of a bitmap. Each side is held to at least 1
  // because creation divides by it.
  if (root.kind == ELEMENT_TYPE_STRING) {
    const auto& string = reinterpret_cast<const ELEMENT_STRING&>(root);
    return {std::max(string.box_width, 1), std::max(string.box_height, 1)};
  }
  return bitmap_size_needed(sizes, header, root.bitmap_id);
}

namespace {

// Screen pixels for a length of background pixels, checked before it is
// made an integer: a root element at INT_MAX, or a width typed with a
// digit too many, is refused rather than wrapped.
int32_t screen_length(double design, double adjust, const GAUGEHDR& header, const char* what) {
  double length = std::round(design * adjust);
  // The test is negated so that a NaN length, which fails every comparison, is refused too. The
  // cap of 1e18 keeps a huge length within the range of llround for the message.
  if (!(length <= HOST_PICTURE_SIDE_MAX))
    throw HOST_INPUT_ERROR("gauge " + gauge_display_name(header) + ": " + what + " would be " +
                           std::to_string(std::llround(std::min(length, 1e18))) +
                           " pixels on screen, more than the " + std::to_string(HOST_PICTURE_SIDE_MAX) +
                           " the host draws");
  // A length that rounds to 0 still gets one pixel: 3 background pixels at 0.1 make 0.3, which
  // becomes 1.
  return std::max(1, static_cast<int32_t>(length));
}

}  // namespace

GAUGE_PLACEMENT gauge_placement_natural(GAUGEHDR* header, const BITMAP_SIZE_LOOKUP& sizes,
                                        double scale) {
  BITMAP_SIZE face = gauge_face_size(*header, sizes);
  return {.x = 0, .y = 0, .width = screen_length(face.width, scale, *header, "its face"), .height = 0};
}

GAUGE_PLACEMENT gauge_placement_units(GAUGEHDR* header, const BITMAP_SIZE_LOOKUP& sizes, double unit_x,
                                      double unit_y) {
  BITMAP_SIZE face = gauge_face_size(*header, sizes);
  // With equal units the height stays 0, so the gauge later takes its vertical adjust from the
  // width. A 101 x 50 face at 1.5 gets width 152 and an adjust of about 1.505 both ways; a height
  // rounded on its own to 75 would give 1.5 down and stretch the gauge slightly.
  return {.x = 0,
          .y = 0,
          .width = screen_length(face.width, unit_x, *header, "its width"),
          .height = unit_x == unit_y ? 0 : screen_length(face.height, unit_y, *header, "its height")};
}

std::unique_ptr<GAUGE_INSTANCE> gauge_instance_create(GAUGEHDR* header, const GAUGE_PLACEMENT& place,
                                                      const BITMAP_SIZE_LOOKUP& sizes) {
  auto gauge = std::make_unique<GAUGE_INSTANCE>();
  gauge->header = header;
  gauge->place = place;
  gauge->name = header->name ? header->name : "";
  gauge->tree = element_tree_walk(*header);
  const ELEMENT_HEADER& root = *gauge->tree.nodes.front().element;
  BITMAP_SIZE face = gauge_face_size(*header, sizes);
  // A gauge drawn w pixels wide scales by w over its face's width.
  gauge->x_adjust = static_cast<double>(std::max(place.width, 1)) / face.width;
  gauge->y_adjust = place.height > 0 ? static_cast<double>(place.height) / face.height
                                     : gauge->x_adjust;
  // A root set in from the corner widens the background, while a negative position counts as 0. A
  // 300 wide face at x 20 gives 320, and at an adjust of 0.5 the instance covers 160 screen pixels
  // although 150 were asked for.
  gauge->design_width = std::max(0.0, static_cast<double>(root.position.x)) + face.width;
  gauge->design_height = std::max(0.0, static_cast<double>(root.position.y)) + face.height;
  gauge->x = place.x;
  gauge->y = place.y;
  gauge->width = screen_length(gauge->design_width, gauge->x_adjust, *header, "its width");
  gauge->height = screen_length(gauge->design_height, gauge->y_adjust, *header, "its height");
  // The drawing surfaces are checked before any is made.
  for (const ELEMENT_NODE& node : gauge->tree.nodes)
    if (node.element->kind == ELEMENT_TYPE_STATIC_IMAGE && (node.element->image_flags & IMAGE_CREATE_DC)) {
      BITMAP_SIZE size = bitmap_size_needed(sizes, *header, node.element->bitmap_id);
      // Called only for the exception; the lengths are worked out again when the surface is made.
      screen_length(size.width, gauge->x_adjust, *header, "a drawing surface's width");
      screen_length(size.height, gauge->y_adjust, *header, "a drawing surface's height");
    }
  gauge->areas = mouse_area_tree_build(header->mouse_rects, gauge_display_name(*header),
                                       gauge->design_width, gauge->design_height);

  // These vectors run parallel to the tree's nodes, so one index reaches an element and its state.
  // Elements that need no scale, text or surface keep an empty entry.
  size_t count = gauge->tree.nodes.size();
  gauge->scales.resize(count);
  gauge->texts.resize(count);
  gauge->surfaces.resize(count);
  gauge->states.resize(count);
  for (size_t i = 0; i < count; ++i) {
    ELEMENT_HEADER* element = gauge->tree.nodes[i].element;
    switch (element->kind) {
      case ELEMENT_TYPE_NEEDLE: {
        auto* needle = reinterpret_cast<ELEMENT_NEEDLE*>(element);
        gauge->scales[i] =
            needle_scale_build(needle->calibration, needle->calibration_points, element->position);
        break;
      }
      case ELEMENT_TYPE_STRING: {
        // At least a character more than it shows; a little slack more for
        // a callback that overruns.
        auto* string = reinterpret_cast<ELEMENT_STRING*>(element);
        // The buffer starts zeroed: 10 characters give 64 + 64 = 128 bytes, 100 give 101 + 64 =
        // 165.
        gauge->texts[i].assign(std::max<size_t>(string->characters + 1, 64) + STRING_TEXT_GUARD, 0);
        break;
      }
      case ELEMENT_TYPE_STATIC_IMAGE:
        if (element->image_flags & IMAGE_CREATE_DC) {
          BITMAP_SIZE size = bitmap_size_needed(sizes, *header, element->bitmap_id);
          gauge->surfaces[i] = std::make_unique<GAUGE_SURFACE>(
              screen_length(size.width, gauge->x_adjust, *header, "a drawing surface's width"),
              screen_length(size.height, gauge->y_adjust, *header, "a drawing surface's height"));
        }
        break;
    }
  }
  return gauge;
}

void gauge_instance_bind(GAUGE_INSTANCE& gauge) {
  gauge.header->x_adjust = static_cast<float>(gauge.x_adjust);
  gauge.header->y_adjust = static_cast<float>(gauge.y_adjust);
  for (size_t i = 0; i < gauge.tree.nodes.size(); ++i) {
    ELEMENT_HEADER* element = gauge.tree.nodes[i].element;
    // The surface pointer is null for elements without IMAGE_CREATE_DC, so their records are left
    // alone.
    if (gauge.surfaces[i]) {
      auto* image = reinterpret_cast<ELEMENT_STATIC_IMAGE*>(element);
      image->image = gauge.surfaces[i]->image();
      image->hdc = gauge.surfaces[i]->hdc();
    }
    if (element->kind == ELEMENT_TYPE_STRING)
      reinterpret_cast<ELEMENT_STRING*>(element)->text = gauge.texts[i].data();
  }
}

void gauge_instance_unbind(GAUGE_INSTANCE& gauge) {
  for (size_t i = 0; i < gauge.tree.nodes.size(); ++i) {
    ELEMENT_HEADER* element = gauge.tree.nodes[i].element;
    if (gauge.surfaces[i]) {
      auto* image = reinterpret_cast<ELEMENT_STATIC_IMAGE*>(element);
      // Another instance of the same gauge may have been bound since, and its pointers must
      // survive. The handle is compared and both fields are cleared together, so the record does
      // not keep an image without its context.
      if (image->hdc == gauge.surfaces[i]->hdc()) {
        image->image = nullptr;
        image->hdc = nullptr;
      }
    }
    if (element->kind == ELEMENT_TYPE_STRING) {
      auto* string = reinterpret_cast<ELEMENT_STRING*>(element);
      if (string->text == gauge.texts[i].data()) string->text = nullptr;
    }
  }
}
