/*
 * Builds the text piecewise; commit may be an empty string but never null.
 */
#include "host/core/build_version.h"

std::string build_version_text(const BUILD_VERSION& version) {
  std::string text = std::string(version.version) + " (commit ";
  text += *version.commit ? version.commit : "unknown";
  if (version.changes) text += ", with changes";
  return text + ")";
}
