// The seven routines every gauge header names, and the module's own two.
#pragma once

#include <cstdint>

#include "platform/gauge_interface.h"

void GAUGE_CALL gauge_query();
void GAUGE_CALL gauge_install(void* handle);
void GAUGE_CALL gauge_initialize();
void GAUGE_CALL gauge_update();
void GAUGE_CALL gauge_generate(uint32_t phase);
void GAUGE_CALL gauge_draw();
void GAUGE_CALL gauge_kill();

void GAUGE_CALL module_init();
void GAUGE_CALL module_deinit();
