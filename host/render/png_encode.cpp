/*
 * Encodes a cairo picture as PNG in memory: cairo hands the bytes over in pieces, and the callback
 * appends each to the string passed as its closure.
 */
#include "host/render/png_encode.h"

#include "host/core/host_error.h"

namespace {

cairo_status_t png_bytes_append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string png_encode(cairo_surface_t* picture, const std::string& where) {
  std::string bytes;
  cairo_status_t status = cairo_surface_write_to_png_stream(picture, png_bytes_append, &bytes);
  if (status != CAIRO_STATUS_SUCCESS)
    throw HOST_INPUT_ERROR(where + ": cannot encode the picture: " + cairo_status_to_string(status));
  return bytes;
}
