// Checks a gauge module's data the way a host will use it, before a
// simulator meets it:
//
// - every needle's calibration table: values strictly ascending or
//   strictly descending, a sweep from the first point to the last of less
//   than a full turn, the way round the host chose (clockwise unless that
//   is more than a turn), with every step turning the needle, and every
//   point inside the gauge's face;
// - every mouse-area list: parents opened and closed in pairs, known entry
//   types, boxes inside the gauge and each inside its parent, tooltips
//   with their text and arguments;
// - every bitmap an element shows (its own, its mask, its frames) present
//   in the module's resources and readable; a module without resources
//   gets one note instead, and no check that needs a bitmap's size.
//
// Faults are what makes a gauge misbehave. Notes are worth a look but may
// be meant: a box that reaches past the face, a child that does nothing, a
// bitmap no element shows. It also lists each needle's value-to-angle
// table.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "host/core/module_library.h"
#include "host/core/module_resources.h"

enum class LINT_SEVERITY { FAULT, NOTE };

struct LINT_FINDING {
  LINT_SEVERITY severity = LINT_SEVERITY::FAULT;
  std::string where;  // "gauge "VSI", element 1 (needle 257)"
  std::string text;
};

struct NEEDLE_TABLE_ROW {
  double value = 0;
  PIXPOINT point = {};
  double angle = 0;  // degrees clockwise from straight up, as the table unwinds
  double step = 0;   // from the row before, the table's way round
};

struct NEEDLE_TABLE {
  std::string where;
  PIXPOINT pivot = {};
  uint32_t token = 0;
  std::vector<NEEDLE_TABLE_ROW> rows;
  double sweep = 0;  // the table's way round
  bool counter_clockwise = false;
};

struct LINT_REPORT {
  int gauges = 0;
  std::vector<LINT_FINDING> findings;
  std::vector<NEEDLE_TABLE> needles;

  int faults() const;
  int notes() const;
};

LINT_REPORT module_lint(const MODULE_RECORDS& module, const MODULE_RESOURCES& resources);

void lint_report_print(std::ostream& out, const LINT_REPORT& report, const std::string& module);
