/*
 * Loads the module on first use and shares that one instance.
 */
#include "tests/support/tiveron_module.h"

const char* tiveron_module_path() { return TIVERON_MODULE_PATH; }

MODULE_LIBRARY& tiveron_module() {
  static MODULE_LIBRARY module(tiveron_module_path());
  return module;
}
