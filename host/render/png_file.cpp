#include "host/render/png_file.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "host/core/host_error.h"

void png_file_write(cairo_surface_t* picture, const std::string& path) {
  std::string temporary = path + ".tmp" + std::to_string(getpid());
  cairo_status_t status = cairo_surface_write_to_png(picture, temporary.c_str());
  if (status != CAIRO_STATUS_SUCCESS) {
    std::remove(temporary.c_str());
    throw HOST_INPUT_ERROR(path + ": cannot write the picture: " + cairo_status_to_string(status));
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::string reason = std::strerror(errno);
    std::remove(temporary.c_str());
    throw HOST_INPUT_ERROR(path + ": cannot write the picture: " + reason);
  }
}
