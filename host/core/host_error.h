// Input the host cannot use: a panel configuration, a gauge name, a token
// or a setting. The message names the file and line where there is one.
// A module that is not usable throws MODULE_ERROR (module_library.h).
#pragma once

#include <stdexcept>

class HOST_INPUT_ERROR : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
