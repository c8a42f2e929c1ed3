#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Idempotent: when
# everything is already installed it only checks and returns.
set -euo pipefail

packages=(
  cmake ninja-build g++ gcc-multilib g++-multilib
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 mingw-w64-tools binutils-mingw-w64
  meson pkg-config make dpkg-dev libz-mingw-w64-dev
  clang libclang-rt-14-dev
  libgtest-dev googletest libbenchmark-dev
  libcairo2-dev libpixman-1-dev libfontconfig-dev libfreetype-dev libpng-dev
  fonts-liberation fonts-dejavu-core
  libcli11-dev nlohmann-json3-dev libinih-dev libstb-dev libcpp-httplib-dev
  chromium nodejs
  wine wine64 wine32:i386
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
  fi
  echo "setup: installing ${missing[*]}" >&2
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

# The renderer's libraries for the Windows builds, built once from
# Debian's sources (scripts/windows_libs.sh keeps them until a version or
# the script changes).
"$(dirname "$0")/windows_libs.sh"

# The browser tests' one npm package, at the version the lock file pins,
# installed again only when the lock file changes. Playwright drives the
# system's Chromium and never downloads a browser of its own.
live_tests="$(dirname "$0")/../tests/live"
if ! [ "$live_tests/node_modules/.installed" -nt "$live_tests/package-lock.json" ]; then
  echo "setup: installing the browser tests' npm packages" >&2
  (cd "$live_tests" && npm ci --no-audit --no-fund --loglevel=error >&2 && touch node_modules/.installed)
fi
