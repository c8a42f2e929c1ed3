// `tokens`: the names, units and conversions, with the gauges that read
// each.
#include <gtest/gtest.h>

#include "support/command_fixture.h"

namespace {

// Each row is matched as a substring, so its column padding is part of the check while the other
// rows stay free to change. The status is asserted first, so a failed run reports its error text.
TEST_F(GAUGEHOST_COMMAND, TokensPrintsTheTableWithTheGaugesThatRead) {
  RUN result = run("tokens");
  ASSERT_EQ(result.status, 0) << result.err;
  for (const char* row : {"ALTITUDE                      74  ft          raw = value               Altimetro",
                          "VERTICAL_SPEED                65  ft/min      raw = value x 1.30048     VSI",
                          "panel_power                   20"})
    EXPECT_NE(result.out.find(row), std::string::npos) << row << "\n" << result.out;
  EXPECT_NE(result.out.find("Fuel, Temperature, turn, vor1, vor2"), std::string::npos) << result.out;
}

}  // namespace
