// The built TIVERON module, loaded once for the whole test program: the
// one way every test, of the module or of gaugehost, reaches it.
#pragma once

#include "host/core/module_library.h"

MODULE_LIBRARY& tiveron_module();

// Its file, for readers that take the file rather than the loaded library.
const char* tiveron_module_path();
