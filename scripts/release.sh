#!/usr/bin/env bash
# Makes the release packages of the commit checked out, from a clean
# checkout of that commit, into dist/, and checks what they hold:
#
#   TIVERON-<version>-gauges.zip          the two DLLs, an example panel with
#                                         every gauge, INSTALL.txt, the licence,
#                                         SHA256SUMS
#   gaugehost_<version>_amd64.deb         gaugehost, its four runners, the
#                                         TIVERON module
#   gaugehost-<version>-windows-x64.zip   gaugehost.exe, both Windows runners,
#                                         the fonts, the DLLs, an example panel,
#                                         README.txt, SHA256SUMS
#   SHA256SUMS                            the checksums of all three
#
# The same commit gives the same bytes wherever and whenever it is built:
# times come from the commit, paths are left out of the binaries, and
# archives are written in one order with fixed owners and modes.
#
#   scripts/release.sh           build dist/ and check it
#   scripts/release.sh --check   build twice, in two folders, compare every
#                                byte of the two, then check and keep one
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

# The packages, made and checked in this order: each has a package_NAME
# routine that writes it into $dist and a check_NAME routine that checks it.
PACKAGES=(gaugehost_deb gauges_zip windows_zip)

# The release presets and what each builds; every package is made from
# what they install (cmake --install) and from their build trees.
PRESETS=(
  "release-linux64 gaugehost"
  "release-linux32 gaugehost_runner"
  "release-win32 tiveron_module gaugehost_runner"
  "release-win64 tiveron_module gaugehost_runner gaugehost"
)

# The package's Maintainer field, for the owners to confirm.
MAINTAINER="the TIVERON developers <tiveron@users.noreply.invalid>"

usage() {
  sed -n '2,22p' "$0" | sed 's/^# \{0,1\}//'
}

check_twice=0
case "${1:-}" in
  "") ;;
  --check) check_twice=1 ;;
  -h|--help) usage; exit 0 ;;
  *) echo "release: unknown option \"$1\"; the options are --check and --help" >&2; exit 2 ;;
esac

say() { echo "release: $*" >&2; }
fail() { echo "release: $*" >&2; exit 1; }

# Runs a long command with its output in $log, shown at its end on failure.
quietly() {
  if ! "$@" >>"$log" 2>&1; then
    echo "release: failed: $*; the end of $log:" >&2
    tail -n 30 "$log" | sed 's/^/  /' >&2
    exit 1
  fi
}

