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

// The library a panel line names (`NAME!Gauge`), looked up as the
// simulator does: beside the panel file, then in each gauge folder given,
// then beside gaugehost. A file matches when its name without extension is
// NAME in any case (or differs from it only by the "x64" that names a
// 64-bit build), as a .so or a .dll; in each folder the exact name first.
// None found: nullopt.
std::optional<std::string> module_find_by_name(const std::string& name, const std::string& panel_file,
                                                const std::vector<std::string>& gauge_folders);
