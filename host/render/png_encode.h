// Pictures as PNG bytes, the one encoding every picture gaugehost writes
// or sends goes through: cairo's PNG writer, libpng's defaults.
#pragma once

#include <cairo.h>

#include <string>

// Throws HOST_INPUT_ERROR, "WHERE: cannot encode the picture: REASON".
std::string png_encode(cairo_surface_t* picture, const std::string& where);
