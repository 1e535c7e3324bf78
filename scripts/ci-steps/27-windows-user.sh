#!/usr/bin/env bash
# plughost.exe as a Windows user meets it: the release package that the
# package step wrote, unzipped into a folder of its own and run under Wine
# from there, with no setting of plughost's made. Each script in
# tests/windows_user/ checks one concern (tests/windows_user/README.md). They
# run twice: first with no display at all (PHASE=headless, what a service or
# a session without a desktop has), then inside a virtual X server (PHASE=x),
# each doing what its phase can. One Wine prefix, that of the Windows step,
# is kept warm by a persistent wineserver in each phase.
#
# Needs the package step's zip (scripts/ci-steps/25-package.sh, or
# PLUGINS_PACKAGE_ZIP) and the Windows step's test program dialog_user.exe
# (scripts/ci-steps/20-windows.sh, which 25 needs too); the native programs
# the scripts compare with it brings up to date itself, and the Wine prefix
# it makes when missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${PLUGINS_BUILD_ROOT:-$root/build-ci}
jobs=${PLUGINS_JOBS:-$(nproc)}
work="$out/windows-user"

if [ "${PLUGINS_WINDOWS:-1}" = 0 ]; then
  echo "Windows user checks left out (PLUGINS_WINDOWS=0)"
  exit 0
fi
# PLUGINS_PACKAGE_ZIP may name another zip (one scripts/package-windows.sh wrote).
. "$root/scripts/unzip-package.sh"
package_zip "$out"
if [ ! -f "$out/windows/bin/dialog_user.exe" ]; then
  echo "run scripts/ci-steps/20-windows.sh first: it builds dialog_user.exe, which drives the dialogs here" >&2
  exit 1
fi

run_phase() {
  local phase=$1 script count=0
  for script in "$root"/tests/windows_user/[0-9]*.sh; do
    [ -e "$script" ] || continue
    echo "--- $(basename "$script" .sh) ($phase)"
    PHASE=$phase bash "$script"
    count=$((count + 1))
  done
  echo "$count scripts passed in the $phase phase"
}

if [ "${1:-}" = --inside-x ]; then
  # Wine's services and desktop start first, detached from any pipe.
  wine cmd /c exit 0 </dev/null >/dev/null 2>&1 || true
  run_phase x
  exit 0
fi

cmake -S "$root" -B "$out/native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$out/native" -j "$jobs" --target plughost PSD Contrast make_sample same_png write_large_gray \
  >/dev/null
rm -rf "$work"
unzip_package "$out" "$work/unzipped"
mkdir -p "$work/files"
export PACKAGE                           # the unzipped package's folder
export FILES="$work/files"               # where the scripts keep their own files
export NATIVE_BIN="$out/native/bin"      # the native build's programs
export WINDOWS_TEST_BIN="$out/windows/bin"  # the Windows step's test programs, never packaged
export LC_ALL=C.UTF-8
package_wine "$out"
ensure_wine_prefix
trap 'wineserver -k 2>/dev/null || true' EXIT

# The phase without a display: a Wine session whose desktop was made with
# none, ended before the one under X starts.
(unset DISPLAY; wineserver -p; run_phase headless)
wineserver -k || true
wineserver -w

wineserver -p
xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --inside-x
