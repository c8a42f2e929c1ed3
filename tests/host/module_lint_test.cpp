// lint on a module built with one fault of each kind, and on TIVERON,
// which passes clean.
#include <gtest/gtest.h>

#include <sstream>

#include "host/lint/module_lint.h"
#include "host/remote/remote_host.h"
#include "tests/host/support/host_fixture.h"

namespace {

// Both members are fragments, matched anywhere in a finding: gauge against its place, text against
// its message.
struct EXPECTED_FAULT {
  const char* gauge;
  const char* text;
};

// The same findings from the module's own records, read in this process,
// and from the copy a runner sends of them.
void broken_module_check(const MODULE_RECORDS& records) {
  MODULE_RESOURCES resources(BROKEN_MODULE_PATH);
  LINT_REPORT report = module_lint(records, resources);
  // The second "Stray" row shows that a child's box is relative to its parent. The child at (4,
  // 4), 8 wide, spans 6 to 14 across the gauge, inside its 16 pixels, but the parent at (2, 2)
  // ends at 10.
  const EXPECTED_FAULT expected[] = {
      {"\"Backwards\", element 1 (needle 101)",
       "calibration value 40 at point 3 breaks the ascending order after 50: values run strictly one way"},
      {"\"Overturned\", element 1 (needle 101)", "sweeps 398.7 degrees clockwise from its first point to its last"},
      {"\"Outside\", element 1 (needle 101)", "calibration point 2 (30, 8) lies outside the face, (0, 0) to (15, 15)"},
      {"\"Unclosed\", mouse-area entry 0 (parent)", "opens a parent that no parent end closes"},
      {"\"Unopened\", mouse-area entry 2 (parent end)", "closes a parent that was never opened"},
      {"\"Stray\", mouse-area entry 1 (child (40, 40, 4, 4))", "lies wholly outside the gauge (16 x 16)"},
      {"\"Stray\", mouse-area entry 3 (child (4, 4, 8, 8))", "reaches outside its parent, entry 2 (2, 2, 8, 8)"},
      {"\"Missing\", element 1 (needle 99)", "its bitmap 99 is not among the module's resources"},
      {"\"Missing\", element 2 (sprite 102)", "its mask's bitmap 103 is not among the module's resources"},
      {"\"Missing\", element 3 (icon 104)", "frame 1's bitmap 105 is not among the module's resources"},
  };
  for (const EXPECTED_FAULT& e : expected) {
    bool found = false;
    // Looks through the whole report, so the order of the faults does not matter. A finding with
    // the right words but a lower severity does not count.
    for (const LINT_FINDING& f : report.findings)
      found |= f.severity == LINT_SEVERITY::FAULT && f.where.find(e.gauge) != std::string::npos &&
               f.text.find(e.text) != std::string::npos;
    EXPECT_TRUE(found) << e.gauge << ": " << e.text;
  }
  // The loop above proves only that the expected faults are present; the equal count rules out
  // extra ones.
  EXPECT_EQ(report.faults(), static_cast<int>(std::size(expected))) << "and nothing else";
  // An ASSERT, so that back() below is not called on an empty list. The note is also expected to
  // come after the faults.
  ASSERT_EQ(report.notes(), 1);
  EXPECT_EQ(report.findings.back().where, "bitmap 106");
}

TEST(MODULE_LINT, NamesEachFaultOfTheBrokenModule) {
  MODULE_LIBRARY module(BROKEN_MODULE_PATH);
  broken_module_check(module_records(module));
}

TEST(MODULE_LINT, NamesTheSameFaultsFromARunnersCopy) {
  // The records come through the host here, while the bitmaps are still looked up in the module
  // file by the shared check.
  REMOTE_HOST host(BROKEN_MODULE_PATH, {}, nullptr);
  broken_module_check(host.records());
}

TEST(MODULE_LINT, TiveronPassesClean) {
  MODULE_RESOURCES resources(tiveron_module());
  LINT_REPORT report = module_lint(module_records(tiveron_module()), resources);
  EXPECT_EQ(report.gauges, 12);
  EXPECT_EQ(report.faults(), 0);
  // By design: the selector's click box is 4 px taller than its picture.
  ASSERT_EQ(report.notes(), 1);
  // The face is 44 px high, so a box reaching 4 px below it ends at 48. That is a note and not a
  // fault, and being the only finding it is at index 0.
  EXPECT_NE(report.findings[0].where.find("\"Fuel_Selector\", mouse-area entry 1"), std::string::npos);
  EXPECT_NE(report.findings[0].text.find("reaches 4 px below the face (39 x 44)"), std::string::npos);
}

// Every needle's table, as its calibration unwinds clockwise.
TEST(MODULE_LINT, PrintsEachNeedlesValueToAngleTable) {
  MODULE_RESOURCES resources(tiveron_module());
  LINT_REPORT report = module_lint(module_records(tiveron_module()), resources);
  ASSERT_EQ(report.needles.size(), 9u);
  // Points into report.needles, so it is valid only while the report lives and that vector is
  // unchanged.
  const NEEDLE_TABLE* vsi = nullptr;
  for (const NEEDLE_TABLE& t : report.needles)
    if (t.where.find("\"VSI\"") != std::string::npos) vsi = &t;
  ASSERT_NE(vsi, nullptr);
  // Stops the test here if the table is short, since rows up to index 8 are read below.
  ASSERT_EQ(vsi->rows.size(), 9u);
  EXPECT_NEAR(vsi->rows[0].angle, 96.9, 0.05);
  EXPECT_NEAR(vsi->rows[4].angle, 270.4, 0.05);
  EXPECT_NEAR(vsi->rows[8].step, 45.0, 0.05);
  // The end angles alone would not settle this: 345 degrees clockwise and 15 degrees the other way
  // stop at the same place. The direction of the turn decides.
  EXPECT_NEAR(vsi->sweep, 345.0, 0.05);
  std::ostringstream out;
  lint_report_print(out, report, "TIVERON");
  EXPECT_NE(out.str().find("\"VSI\", element 1 (needle 257), pivot (155, 151), token 65: sweeps 345.0 degrees clockwise"),
            std::string::npos);
  // The blanks are part of the match, so changing a column's width in the printout breaks this
  // line. The angle is the first row's 96.9 checked above.
  EXPECT_NE(out.str().find("         -2000      96.9\u00B0            (296, 168)"), std::string::npos) << out.str();
  // A note does not keep a module from being reported as clean; the heading counts it separately.
  EXPECT_NE(out.str().find("clean: 0 faults, 1 note"), std::string::npos);
}

}  // namespace
