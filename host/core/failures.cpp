/*
 * Picks the failure action for an element and gives actions their display names.
 */
#include "host/core/failures.h"

uint32_t failure_action(const FAILURE_RECORD* list, const FAILURE_SET& failed,
                        uint32_t parent_action) {
  if (!list) return parent_action;
  // List order decides: with keys 5 and 9 both failed, the entry listed first wins. If its action
  // is unknown the result is none, not the parent's.
  for (int i = 0; i < FAILURE_LIST_MAX_ENTRIES && list[i].key != 0; ++i)
    if (failed.count(list[i].key))
      return list[i].action <= FAIL_ACTION_NO_DRAW ? list[i].action : FAIL_ACTION_NONE;
  return parent_action;
}

const char* failure_action_name(uint32_t action) {
  switch (action) {
    case FAIL_ACTION_NONE: return "none";
    case FAIL_ACTION_FREEZE: return "freeze";
    case FAIL_ACTION_ZERO: return "zero";
    case FAIL_ACTION_NO_DRAW: return "no-draw";
  }
  return "unknown";
}
