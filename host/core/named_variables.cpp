/*
 * Looks up a variable's address by name, giving NULL for a null or unknown name.
 */
#include "host/core/named_variables.h"

#include <string_view>

void* named_variables_find(const NAMED_VARIABLES& variables, const char* name) {
  if (!name) return nullptr;
  auto found = variables.find(std::string_view(name));
  return found == variables.end() ? nullptr : found->second;
}
