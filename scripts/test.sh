#!/usr/bin/env bash
# Every test: installs what is missing, builds the four libraries and every
# program, and runs the test suites of each build.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh

jobs=$(nproc)
for preset in linux64 linux32 win32 win64 sanitize fuzz; do
  echo "== build $preset" >&2
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done
for preset in linux64 linux32 sanitize fuzz; do
  echo "== test $preset" >&2
  ctest --preset "$preset" -j "$jobs"
done
