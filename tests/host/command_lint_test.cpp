// `lint`: a broken module's faults named, TIVERON clean.
#include <gtest/gtest.h>

#include "support/command_fixture.h"

namespace {

// The exit status tells the three outcomes apart: 1 when faults are found, 0 when there are none,
// 2 when the module cannot be loaded. A note alone does not raise it, as the second run shows.
TEST_F(GAUGEHOST_COMMAND, LintNamesTheFaultsAndPassesTiveron) {
  RUN broken = run(std::string("lint ") + BROKEN_MODULE_PATH);
  EXPECT_EQ(broken.status, 1) << broken.err;
  EXPECT_NE(broken.out.find("10 faults, 1 note"), std::string::npos) << broken.out;
  EXPECT_NE(broken.out.find("fault: gauge 0 \"Backwards\", element 1 (needle 101): calibration value 40"),
            std::string::npos) << broken.out;
  RUN tiveron = run("lint");
  EXPECT_EQ(tiveron.status, 0) << tiveron.out;
  EXPECT_NE(tiveron.out.find("clean: 0 faults, 1 note"), std::string::npos) << tiveron.out;
  EXPECT_EQ(run("lint /nonexistent/module.so").status, 2);
}

}  // namespace
