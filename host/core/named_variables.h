// Variables a module binds by name with initialize_var_by_name: the host
// hands back a pointer to data it owns, or NULL for a name it lacks.
#pragma once

#include <map>
#include <string>

using NAMED_VARIABLES = std::map<std::string, void*, std::less<>>;

void* named_variables_find(const NAMED_VARIABLES& variables, const char* name);
