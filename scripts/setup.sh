#!/usr/bin/env bash
# Installs what the build, the tests and the release need, step by step.
# Idempotent: when everything is there it only checks and returns. The
# terminal gets one line per step; apt's and npm's own output go to
# build/setup.log, whose end is shown when a step fails.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
mkdir -p "$root/build"
log="$root/build/setup.log"

packages=(
  git cmake ninja-build g++ gcc-multilib g++-multilib
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 mingw-w64-tools binutils-mingw-w64
  meson pkg-config make dpkg-dev libz-mingw-w64-dev
  clang libclang-rt-14-dev
  libgtest-dev googletest libbenchmark-dev
  libcairo2-dev libpixman-1-dev libfontconfig-dev libfreetype-dev libpng-dev zlib1g-dev
  fonts-liberation fonts-dejavu-core
  libcli11-dev nlohmann-json3-dev libstb-dev libcpp-httplib-dev libboost-dev libseccomp-dev
  chromium nodejs
  wine wine64 wine32:i386
  dpkg-dev lintian zip unzip xz-utils
)

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

# What a step has to say ends its line on the terminal.
say() { printf '%s' "$*" >&3; }

# Runs one step with its output in the log and errexit in force (a
# function called from a condition would run without it).
step() {
  local title=$1 status start
  shift
  printf 'setup: %s: ' "$title" >&3
  printf '\n== %s, %s\n' "$title" "$(date '+%F %T')" >>"$log"
  start=$(wc -l <"$log")
  set +e
  (set -e; "$@") >>"$log" 2>&1
  status=$?
  set -e
  if [ $status -eq 0 ]; then
    printf '\n' >&3
    return
  fi
  printf ' failed; the end of %s:\n' "$log" >&3
  tail -n +"$((start + 1))" "$log" | tail -n 25 | sed 's/^/  /' >&3
  exit 1
}

debian_packages() {
  local wanted=("${packages[@]}") missing=() p
  # Any Node that comes with npm will do; Debian's nodejs comes without.
  command -v npm >/dev/null || wanted+=(npm)
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -eq 0 ]; then
    say "all ${#wanted[@]} installed"
    return
  fi
  say "installing ${missing[*]} ..."
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
  fi
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
  say " done"
}

# The renderer's libraries for the Windows builds, built once from
# Debian's sources (scripts/windows_libs.sh keeps them until a version or
# the script changes).
"$(dirname "$0")/windows_libs.sh"

# The browser tests' one npm package, at the version the lock file pins,
# installed again only when the lock file changes. Playwright drives the
# system's Chromium and never downloads a browser of its own.
browser_test_packages() {
  local live="$root/tests/live" need have
  if [ "$live/node_modules/.installed" -nt "$live/package-lock.json" ]; then
    say "installed"
    return
  fi
  # The pinned release's own lower bound, ">=18".
  need=$(node -p 'JSON.parse(require("fs").readFileSync(process.argv[1])).packages["node_modules/playwright-core"].engines.node.replace(/^>=\s*/, "")' \
         "$live/package-lock.json")
  have=$(node -p 'process.versions.node')
  if [ "${have%%.*}" -lt "${need%%.*}" ]; then
    say "skipped: the browser tests need Node $need or later, and this is Node $have; install Node $need or later with npm (the other tests run without them)"
    return
  fi
  say "installing playwright-core ..."
  (cd "$live" && npm ci --no-audit --no-fund && touch node_modules/.installed)
  say " done"
}

exec 3>&2
step "Debian packages" debian_packages
step "the browser tests' npm packages" browser_test_packages
