#!/usr/bin/env bash
# The release package is reproducible: two copies of the sources, in folders
# of different names and depths and built in build folders of different
# names, give the same zip byte for byte (scripts/package-windows.sh, which
# also runs the slot-table and import tests under Wine). Runs after the
# Windows step, whose installed tools and Wine prefix it reuses.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${PLUGINS_BUILD_ROOT:-$root/build-ci}
work="$out/package-repro"

if [ "${PLUGINS_WINDOWS:-1}" = 0 ]; then
  echo "Windows package left out (PLUGINS_WINDOWS=0)"
  exit 0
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
copy_sources "$first"
copy_sources "$second"

PLUGINS_PACKAGE_BUILD="$first/build-package" bash "$first/scripts/package-windows.sh"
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
echo "the same package from both folders:"
sha256sum "$first/dist/$zip_name" "$second/dist/$zip_name"
