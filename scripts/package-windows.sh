#!/usr/bin/env bash
# The release for host users: installs what is missing, builds the Windows
# modules and plughost.exe, runs the slot-table and import tests under Wine,
# checks the version resources, and only then writes one zip,
# dist/<name>-<version>-win32.zip, and its SHA-256 beside it in
# dist/<name>-<version>-win32.zip.sha256 (printed last). The same commit
# gives the same bytes from any folder at any time.
#
# PLUGINS_PACKAGE_BUILD names the build folder (default build-package),
# PLUGINS_DIST_DIR the folder of the zip (default dist), PLUGINS_JOBS the
# parallel jobs; WINEPREFIX may name a Wine prefix to use (default one in
# the build folder); SOURCE_DATE_EPOCH the files' time in the zip (default
# the time of the last commit). PLUGINS_PACKAGE_MSVC and
# PLUGINS_PACKAGE_DRIVERS, given together, name a Microsoft-ABI build and a
# driver build on it that are configured already from these sources (the
# test command's Windows step's, whose other options change no shipped
# byte): they are brought up to date and packaged in place of the two
# builds in the build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PLUGINS_PACKAGE_BUILD:-$root/build-package}
dist=${PLUGINS_DIST_DIR:-$root/dist}
jobs=${PLUGINS_JOBS:-$(nproc)}
msvc=${PLUGINS_PACKAGE_MSVC:-$build/msvc}           # the modules and host libraries, Microsoft C++ ABI
drivers=${PLUGINS_PACKAGE_DRIVERS:-$build/drivers}  # plughost.exe
stage="$build/stage"
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix} WINEARCH=win32 WINEDEBUG=-all \
  WINEDLLOVERRIDES="mscoree,mshtml="

fail() {
  echo "package-windows: $*" >&2
  exit 1
}

# The tests need a display for the dialogs' controls: this part runs under a
# virtual X server (see below), in a session of a persistent wineserver whose
# services are started first, detached from ctest's pipes.
if [ "${1:-}" = --tests-inside-x ]; then
  wine "$msvc/bin/abi_slots.exe" </dev/null >/dev/null 2>&1 || true
  # Wine now and then dies as a test program exits; such a test runs once more.
  ctest --test-dir "$msvc" -j "$jobs" --output-on-failure --timeout 120 --repeat until-pass:2 \
    -R '^abi_(slots|imports)$'
  exit 0
fi

PLUGINS_WINDOWS=1 "$root/scripts/install-deps.sh"
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct) ||
    fail "not a git checkout: set SOURCE_DATE_EPOCH to the sources' time"
fi
export SOURCE_DATE_EPOCH

if [ -z "${PLUGINS_PACKAGE_MSVC:-}${PLUGINS_PACKAGE_DRIVERS:-}" ]; then
  cmake -S "$root" -B "$msvc" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/msvc-i686.cmake" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$msvc" -j "$jobs"
  cmake -S "$root" -B "$drivers" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686-drivers.cmake" \
    -DPLUGINS_HOST_BIN="$msvc/bin" -DCMAKE_BUILD_TYPE=Release -DPLUGINS_TESTS=OFF >/dev/null
