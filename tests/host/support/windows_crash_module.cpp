// A Windows gauge module whose update routine faults on its third frame;
// built with CRASH_AT_LOAD, whose start-up code faults as the library is
// loaded; built with HANG_IN_FLIGHT, whose update routine never returns
// from its third frame. Under Wine its runner reports the fault, or its
// watchdog the hang, and gaugehost goes on to say so. Its one gauge is a
// string box, so it needs no bitmap.
#include <windows.h>

#include "platform/gauge_interface.h"

#if defined(CRASH_AT_LOAD)
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) *static_cast<volatile int*>(nullptr) = 1;
  return TRUE;
}
#endif

extern GAUGEHDR crash_gauge;

namespace {

ELEMENT_STRING face = {.header = {.kind = ELEMENT_TYPE_STRING, .gauge = &crash_gauge},
                       .box_width = 8, .box_height = 8, .font_face = "Courier New", .characters = 2};
ELEMENT_HEADER* root = &face.header;
int frames = 0;

void GAUGE_CALL crash_update() {
#if defined(HANG_IN_FLIGHT)
  if (++frames > 2)
    for (;;) Sleep(1000);
#else
  if (++frames > 2) *static_cast<volatile int*>(nullptr) = 1;
#endif
}

}  // namespace

GAUGEHDR crash_gauge = {.version = 800, .name = "Crash", .elements = &root, .update = crash_update};

extern "C" {
__declspec(dllexport) IMPORT_TABLE ImportTable = {.service = {.id = IMPORT_PANELS_ID, .panels = nullptr},
                                                  .end = {.id = 0, .pointer = nullptr}};
__declspec(dllexport) GAUGESLINKAGE_OF<1> Linkage = {.module_id = 1, .version = 0x900, .gauges = {&crash_gauge, nullptr}};
}
