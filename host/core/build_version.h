// Which build a program is: the project's version, the commit its sources
// were at and whether the tree differed from that commit. gaugehost, every
// runner and the pages they write say it, so a picture or a bug report
// names the build it came from.
#pragma once

#include <string>

struct BUILD_VERSION {
  const char* version;  // "1.0.0", the project's
  const char* commit;   // twelve hex digits; empty when built outside a git checkout
  bool changes;         // the tree had changes the commit does not hold
};

extern const BUILD_VERSION build_version;

// "1.0.0 (commit 0123456789ab)", "... (commit 0123456789ab, with changes)",
// "1.0.0 (commit unknown)".
std::string build_version_text(const BUILD_VERSION& version = build_version);
