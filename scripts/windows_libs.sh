#!/usr/bin/env bash
# Builds the renderer's libraries for Windows: cairo, pixman, libpng and
# FreeType, static, for 64-bit and 32-bit MinGW-w64, from Debian's source
# packages of the very versions the Linux build links (zlib comes built,
# from libz-mingw-w64-dev). Same sources, same Debian fixes: the Windows
# gaugehost draws with the code the Linux one does. The live server's
# Beast and Asio are header-only and need no build.
#
#   scripts/windows_libs.sh [TRIPLET...]   (default: x86_64-w64-mingw32 i686-w64-mingw32)
#
# Output: build/windows-libs/<triplet>/ (include/, lib/, lib/pkgconfig/),
# with a stamp naming the versions and this script's hash (with its
# windows_libs_hypot.c); a stack whose
# stamp still holds is kept. The triplets build side by side. Everything
# the tools print goes to build/windows-libs/build.log; the terminal gets a
# line per step, and the log's tail when a step fails. Run as root (or with
# sudo) when the source packages must still be fetched. JOBS sets each
# build's parallelism.
set -Eeuo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/build/windows-libs"
log="$out/build.log"
sources="$out/sources"
jobs="${JOBS:-$(nproc)}"
hypot_source="$root/scripts/windows_libs_hypot.c"
script_hash="$(cat "$0" "$hypot_source" | sha256sum | cut -c1-16)"
triplets=("$@")
[ ${#triplets[@]} -gt 0 ] || triplets=(x86_64-w64-mingw32 i686-w64-mingw32)

mkdir -p "$out"
# The terminal, while a step's output goes to the log.
exec 3>&2
say() { echo "windows-libs: $*" >&3; }
# The step under way, in a file: a triplet's build runs in a shell of its
# own, which says on failure only that it failed.
step_file="$out/.step"
failed() {
  [ "$BASHPID" = "$$" ] || exit 1
  say "failed: $(cat "$step_file" 2>/dev/null); the end of ${log#"$root"/}:"
  tail -n 25 "$log" >&3 || true
  exit 1
}
trap failed ERR

# The Debian source package of each library, at the version of the
# development package the Linux build uses.
declare -A source_of=([cairo]=libcairo2-dev [pixman]=libpixman-1-dev [libpng1.6]=libpng-dev [freetype]=libfreetype-dev)
packages=(cairo pixman libpng1.6 freetype)
declare -A version
for package in "${packages[@]}"; do
  version[$package]="$(dpkg-query -W -f='${source:Version}' "${source_of[$package]}" 2>/dev/null)" || {
    say "${source_of[$package]} is not installed: run scripts/setup.sh first"
    exit 1
  }
done
zlib_version="$(dpkg-query -W -f='${Version}' libz-mingw-w64-dev 2>/dev/null)" || {
  say "libz-mingw-w64-dev is not installed: run scripts/setup.sh first"
  exit 1
}

stamp_text() {
  printf 'cairo %s\npixman %s\nlibpng1.6 %s\nfreetype %s\nzlib %s\ncompiler %s\nscript %s\n' \
    "${version[cairo]}" "${version[pixman]}" "${version[libpng1.6]}" "${version[freetype]}" \
    "$zlib_version" "$("$1-gcc" -dumpfullversion 2>/dev/null || echo none)" "$script_hash"
}

todo=()
for triplet in "${triplets[@]}"; do
  case "$triplet" in
    x86_64-w64-mingw32 | i686-w64-mingw32) ;;
    *) say "unknown triplet $triplet (x86_64-w64-mingw32 or i686-w64-mingw32)"; exit 2 ;;
  esac
  if [ -f "$out/$triplet/.stamp" ] && [ "$(cat "$out/$triplet/.stamp")" = "$(stamp_text "$triplet")" ]; then
    say "$triplet: up to date (cairo ${version[cairo]}, pixman ${version[pixman]}, libpng ${version[libpng1.6]}, freetype ${version[freetype]})"
  else
    todo+=("$triplet")
  fi
