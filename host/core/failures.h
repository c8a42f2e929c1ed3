// The host's failed systems, and the action each element takes while they
// are failed.
#pragma once

#include <cstdint>
#include <set>

#include "platform/gauge_interface.h"

using FAILURE_SET = std::set<uint32_t>;

constexpr int FAILURE_LIST_MAX_ENTRIES = 64;

// The action of the first entry of the element's own list whose key is
// failed; without one, the parent's. An action the host does not know is
// taken as none.
uint32_t failure_action(const FAILURE_RECORD* list, const FAILURE_SET& failed,
                        uint32_t parent_action);

const char* failure_action_name(uint32_t action);
