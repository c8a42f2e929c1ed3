#!/usr/bin/env bash
# The main job: installs what is missing, builds the four libraries and
# gaugehost, and flies the default panel through the default flight.
# Output goes to out/ (open out/index.html in a browser).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh

jobs=$(nproc)
for preset in linux64 linux32 win32 win64; do
  echo "== build $preset" >&2
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done
exec ./build/linux64/gaugehost run --out out "$@"
