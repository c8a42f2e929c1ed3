// Pictures written the way every output of gaugehost is (output_file.h):
// to a temporary name beside the target, renamed over it only once
// complete, so a failure leaves nothing half-written; a device or a pipe
// is written in place.
#pragma once

#include <cairo.h>

#include <string>

// Throws HOST_INPUT_ERROR naming the file when it cannot be written.
void png_file_write(cairo_surface_t* picture, const std::string& path);
