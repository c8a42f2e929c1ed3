#include "host/render/png_file.h"

#include "host/core/host_error.h"
#include "host/render/output_file.h"

namespace {

cairo_status_t png_bytes_append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

void png_file_write(cairo_surface_t* picture, const std::string& path) {
  // Encoded in memory first: the file is only touched with the whole
  // picture in hand, and a write that fails says why.
  std::string bytes;
  cairo_status_t status = cairo_surface_write_to_png_stream(picture, png_bytes_append, &bytes);
  if (status != CAIRO_STATUS_SUCCESS)
    throw HOST_INPUT_ERROR(path + ": cannot encode the picture: " + cairo_status_to_string(status));
  output_file_write(path, bytes, "the picture");
}