else
  # Builds made elsewhere: of these sources, the drivers on these modules, both Release.
  cached() { sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt" 2>/dev/null; }
  for given in "$msvc" "$drivers"; do
    [ "$(cached "$given" CMAKE_HOME_DIRECTORY)" = "$root" ] && [ "$(cached "$given" CMAKE_BUILD_TYPE)" = Release ] ||
      fail "$given is no Release build configured from $root"
  done
  [ "$(cached "$drivers" PLUGINS_HOST_BIN)" = "$msvc/bin" ] || fail "$drivers is not built on $msvc/bin"
  cmake --build "$msvc" -j "$jobs"
fi
cmake --build "$drivers" -j "$jobs" --target plughost

# The name and version as the build has them (from project() in CMakeLists.txt).
configured() { sed -n "s/^#define $1 \"\(.*\)\"$/\1/p" "$msvc/generated/project_version.h"; }
name=$(configured PLUGINS_PRODUCT_NAME)
version=$(configured PLUGINS_VERSION)
[ -n "$name" ] && [ -n "$version" ] || fail "no name or version in $msvc/generated/project_version.h"
top="$name-$version"
zip="$dist/$top-win32.zip"
rm -f "$zip" "$zip.sha256"  # nothing of this name is left from an earlier build if this one fails

# The modules import no system function beyond those INSTALL.txt's oldest
# Windows was checked for.
allowed=$(grep -v -e '^#' -e '^[[:space:]]*$' "$root/packaging/system-imports.txt")
for module in PSD.bmi Contrast.flt; do
  extra=$(llvm-readobj --coff-imports "$msvc/bin/$module" |
          awk '/^ *Name: / { library = tolower($2) }
               /^ *Symbol: / && library ~ /^(kernel32|user32|msvcrt)\.dll$/ { print library, $2 }' |
          grep -vxF "$allowed" || true)
  [ -z "$extra" ] || fail "$module imports system functions not in packaging/system-imports.txt: $extra"
done

. "$root/scripts/wine-prefix.sh"
ensure_wine_prefix
trap 'wineserver -k 2>/dev/null || true' EXIT
wineserver -p
xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --tests-inside-x
wineserver -k || true
wineserver -w

# The package's folder, laid out as the zip will hold it.
package="$stage/$top"
rm -rf "$stage" && mkdir -p "$package/tools"
cp "$msvc/bin/PSD.bmi" "$msvc/bin/Contrast.flt" "$package/"
cp "$drivers/bin/plughost.exe" "$drivers/bin/bmm.dll" "$drivers/bin/core.dll" \
   "$drivers/bin/flt.dll" "$package/tools/"
# Texts for Windows readers: CRLF line ends.
crlf() { sed -e 's/\r$//' -e 's/$/\r/'; }
for text in INSTALL.txt README.txt; do
  sed -e "s/@NAME@/$name/g" -e "s/@VERSION@/$version/g" "$root/packaging/$text" | crlf \
    >"$package/$text"
done
crlf <"$root/CHANGELOG.md" >"$package/CHANGELOG.md"

# Each version resource carries the version plughost.exe prints, and each
# module's describes it as its LibDescription does; plughost.exe runs from
# the package's tools folder, as INSTALL.txt tells a user to.
printed=$(env -u DISPLAY wine "$package/tools/plughost.exe" --version </dev/null | tr -d '\r')
[ "$printed" = "plughost $version" ] || fail "plughost.exe --version printed '$printed', not 'plughost $version'"
check_resource() {  # FILE [DESCRIPTION]; without one, any description but none
  local file=$1 file_name values description expected
  file_name=$(basename "$file")
  values=$(python3 "$root/packaging/version_resource.py" llvm-readobj "$file") ||
    fail "$file_name has no version resource"
  description=${2:-$(sed -n 's/^FileDescription=//p' <<<"$values")}
  [ -n "$description" ] || fail "$file_name: no description in its version resource"
  expected="FixedFileVersion=$version.0
FixedProductVersion=$version.0
FileDescription=$description
FileVersion=$version
InternalName=${file_name%.*}
OriginalFilename=$file_name
ProductName=$name
ProductVersion=$version"
  [ "$values" = "$expected" ] ||
    fail "$file_name: version resource differs (< expected, > built):
$(diff <(echo "$expected") <(echo "$values") || true)"
  echo "$file_name: version $version, \"$description\""
}
for module in PSD.bmi Contrast.flt; do
  description=$(cd "$package" && env -u DISPLAY wine tools/plughost.exe describe "$module" \
                </dev/null | tr -d '\r' | sed -n 's/^LibDescription(): "\(.*\)"$/\1/p')
  [ -n "$description" ] || fail "$module: plughost.exe describe answered no LibDescription"
  check_resource "$package/$module" "$description"
done
check_resource "$package/tools/plughost.exe"
wineserver -k || true

# The hashes in the format of sha256sum and shasum (HASH, two spaces, the
# path with /), with LF line ends, which both need.
(cd "$package" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | LC_ALL=C sort |
   xargs sha256sum >SHA256SUMS)
mkdir -p "$dist"
python3 "$root/packaging/write_zip.py" "$package" "$zip"
(cd "$dist" && sha256sum "$top-win32.zip" >"$top-win32.zip.sha256")
echo "wrote $zip"
cat "$zip.sha256"