done
[ ${#todo[@]} -gt 0 ] || exit 0
started=$SECONDS

# Runs a step with its output in the log, and says how long it took.
run() {
  local what="$1"
  shift
  echo "$what" >"$step_file"
  local begun=$SECONDS
  echo "=== $what" >>"$log"
  "$@" >>"$log" 2>&1
  say "$what ($((SECONDS - begun)) s)"
}

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

# deb-src twins of the machine's own deb entries, for apt-get source.
deb_src_twins() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && awk '$1 == "deb" { $1 = "deb-src"; print }' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk '
      function flush() { if (binary && !source && !disabled) printf "%s\n", block; block = ""; binary = source = disabled = 0 }
      /^[[:space:]]*$/ { flush(); next }
      /^#/ { next }
      tolower($1) == "types:" {
        for (i = 2; i <= NF; i++) { if ($i == "deb") binary = 1; if ($i == "deb-src") source = 1 }
        block = block "Types: deb-src\n"; next
      }
      tolower($1) == "enabled:" && tolower($2) == "no" { disabled = 1 }
      { block = block $0 "\n" }
      END { flush() }' "$f"
  done
}

# A package's files: its .dsc, and its upstream tarball (the version
# without epoch or Debian revision).
dsc_of() { local v="${version[$1]#*:}"; echo "$sources/${1}_$v.dsc"; }
orig_of() {
  local v="${version[$1]#*:}" f
  for f in "$sources/${1}_${v%-*}".orig.tar.*; do
    case "$f" in *.asc) ;; *) [ -f "$f" ] && echo "$f" && return ;; esac
  done
}

# apt-get source keeps what it fetched; a package whose files are here is
# not fetched again. Debian's pixman has lost its .diff.gz from the
# archive: its upstream tarball is what the build uses either way.
fetch_sources() {
  mkdir -p "$sources"
  local missing=() package
  for package in "${packages[@]}"; do
    [ -f "$(dsc_of "$package")" ] && [ -n "$(orig_of "$package")" ] || missing+=("$package")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  local wanted=()
  for package in "${missing[@]}"; do wanted+=("$package=${version[$package]}"); done
  if ! (cd "$sources" && apt-get source --print-uris "${wanted[@]}" >/dev/null 2>&1); then
    local list=/etc/apt/sources.list.d/tiveron-deb-src.sources
    if ! [ -f "$list" ]; then
      echo "adding $list"
      deb_src_twins | as_root tee "$list"
    fi
    as_root apt-get update -qq
  fi
  for package in "${missing[@]}"; do
    (cd "$sources" && apt-get source --download-only "$package=${version[$package]}") || true
    if ! [ -f "$(dsc_of "$package")" ] || [ -z "$(orig_of "$package")" ]; then
      echo "apt-get source could not fetch $package ${version[$package]}"
      return 1
    fi
  done
}

# Unpacks a package with Debian's patches applied (its fixes reach the
# Linux libraries too). The patches to build files serve Debian's shared
# libraries and tests; the generated files are made newer than them, in
# the order autotools make them, so make never runs autotools again.
unpack() {
  local package="$1" into="$2"
  rm -rf "$into"
  if ! dpkg-source --no-check --no-copy -x "$(dsc_of "$package")" "$into"; then
    rm -rf "$into"
    mkdir -p "$into"
    echo "no Debian changes for $package: unpacking $(orig_of "$package") alone"
    tar -xf "$(orig_of "$package")" -C "$into" --strip-components=1
  fi
  local generated
  for generated in aclocal.m4 config.h.in Makefile.in configure; do
    find "$into" -name "$generated" -exec touch {} +
  done
}

meson_cross_file() {
  local triplet="$1" family cpu args
  if [ "$triplet" = i686-w64-mingw32 ]; then
    family=x86 cpu=i686 args="'-O2', '-msse2', '-mfpmath=sse'"
  else
    family=x86_64 cpu=x86_64 args="'-O2'"
  fi
  cat <<EOF
[binaries]
c = '$triplet-gcc'
cpp = '$triplet-g++-posix'
ar = '$triplet-ar'
strip = '$triplet-strip'
windres = '$triplet-windres'
pkg-config = 'pkg-config'

[built-in options]
c_args = [$args]
cpp_args = [$args]
buildtype = 'plain'
default_library = 'static'

[properties]
pkg_config_libdir = ['$prefix/lib/pkgconfig', '/usr/$triplet/lib/pkgconfig']

[host_machine]
system = 'windows'
cpu_family = '$family'
cpu = '$cpu'
endian = 'little'
EOF
}

# The libraries, each into the triplet's prefix. libpng: the library, its
# headers and its pkg-config file, no tools; zlib is the MinGW package's.
libpng_build() {
  cd "$work/libpng1.6"
  ./configure "${autotools[@]}"
  make -j"$jobs" libpng16.la
  make install-libLTLIBRARIES install-pkgincludeHEADERS install-nodist_pkgincludeHEADERS \
    install-pkgconfigDATA install-header-links install-libpng-pc
}

# pixman with its x86 SIMD paths, which it picks at run time as on Linux.
pixman_build() {
  cd "$work/pixman"
  meson setup build --cross-file "$work/cross.ini" --prefix "$prefix" --libdir lib \
    -Dtests=disabled -Dgtk=disabled -Dlibpng=disabled -Dopenmp=disabled \
    -Dtimers=false -Dgnuplot=false
  ninja -C build -j"$jobs" install
}

