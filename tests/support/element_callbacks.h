// Walks element trees and calls what a host's update calls: every token
// variable of an element, and every value callback it sets. Allocates
// nothing, so the allocation test and the benchmarks can use it as it is.
#pragma once

#include "platform/gauge_interface.h"

// Every element below `root`, `root` first, in draw order.
template <typename VISIT>
void element_tree_each(ELEMENT_HEADER* root, VISIT&& visit) {
  visit(root);
  if (root->next)
    for (ELEMENT_HEADER* const* next = root->next; *next; ++next) element_tree_each(*next, visit);
}

template <typename ELEMENT>
ELEMENT* element_as(ELEMENT_HEADER* e) {
  return reinterpret_cast<ELEMENT*>(e);
}

// Every token variable of an element.
template <typename VISIT>
void element_vars_each(ELEMENT_HEADER* e, VISIT&& visit) {
  switch (e->kind) {
    case ELEMENT_TYPE_NEEDLE: visit(element_as<ELEMENT_NEEDLE>(e)->source); break;
    case ELEMENT_TYPE_ICON: visit(element_as<ELEMENT_ICON>(e)->source); break;
    case ELEMENT_TYPE_STRING:
      for (MODULE_VAR& var : element_as<ELEMENT_STRING>(e)->source) visit(var);
      break;
    case ELEMENT_TYPE_SLIDER:
      visit(element_as<ELEMENT_SLIDER>(e)->source_x);
      visit(element_as<ELEMENT_SLIDER>(e)->source_y);
      break;
    case ELEMENT_TYPE_MOVING_IMAGE:
      visit(element_as<ELEMENT_MOVING_IMAGE>(e)->source_x);
      visit(element_as<ELEMENT_MOVING_IMAGE>(e)->source_y);
      break;
    case ELEMENT_TYPE_SPRITE:
      visit(element_as<ELEMENT_SPRITE>(e)->source_x);
      visit(element_as<ELEMENT_SPRITE>(e)->source_y);
      visit(element_as<ELEMENT_SPRITE>(e)->source_rotation);
      break;
    default: break;
  }
}

// Calls every value callback the element sets; a string's callback writes
// into the element's text buffer, which the caller provides.
inline void element_callbacks_call(ELEMENT_HEADER* e) {
  auto call = [](auto* element, auto callback) {
    if (callback) callback(element);
  };
  switch (e->kind) {
    case ELEMENT_TYPE_NEEDLE: {
      auto* n = element_as<ELEMENT_NEEDLE>(e);
      call(n, n->callback);
      break;
    }
    case ELEMENT_TYPE_STRING: {
      auto* s = element_as<ELEMENT_STRING>(e);
      call(s, s->callback);
      break;
    }
    case ELEMENT_TYPE_SLIDER: {
      auto* s = element_as<ELEMENT_SLIDER>(e);
      call(s, s->callback_x);
      call(s, s->callback_y);
      break;
    }
    case ELEMENT_TYPE_ICON: {
      auto* i = element_as<ELEMENT_ICON>(e);
      call(i, i->callback);
      break;
    }
    case ELEMENT_TYPE_MOVING_IMAGE: {
      auto* m = element_as<ELEMENT_MOVING_IMAGE>(e);
      call(m, m->callback_x);
      call(m, m->callback_y);
      break;
    }
    case ELEMENT_TYPE_SPRITE: {
      auto* s = element_as<ELEMENT_SPRITE>(e);
      call(s, s->callback_x);
      call(s, s->callback_y);
      call(s, s->callback_rotation);
      break;
    }
    default: break;
  }
}