# Every file and folder under $1 at the commit's time and with fixed modes:
# programs 755, other files 644.
tree_normalize() {
  find "$1" -type d -exec chmod 755 {} +
  find "$1" -type f -exec chmod 644 {} +
  local program
  for program in "${@:2}"; do chmod 755 "$program"; done
  find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

# A text with Windows' line ends, for the simulator's users.
crlf() { sed 's/\r*$/\r/' "$1" >"$2"; }

# ---------------------------------------------------------------------------
# The build: a clean checkout of the commit in $1/source, each release
# preset built there and installed into $1/stage.

release_build() {
  local work=$1 line preset targets
  rm -rf "$work"
  mkdir -p "$work"
  log="$work/build.log"
  say "building commit ${commit:0:12} in $work (log: $log)"
  quietly git clone --quiet --shared --no-checkout "$root" "$work/source"
  quietly git -C "$work/source" checkout --quiet --detach "$commit"
  # The Windows builds' static cairo stack, as setup made it from Debian's
  # sources for this tree; the clone builds against the same.
  mkdir -p "$work/source/build"
  ln -s "$root/build/windows-libs" "$work/source/build/windows-libs"
  for line in "${PRESETS[@]}"; do
    read -r preset targets <<<"$line"
    say "  $preset: $targets"
    (cd "$work/source" && quietly cmake --preset "$preset")
    # shellcheck disable=SC2086
    (cd "$work/source" && quietly cmake --build --preset "$preset" -j "$jobs" --target $targets)
    quietly cmake --install "$work/source/build/$preset" --prefix "$work/stage/usr"
  done
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$work/source/build/release-linux64/CMakeCache.txt")
  [ -n "$version" ] || fail "no project version in the release-linux64 build"
  built="$work/source/build"
  dist="$work/dist"
  mkdir -p "$dist"
  local package
  for package in "${PACKAGES[@]}"; do
    "package_$package"
  done
  (cd "$dist" && sha256sum -- * >SHA256SUMS.new && mv SHA256SUMS.new SHA256SUMS)
  touch -d "@$SOURCE_DATE_EPOCH" "$dist"/*
}

# ---------------------------------------------------------------------------
# The gauges for the simulator, for its users on Windows.

gauges_zip_name() { echo "TIVERON-$version-gauges"; }

package_gauges_zip() {
  local name folder
  name=$(gauges_zip_name)
  folder="$work/zip/$name"
  mkdir -p "$folder"
  cp "$built/release-win32/TIVERON_GAUGE.dll" "$built/release-win64/TIVERON_GAUGEx64.dll" "$folder/"
  sed -e "s/@VERSION@/$version/g" -e "s/@COMMIT@/$commit/g" "$work/source/packaging/gauges/INSTALL.txt" >"$work/INSTALL.txt"
  crlf "$work/INSTALL.txt" "$folder/INSTALL.txt"
  crlf "$work/source/LICENSE" "$folder/LICENSE.txt"
  crlf "$work/source/packaging/gauges/panel.cfg" "$folder/panel.cfg"
  sed 's/TIVERON_GAUGE!/TIVERON_GAUGEx64!/g' "$folder/panel.cfg" >"$folder/panel_x64.cfg"
  zip_make "$work/zip" "$name"
}

# $1/$2/SHA256SUMS, the checksum of every other file there, and then
# $dist/$2.zip of the folder $1/$2: members in one order, with the
# commit's time in UTC and no extra fields (owners, Unix times).
zip_make() {
  local top=$1 name=$2 sums
  sums=$(cd "$top/$name" && find . -type f -printf '%P\n' | LC_ALL=C sort | xargs sha256sum --)
  printf '%s\n' "$sums" >"$top/$name/SHA256SUMS"
  tree_normalize "$top"
  (cd "$top" && LC_ALL=C find "$name" -type f | LC_ALL=C sort |
    TZ=UTC zip -q -X -D -9 "$dist/$name.zip" -@)
}

# Unpacks a zip into $2, and checks that the SHA256SUMS of its folder $3
# lists every other file, each with its checksum.
zip_unpack_check() {
  local zip=$1 into=$2 folder=$3 listed expected
  mkdir -p "$into"
  unzip -q "$zip" -d "$into"
  (cd "$folder" && sha256sum --quiet -c SHA256SUMS) ||
    fail "$(basename "$zip"): a checksum in SHA256SUMS does not match"
  listed=$(cut -c67- "$folder/SHA256SUMS" | LC_ALL=C sort)
  expected=$(cd "$folder" && find . -type f ! -name SHA256SUMS -printf '%P\n' | LC_ALL=C sort)
  [ "$listed" = "$expected" ] || fail "$(basename "$zip"): SHA256SUMS lists"$'\n'"$listed"
}

check_gauges_zip() {
  local name zip folder expected listed file
  name=$(gauges_zip_name)
  zip="$dist/$name.zip"
  [ -f "$zip" ] || fail "no $name.zip"
  expected=$(printf "$name/%s\n" INSTALL.txt LICENSE.txt SHA256SUMS TIVERON_GAUGE.dll TIVERON_GAUGEx64.dll \
    panel.cfg panel_x64.cfg)
  listed=$(unzip -Z1 "$zip" | LC_ALL=C sort)
  [ "$listed" = "$expected" ] || fail "$name.zip holds"$'\n'"$listed"$'\n'"and not"$'\n'"$expected"
  folder="$scratch/zip/$name"
  zip_unpack_check "$zip" "$scratch/zip" "$folder"
  dll_check "$folder/TIVERON_GAUGE.dll" pei-i386
  dll_check "$folder/TIVERON_GAUGEx64.dll" pei-x86-64
  for file in INSTALL.txt LICENSE.txt panel.cfg panel_x64.cfg; do
    [ "$(grep -c $'\r$' "$folder/$file")" = "$(wc -l <"$folder/$file")" ] || fail "$file: not every line ends in CR LF"
  done
  grep -q "^TIVERON $version: " "$folder/INSTALL.txt" || fail "INSTALL.txt names no version $version"
  grep -q "commit $commit" "$folder/INSTALL.txt" || fail "INSTALL.txt names no commit $commit"
  ! grep -n "@[A-Z_]*@" "$folder/INSTALL.txt" || fail "INSTALL.txt: a placeholder is left"
  if grep -q 'TIVERON_GAUGEx64!' "$folder/panel.cfg"; then fail "panel.cfg names the 64-bit library"; fi
  if grep -q 'TIVERON_GAUGE!' "$folder/panel_x64.cfg"; then fail "panel_x64.cfg names the 32-bit library"; fi
  [ "$(grep -c '!' "$folder/panel.cfg")" = "$(grep -c '!' "$folder/panel_x64.cfg")" ] ||
    fail "panel_x64.cfg does not have panel.cfg's gauges"
  # The packaged gaugehost draws both panels with the DLLs beside them,
  # as the native module draws the first: the DLLs load, run and draw.
  local gaugehost="$scratch/root/usr/bin/gaugehost" panel picture
  if ! command -v wine >/dev/null; then
    say "  no Wine here: the DLLs are checked, not run"
    return
  fi
  for panel in panel panel_x64; do
    XDG_CACHE_HOME="$root/build/release-cache" quietly "$gaugehost" render --panel "$folder/$panel.cfg" \
      -o "$scratch/$panel.png"
  done
  quietly "$gaugehost" render --panel "$folder/panel.cfg" --module "$scratch/root/usr/lib/gaugehost/TIVERON_GAUGEx64.so" \
    -o "$scratch/native.png"
  for picture in panel panel_x64; do
    cmp -s "$scratch/$picture.png" "$scratch/native.png" || fail "$picture.cfg through the DLL differs from the native module's picture"
  done
}

# Exactly the two exports, as data, and only Windows' own DLLs imported.
dll_check() {
  local dll=$1 format=$2 exports imports
  x86_64-w64-mingw32-objdump -f "$dll" | grep -q "file format $format" || fail "$(basename "$dll") is not $format"
  exports=$(x86_64-w64-mingw32-objdump -p "$dll" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^\s*\[ *[0-9]*\] //p' | sort)
  [ "$exports" = $'ImportTable\nLinkage' ] || fail "$(basename "$dll") exports"$'\n'"$exports"
  imports=$(x86_64-w64-mingw32-objdump -p "$dll" | sed -n 's/^\s*DLL Name: //p' | tr '[:lower:]' '[:upper:]' | sort | tr '\n' ' ')
  [ "$imports" = "GDI32.DLL KERNEL32.DLL MSVCRT.DLL USER32.DLL " ] || fail "$(basename "$dll") imports $imports"
}

# ---------------------------------------------------------------------------
# gaugehost for Windows, for panel builders and gauge developers there: one
# folder that runs where it is unpacked.

windows_zip_name() { echo "gaugehost-$version-windows-x64"; }

# What the folder holds besides the fonts, which are the build's.
WINDOWS_ZIP_FILES=(LICENSE.txt README.txt SHA256SUMS TIVERON_GAUGE.dll TIVERON_GAUGEx64.dll gaugehost-runner-win32.exe
  gaugehost-runner-win64.exe gaugehost.exe panel.cfg)
WINDOWS_FONT_LICENCES=(fonts/LICENSE-DejaVu.txt fonts/LICENSE-Liberation.txt)

package_windows_zip() {
  local name folder font
  name=$(windows_zip_name)
  folder="$work/windows/$name"
  mkdir -p "$folder/fonts"
  cp "$built/release-win64/gaugehost.exe" "$built/release-win64/gaugehost-runner-win64.exe" \
    "$built/release-win32/gaugehost-runner-win32.exe" "$built/release-win32/TIVERON_GAUGE.dll" \
    "$built/release-win64/TIVERON_GAUGEx64.dll" "$folder/"
  cp "$built/release-win64/fonts/"*.ttf "$folder/fonts/"
  crlf /usr/share/doc/fonts-dejavu-core/copyright "$folder/fonts/LICENSE-DejaVu.txt"
  crlf /usr/share/doc/fonts-liberation/copyright "$folder/fonts/LICENSE-Liberation.txt"
  sed -e "s/@VERSION@/$version/g" -e "s/@COMMIT@/$commit/g" "$work/source/packaging/windows/README.txt" \
    >"$work/README-windows.txt"
  crlf "$work/README-windows.txt" "$folder/README.txt"
  crlf "$work/source/LICENSE" "$folder/LICENSE.txt"
  # The 64-bit library, which gaugehost.exe runs by default.
  sed 's/TIVERON_GAUGE!/TIVERON_GAUGEx64!/g' "$work/source/packaging/gauges/panel.cfg" >"$work/panel-windows.cfg"
  crlf "$work/panel-windows.cfg" "$folder/panel.cfg"
  zip_make "$work/windows" "$name"
}

# A Windows program of its build that imports only Windows' own DLLs
# (MSWSOCK.DLL: Winsock's AcceptEx, which the live server's Asio takes).
exe_check() {
  local exe=$1 format=$2 imports dll
  local allowed=" ADVAPI32.DLL GDI32.DLL KERNEL32.DLL MSVCRT.DLL MSWSOCK.DLL SHELL32.DLL USER32.DLL VERSION.DLL WS2_32.DLL "
  x86_64-w64-mingw32-objdump -f "$exe" | grep -q "file format $format" || fail "$(basename "$exe") is not $format"
  imports=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr '[:lower:]' '[:upper:]' | sort)
  for dll in $imports; do
    [[ "$allowed" == *" $dll "* ]] || fail "$(basename "$exe") imports $dll, which Windows does not have"
  done
}

check_windows_zip() {
  local name zip folder expected listed file font
  name=$(windows_zip_name)
  zip="$dist/$name.zip"
  [ -f "$zip" ] || fail "no $name.zip"
  expected=$( (printf '%s\n' "${WINDOWS_ZIP_FILES[@]}" "${WINDOWS_FONT_LICENCES[@]}"
    for font in "$built/release-win64/fonts/"*.ttf; do echo "fonts/$(basename "$font")"; done) |
    sed "s|^|$name/|" | LC_ALL=C sort)
  listed=$(unzip -Z1 "$zip" | LC_ALL=C sort)
  [ "$listed" = "$expected" ] || fail "$name.zip holds"$'\n'"$listed"$'\n'"and not"$'\n'"$expected"
  folder="$scratch/windows/$name"
  zip_unpack_check "$zip" "$scratch/windows" "$folder"
  exe_check "$folder/gaugehost.exe" pei-x86-64
  exe_check "$folder/gaugehost-runner-win64.exe" pei-x86-64
  exe_check "$folder/gaugehost-runner-win32.exe" pei-i386
  dll_check "$folder/TIVERON_GAUGE.dll" pei-i386
  dll_check "$folder/TIVERON_GAUGEx64.dll" pei-x86-64
  for file in README.txt LICENSE.txt panel.cfg "${WINDOWS_FONT_LICENCES[@]}"; do
    [ "$(grep -c $'\r$' "$folder/$file")" = "$(wc -l <"$folder/$file")" ] || fail "$file: not every line ends in CR LF"
  done
  grep -q "^gaugehost $version for Windows" "$folder/README.txt" || fail "README.txt names no version $version"
  grep -q "commit $commit" "$folder/README.txt" || fail "README.txt names no commit $commit"
  if grep -q 'TIVERON_GAUGE!' "$folder/panel.cfg"; then fail "panel.cfg names the 32-bit library"; fi
  if ! command -v wine >/dev/null; then
    say "  no Wine here: the programs are checked, not run"
    return
  fi
  # Unpacked, gaugehost.exe names the release's build and both runners
  # beside it answer the same; it draws the example panel with the DLL
  # beside it in the pixels the Linux gaugehost draws with its module.
  # The prefix the .deb's check made for the Linux gaugehost's runners.
  local wine_run said short line runner prefix="$root/build/release-cache/gaugehost/wine"
  [ -f "$prefix/system.reg" ] || fail "no Wine prefix in $prefix: the .deb is checked first"
  wine_run=(env -u DISPLAY -u WAYLAND_DISPLAY WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" wine)
  said=$(cd "$folder" && "${wine_run[@]}" gaugehost.exe --version 2>>"$log" | tr -d '\r') ||
    fail "the packaged gaugehost.exe --version failed"
  short=$(git -C "$root" rev-parse --short=12 "$commit")
  line=$(head -n 1 <<<"$said")
  [ "$line" = "gaugehost $version (commit $short)" ] || fail "the packaged gaugehost.exe says \"$line\""
  for runner in win32 win64; do
    grep -q "^  $runner  *$version (commit $short): .*gaugehost-runner-$runner.exe$" <<<"$said" ||
      fail "the packaged gaugehost.exe --version says"$'\n'"$said"
  done
  (cd "$folder" && quietly "${wine_run[@]}" gaugehost.exe render --panel panel.cfg -o windows.png)
  quietly "$scratch/root/usr/bin/gaugehost" render --panel "$folder/panel.cfg" \
    --module "$scratch/root/usr/lib/gaugehost/TIVERON_GAUGEx64.so" -o "$scratch/windows-native.png"
  cmp -s "$folder/windows.png" "$scratch/windows-native.png" ||
    fail "gaugehost.exe draws panel.cfg otherwise than the Linux gaugehost"
}

# ---------------------------------------------------------------------------
# gaugehost for Debian, in the places the README names.

gaugehost_deb_name() { echo "gaugehost_${version}_amd64.deb"; }

package_gaugehost_deb() {
  local deb="$work/deb" doc date depends size
  mkdir -p "$deb/DEBIAN" "$deb/usr/share/doc/gaugehost" "$deb/usr/share/man/man1"
  cp -a "$work/stage/usr" "$deb/"
  # Debian's font packages hold the same files the build copied: the package
  # points at theirs, as Debian wants fonts shared, and depends on them.
  local font system
  for font in "$deb/usr/share/gaugehost/fonts/"*.ttf; do
    system=$(find /usr/share/fonts/truetype/liberation /usr/share/fonts/truetype/dejavu \
      -name "$(basename "$font")" -print -quit)
    cmp -s "$font" "$system" || fail "$(basename "$font") is not Debian's own"
    ln -sf "$system" "$font"
  done
  doc="$deb/usr/share/doc/gaugehost"
  date=$(date -u -R -d "@$SOURCE_DATE_EPOCH")
  {
    cat "$work/source/packaging/deb/copyright"
    printf '\nLicense: Expat\n'
    # LICENSE's own words, indented as the copyright format has them.
    sed -n '/^Permission/,$p' "$work/source/LICENSE" | sed -e 's/^$/./' -e 's/^/ /'
  } >"$doc/copyright"
  printf 'gaugehost (%s) unstable; urgency=medium\n\n  * TIVERON %s, built from commit %s.\n\n -- %s  %s\n' \
    "$version" "$version" "$commit" "$MAINTAINER" "$date" | gzip -9n >"$doc/changelog.gz"
  sed -e "s/@VERSION@/$version/g" -e "s/@DATE@/$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y-%m-%d)/g" \
    "$work/source/docs/gaugehost.1" | gzip -9n >"$deb/usr/share/man/man1/gaugehost.1.gz"
  # The native 64-bit programs' libraries, as Debian's own tool names
  # them; the 32-bit runner's and Wine are recommended in the control file.
  mkdir -p "$work/shlibs/debian"
  printf 'Source: gaugehost\n\nPackage: gaugehost\nArchitecture: amd64\n' >"$work/shlibs/debian/control"
  depends=$(cd "$work/shlibs" && dpkg-shlibdeps -O -e"$deb/usr/bin/gaugehost" \
    -e"$deb/usr/lib/gaugehost/gaugehost-runner-linux64" -e"$deb/usr/lib/gaugehost/TIVERON_GAUGEx64.so" 2>>"$log" |
    sed -n 's/^shlibs:Depends=//p')
  [ -n "$depends" ] || fail "dpkg-shlibdeps found no dependencies; see $log"
  # The fonts gaugehost draws its text with.
  depends="$depends, fonts-liberation, fonts-dejavu-core"
  size=$(find "$deb/usr" -type f -printf '%s\n' | awk '{ kib += int(($1 + 1023) / 1024) } END { print kib }')
  sed -e "s/@VERSION@/$version/" -e "s/@MAINTAINER@/$MAINTAINER/" -e "s/@INSTALLED_SIZE@/$size/" \
    -e "s/@DEPENDS@/$depends/" "$work/source/packaging/deb/control" >"$deb/DEBIAN/control"
  (cd "$deb" && LC_ALL=C find usr -type f | LC_ALL=C sort | xargs md5sum >DEBIAN/md5sums)
  tree_normalize "$deb" "$deb/usr/bin/gaugehost" "$deb/usr/lib/gaugehost/gaugehost-runner-linux64" \
    "$deb/usr/lib/gaugehost/gaugehost-runner-linux32"
  quietly dpkg-deb --root-owner-group -Zxz --build "$deb" "$dist/$(gaugehost_deb_name)"
}

check_gaugehost_deb() {
  local deb listed expected line short runner
  deb="$dist/$(gaugehost_deb_name)"
  [ -f "$deb" ] || fail "no $(gaugehost_deb_name)"
  listed=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $1, $2, $6 }' | LC_ALL=C sort)
  expected=$(LC_ALL=C sort <<EOF
-rwxr-xr-x root/root ./usr/bin/gaugehost
-rw-r--r-- root/root ./usr/lib/gaugehost/TIVERON_GAUGEx64.so
-rwxr-xr-x root/root ./usr/lib/gaugehost/gaugehost-runner-linux64
-rwxr-xr-x root/root ./usr/lib/gaugehost/gaugehost-runner-linux32
-rw-r--r-- root/root ./usr/lib/gaugehost/gaugehost-runner-win32.exe
-rw-r--r-- root/root ./usr/lib/gaugehost/gaugehost-runner-win64.exe
-rw-r--r-- root/root ./usr/share/doc/gaugehost/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/gaugehost/copyright
-rw-r--r-- root/root ./usr/share/man/man1/gaugehost.1.gz
lrwxrwxrwx root/root ./usr/share/gaugehost/fonts/DejaVuSans.ttf
lrwxrwxrwx root/root ./usr/share/gaugehost/fonts/DejaVuSans-Bold.ttf
lrwxrwxrwx root/root ./usr/share/gaugehost/fonts/DejaVuSansMono.ttf
lrwxrwxrwx root/root ./usr/share/gaugehost/fonts/DejaVuSansMono-Bold.ttf
lrwxrwxrwx root/root ./usr/share/gaugehost/fonts/DejaVuSerif.ttf
lrwxrwxrwx root/root ./usr/share/gaugehost/fonts/DejaVuSerif-Bold.ttf
lrwxrwxrwx root/root ./usr/share/gaugehost/fonts/LiberationMono-Regular.ttf
lrwxrwxrwx root/root ./usr/share/gaugehost/fonts/LiberationMono-Bold.ttf
lrwxrwxrwx root/root ./usr/share/gaugehost/fonts/LiberationSans-Regular.ttf
lrwxrwxrwx root/root ./usr/share/gaugehost/fonts/LiberationSans-Bold.ttf
lrwxrwxrwx root/root ./usr/share/gaugehost/fonts/LiberationSansNarrow-Regular.ttf
lrwxrwxrwx root/root ./usr/share/gaugehost/fonts/LiberationSansNarrow-Bold.ttf
lrwxrwxrwx root/root ./usr/share/gaugehost/fonts/LiberationSerif-Regular.ttf
lrwxrwxrwx root/root ./usr/share/gaugehost/fonts/LiberationSerif-Bold.ttf
EOF
)
  [ "$listed" = "$expected" ] || fail "$(gaugehost_deb_name) holds"$'\n'"$listed"$'\n'"and not"$'\n'"$expected"
  [ "$(dpkg-deb --field "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
  dpkg-deb --field "$deb" Depends | grep -q "libcairo2" || fail "the package does not depend on cairo"
  dpkg-deb --field "$deb" Recommends | grep -q "wine" || fail "the package does not recommend Wine"
  if dpkg-deb --field "$deb" Depends | grep -q "wine"; then fail "the package requires Wine"; fi
  rm -rf "$scratch/root"
  dpkg-deb -x "$deb" "$scratch/root"
  dpkg-deb -e "$deb" "$scratch/control"
  (cd "$scratch/root" && md5sum --quiet -c "$scratch/control/md5sums") || fail "md5sums does not match the files"
  line=$(nm -D --defined-only "$scratch/root/usr/lib/gaugehost/TIVERON_GAUGEx64.so" | awk '{ print $3 }' | sort | tr '\n' ' ')
  [ "$line" = "ImportTable Linkage " ] || fail "TIVERON_GAUGEx64.so exports $line"
  # The unpacked gaugehost names the release's build, and each runner
  # beside it answers with the same build (under Wine where it is).
  local said
  said=$(XDG_CACHE_HOME="$root/build/release-cache" "$scratch/root/usr/bin/gaugehost" --version 2>>"$log") ||
    fail "the packaged gaugehost --version failed"
  short=$(git -C "$root" rev-parse --short=12 "$commit")
  line=$(head -n 1 <<<"$said")
  [ "$line" = "gaugehost $version (commit $short)" ] || fail "the packaged gaugehost says \"$line\""
  for runner in linux64:gaugehost-runner-linux64 linux32:gaugehost-runner-linux32 win32:gaugehost-runner-win32.exe \
    win64:gaugehost-runner-win64.exe; do
    line=$(grep "^  ${runner%%:*} " <<<"$said")
    case "$line" in
      *" $version (commit $short): $scratch/root/usr/lib/gaugehost/${runner#*:}") ;;
      *"not run: it runs under Wine, which is not installed"*) say "  no Wine here: ${runner%%:*}'s runner is not asked" ;;
      *) fail "the packaged gaugehost --version says"$'\n'"$said" ;;
    esac
  done
  quietly "$scratch/root/usr/bin/gaugehost" render -o "$scratch/installed.png"
  # Errors fail; warnings and the rest are shown.
  if ! lintian --fail-on error "$deb" >"$scratch/lintian.txt" 2>&1; then
    sed 's/^/  lintian: /' "$scratch/lintian.txt" >&2
    fail "lintian finds errors in $(gaugehost_deb_name)"
  fi
  # Its one note on being run as root is no finding of the package's.
  grep -v "running with root privileges" "$scratch/lintian.txt" | sed 's/^/  lintian: /' >&2 || true
}

# ---------------------------------------------------------------------------

packages_check() {
  local package
  scratch="$work/check"
  rm -rf "$scratch"
  mkdir -p "$scratch"
  for package in "${PACKAGES[@]}"; do
    say "checking $package"
    "check_$package"
  done
}

# Every file a build makes for the packages, and the packages themselves.
build_sums() {
  (cd "$1" && find dist stage -type f | LC_ALL=C sort | xargs sha256sum &&
    cd source/build && sha256sum release-win32/TIVERON_GAUGE.dll release-win64/TIVERON_GAUGEx64.dll \
      release-linux64/TIVERON_GAUGEx64.so release-win64/gaugehost.exe)
}

cd "$root"
./scripts/setup.sh
commit=$(git rev-parse HEAD)
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  say "the tree has changes that are not committed; the release is commit ${commit:0:12} without them"
fi
export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct "$commit")
export TZ=UTC LC_ALL=C
umask 022
jobs=$(nproc)

if [ $check_twice -eq 1 ]; then
  # One build elsewhere, under a path of another length, and then the
  # one that is kept, later.
  other=$(mktemp -d "${TMPDIR:-/tmp}/tiveron-release-check.XXXXXX")
  release_build "$other/elsewhere"
  build_sums "$other/elsewhere" >"$other/sums.txt"
fi
work="$root/build/release"
release_build "$work"
if [ $check_twice -eq 1 ]; then
  build_sums "$work" >"$work/sums.txt"
  if ! diff "$other/sums.txt" "$work/sums.txt" >&2; then
    fail "the two builds differ (above): $other/elsewhere and $work are kept to compare"
  fi
  say "the two builds are the same, byte for byte: $(wc -l <"$work/sums.txt") files"
  rm -rf "$other"
fi
packages_check
rm -rf "$root/dist"
cp -a "$work/dist" "$root/dist"
say "made dist/ (version $version, commit ${commit:0:12}):"
sed 's/^/  /' "$root/dist/SHA256SUMS" >&2
