#include "module/linkage.h"

#include <cstddef>

#include "module/gauge_routines.h"
#include "module/panels.h"

extern "C" {

constinit IMPORT_TABLE ImportTable = {
    .service = {.id = IMPORT_PANELS_ID, .panels = nullptr},
    .end = {.id = 0, .pointer = nullptr},
};

constinit TIVERON_LINKAGE Linkage = {
    .module_id = 0x00000013,
    .module_init = module_init,
    .module_deinit = module_deinit,
    .flags = 0,
    .priority = 0,
    .version = 0x00000900,
    .gauges =
        {
            &attitude_gauge,
            &control_surfaces_gauge,
            &fuel_gauge,
            &fuel_selector_gauge,
            &oat_gauge,
            &compass_gauge,
            &flight_map_gauge,
            &altimeter_gauge,
            &vsi_gauge,
            &turn_gauge,
            &vor1_gauge,
            &vor2_gauge,
            nullptr,
        },
};
}

// Twelve header pointers and the NULL after them: 76 bytes in the 32-bit
// build, 136 in the 64-bit one.
static_assert(sizeof(Linkage) == offsetof(TIVERON_LINKAGE, gauges) + (GAUGE_COUNT + 1) * sizeof(void*));
static_assert(sizeof(Linkage) == (sizeof(void*) == 8 ? 136 : 76));

void GAUGE_CALL module_init() {}
void GAUGE_CALL module_deinit() {}

namespace {

// Whichever header the host took a routine from, the element list handed on
// is that of the first gauge in the table, read afresh at every call.
ELEMENT_HEADER* first_gauge_root() { return *Linkage.gauges[0]->elements; }

}  // namespace

void GAUGE_CALL gauge_query() { panels()->element_list_query(first_gauge_root()); }

void GAUGE_CALL gauge_install(void* handle) {
  panels()->element_list_install(first_gauge_root(), handle);
}

void GAUGE_CALL gauge_initialize() { panels()->element_list_initialize(first_gauge_root()); }

void GAUGE_CALL gauge_update() { panels()->element_list_update(first_gauge_root()); }

void GAUGE_CALL gauge_generate(uint32_t phase) {
  panels()->element_list_generate(first_gauge_root(), phase);
}

void GAUGE_CALL gauge_draw() { panels()->element_list_draw(first_gauge_root()); }

void GAUGE_CALL gauge_kill() { panels()->element_list_kill(first_gauge_root()); }