# FreeType for TrueType outlines alone: no compressed or colour fonts.
freetype_build() {
  cd "$work/freetype"
  meson setup build --cross-file "$work/cross.ini" --prefix "$prefix" --libdir lib \
    -Dbrotli=disabled -Dbzip2=disabled -Dharfbuzz=disabled -Dpng=disabled -Dzlib=disabled \
    -Dmmap=disabled -Dtests=disabled
  ninja -C build -j"$jobs" install
}

# cairo's image surfaces, PNG and FreeType fonts; no fontconfig, no Windows
# surfaces or GDI fonts, no vector surfaces, no tools. Its Windows file
# opening converts UTF-8 names with a routine only GDI fonts or PDF would
# otherwise build, so that routine is asked for by name.
cairo_build() {
  cd "$work/cairo"
  ./configure "${autotools[@]}" CPPFLAGS="-DCAIRO_WIN32_STATIC_BUILD -DCAIRO_HAS_UTF8_TO_UTF16=1" \
    --enable-png --enable-ft --disable-fc --disable-win32 --disable-win32-font \
    --disable-xlib --disable-xcb --disable-xlib-xcb --disable-xcb-shm --disable-qt --disable-quartz \
    --disable-gl --disable-glesv2 --disable-glesv3 --disable-egl --disable-glx --disable-wgl \
    --disable-script --disable-ps --disable-pdf --disable-svg --disable-tee --disable-xml \
    --disable-interpreter --disable-trace --disable-gobject --disable-symbol-lookup \
    --disable-valgrind --disable-gtk-doc --disable-pthread
  make -C src -j"$jobs" libcairo.la
  make -C src install-libLTLIBRARIES install-cairoincludeHEADERS install-nodist_cairoincludeHEADERS \
    install-pkgconfigDATA
  # glibc's hypot, inside cairo's archive (see windows_libs_hypot.c).
  "$triplet-gcc" $cflags -ffp-contract=off -c "$hypot_source" -o "$work/windows_libs_hypot.o"
  "$triplet-ar" rs "$prefix/lib/libcairo.a" "$work/windows_libs_hypot.o"
}

sources_unpack() {
  local package
  for package in "${packages[@]}"; do unpack "$package" "$work/$package"; done
}

build_triplet() {
  triplet="$1"
  prefix="$out/$triplet"
  work="$out/work/$triplet"
  log="$work.log"
  step_file="$work.step"
  rm -rf "$prefix" "$work"
  mkdir -p "$prefix" "$work"
  : >"$log"
  meson_cross_file "$triplet" >"$work/cross.ini"
  local cflags="-O2"
  [ "$triplet" = i686-w64-mingw32 ] && cflags="-O2 -msse2 -mfpmath=sse"
  export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig:/usr/$triplet/lib/pkgconfig"
  export PKG_CONFIG_PATH=""
  autotools=(--host="$triplet" --prefix="$prefix" --enable-static --disable-shared
             --disable-dependency-tracking CFLAGS="$cflags")

  run "$triplet: unpacking the sources" sources_unpack
  run "$triplet: libpng ${version[libpng1.6]}" subshell libpng_build
  run "$triplet: pixman ${version[pixman]}" subshell pixman_build
  run "$triplet: freetype ${version[freetype]}" subshell freetype_build
  run "$triplet: cairo ${version[cairo]}" subshell cairo_build

  rm -rf "$prefix/share" "$prefix/bin" "$work"
  find "$prefix/lib" -name '*.la' -delete
  stamp_text "$triplet" >"$prefix/.stamp"
}

# A step that changes directory, in a shell of its own.
subshell() { ("$@"); }

mkdir -p "$out/work"
: >"$log"
run "Debian's source packages" fetch_sources
declare -A builds
for triplet in "${todo[@]}"; do
  (build_triplet "$triplet") &
  builds[$triplet]=$!
done
status=0
for triplet in "${todo[@]}"; do
  wait "${builds[$triplet]}" && continue
  status=1
  say "failed: $(cat "$out/work/$triplet.step"); the end of its log:"
  tail -n 25 "$out/work/$triplet.log" >&3 || true
done
# One log, a triplet's whole output after another's.
for triplet in "${todo[@]}"; do
  cat "$out/work/$triplet.log" >>"$log"
  rm -f "$out/work/$triplet.log" "$out/work/$triplet.step"
done
rm -f "$step_file"
rmdir "$out/work" 2>/dev/null || true
[ "$status" -eq 0 ] || { say "the whole log is ${log#"$root"/}"; exit 1; }
say "built ${todo[*]} in $((SECONDS - started)) s; log in ${log#"$root"/}"
