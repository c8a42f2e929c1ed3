// Which module gaugehost runs when it is given none: the TIVERON module of
// the build it came from, or of an installation.
#pragma once

#include <optional>
#include <string>
#include <vector>

// In order: the given path; $GAUGEHOST_MODULE; the first of these that
// exists: the module beside the executable, in ../lib/gaugehost beside it,
// the build's own. Throws HOST_INPUT_ERROR listing the places tried.
std::string module_locate(const std::optional<std::string>& given);

std::vector<std::string> module_candidates();
