#!/usr/bin/env bash
# The release package is reproducible: two builds of the sources, in folders
# of different names and depths and in build folders of different names,
# give the same zip byte for byte (scripts/package-windows.sh, which also
# runs the slot-table and import tests under Wine). The first is the
# Windows step's own build of the sources where they are; the second that of
# a copy of the sources in another folder, built from nothing. The zip's
# .sha256 beside it and the SHA256SUMS inside it pass the checks INSTALL.txt
# gives for Linux and macOS.
#
# Needs the Windows step (scripts/ci-steps/20-windows.sh): its two builds,
# $PLUGINS_BUILD_ROOT/windows-msvc and windows, which are brought up to date
# here, and its Wine prefix when there. Leaves the zip in
# package-repro/first/dist, which steps 27, 40 and 45 unzip.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${PLUGINS_BUILD_ROOT:-$root/build-ci}
work="$out/package-repro"

if [ "${PLUGINS_WINDOWS:-1}" = 0 ]; then
  echo "Windows package left out (PLUGINS_WINDOWS=0)"
  exit 0
fi
if [ ! -f "$out/windows-msvc/CMakeCache.txt" ] || [ ! -f "$out/windows/CMakeCache.txt" ]; then
  echo "run scripts/ci-steps/20-windows.sh first: it makes the Windows builds this step packages first" >&2
  exit 1
fi
# Both builds date their files by the sources' commit, as a clone would.
SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
export SOURCE_DATE_EPOCH
if [ -f "$out/windows/wineprefix/system.reg" ]; then
  export WINEPREFIX="$out/windows/wineprefix"
fi

# The sources as they stand (committed or not, ignored files left out).
copy_sources() {
  mkdir -p "$1"
  (cd "$root" && git ls-files -z --cached --others --exclude-standard |
     tar -cf - --null --no-recursion --ignore-failed-read -T - 2>/dev/null) | tar -xf - -C "$1"
}
rm -rf "$work"
first="$work/first"
second="$work/the-second-copy/sources"
copy_sources "$second"

PLUGINS_PACKAGE_MSVC="$out/windows-msvc" PLUGINS_PACKAGE_DRIVERS="$out/windows" \
  PLUGINS_PACKAGE_BUILD="$first/build-package" PLUGINS_DIST_DIR="$first/dist" bash "$root/scripts/package-windows.sh"
PLUGINS_PACKAGE_BUILD="$second/build-of-another-name" bash "$second/scripts/package-windows.sh"

zips=("$first"/dist/*-win32.zip)
[ ${#zips[@]} = 1 ] && [ -f "${zips[0]}" ] || { echo "expected one zip in $first/dist" >&2; exit 1; }
zip_name=$(basename "${zips[0]}")
if ! cmp "$first/dist/$zip_name" "$second/dist/$zip_name"; then
  # Name the files that differ.
  diff -r "$first/build-package/stage" "$second/build-of-another-name/stage" || true
  echo "the two builds gave different packages" >&2
  exit 1
fi
cmp "$first/dist/$zip_name.sha256" "$second/dist/$zip_name.sha256"
echo "the same package from both folders:"
sha256sum "$first/dist/$zip_name" "$second/dist/$zip_name"

# check_sums DIR FILE: both sha256sum and shasum (Perl's, as macOS has it)
# find every file that FILE in DIR lists as it says.
check_sums() {
  (cd "$1" && sha256sum --check --strict --quiet "$2" && shasum -a 256 --check --strict "$2" >/dev/null) ||
    { echo "$1/$2 does not check with sha256sum and shasum" >&2; exit 1; }
}
check_sums "$first/dist" "$zip_name.sha256"
[ "$(cat "$first/dist/$zip_name.sha256")" = "$(cd "$first/dist" && sha256sum "$zip_name")" ] ||
  { echo "$zip_name.sha256 is not the line of sha256sum $zip_name" >&2; exit 1; }
unzipped="$work/unzipped"
mkdir -p "$unzipped"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' \
  "$first/dist/$zip_name" "$unzipped"
package="$unzipped/${zip_name%-win32.zip}"
check_sums "$package" SHA256SUMS
listed=$(cut -c67- "$package/SHA256SUMS")
present=$(cd "$package" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | LC_ALL=C sort)
[ "$listed" = "$present" ] ||
  { echo "SHA256SUMS lists other files than the package holds:" >&2; diff <(echo "$listed") <(echo "$present") >&2; exit 1; }
echo "$zip_name.sha256 and the $(wc -l <"$package/SHA256SUMS") lines of SHA256SUMS check with sha256sum and shasum"
