#!/usr/bin/env bash
# Every test: installs what is missing, builds the four libraries and every
# program, and runs the test suites of each build. The native 64-bit build's
# suite also runs the other builds' conformance programs, the Windows ones
# under Wine, so every preset is built before any test runs.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh

jobs=$(nproc)
for preset in linux64 linux32 win32 win64 sanitize fuzz; do
  echo "== build $preset" >&2
  # Configured afresh, so a change of toolchain flags always takes effect.
  cmake --preset "$preset" --fresh >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done
for preset in linux64 linux32 sanitize fuzz; do
  echo "== test $preset" >&2
  ctest --preset "$preset" -j "$jobs"
done
