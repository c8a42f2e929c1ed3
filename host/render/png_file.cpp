#include "host/render/png_file.h"

#include "host/render/output_file.h"
#include "host/render/png_encode.h"

void png_file_write(cairo_surface_t* picture, const std::string& path) {
  // Encoded in memory first: the file is only touched with the whole
  // picture in hand, and a write that fails says why.
  output_file_write(path, png_encode(picture, path), "the picture");
}
