#!/usr/bin/env bash
# The 32-bit Windows build: cross-builds the modules, the host DLLs and the
# Windows suite with MinGW-w64, checks the module files, and runs the suite
# under Wine inside a virtual X server, comparing with the native build.
# One Wine prefix under the build root is made once and kept warm by a
# persistent wineserver for the whole step.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${PLUGINS_BUILD_ROOT:-$root/build-ci}
jobs=${PLUGINS_JOBS:-$(nproc)}
native="$out/native"
win="$out/windows"

if ! command -v i686-w64-mingw32-g++-posix >/dev/null || ! command -v wine >/dev/null ||
   ! command -v xvfb-run >/dev/null; then
  PLUGINS_WINDOWS=1 "$root/scripts/install-deps.sh"
fi

# Reference outputs of the native modules for the same inputs.
if [ ! -f "$native/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$native" -j "$jobs" --target write_module_outputs PSD Contrast
reference="$out/native-module-outputs.bin"
"$native/bin/write_module_outputs" "$native/bin" "$reference"

cmake -S "$root" -B "$win" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DPLUGINS_NATIVE_OUTPUTS="$reference" >/dev/null
cmake --build "$win" -j "$jobs"

# The module files as Windows sees them: PE32 DLLs for x86 with the four
# exports by name at ordinals 1 to 4, importing only system and host DLLs.
bin="$win/bin"
for module in PSD.bmi Contrast.flt; do
  description=$(file -b "$bin/$module")
  case "$description" in
    PE32\ executable\ \(DLL\)*Intel\ 80386*) echo "$module: $description" ;;
    *) echo "$module is not a 32-bit x86 DLL: $description" >&2; exit 1 ;;
  esac
  headers=$(i686-w64-mingw32-objdump -p "$bin/$module")
  exports=$(echo "$headers" |
            awk '/^\[Ordinal\/Name Pointer\] Table/ {on=1; next} on && NF==0 {on=0; done=1} done {next}
                 on {gsub(/[\[\]]/, ""); print $1 + 1, $2}' | sort -n | tr '\n' ' ')
  if [ "$exports" != "1 LibDescription 2 LibNumberClasses 3 LibClassDesc 4 LibVersion " ]; then
    echo "$module exports: $exports" >&2
    exit 1
  fi
  imports=$(echo "$headers" | awk '/DLL Name:/ {print tolower($3)}' |
            grep -vxE 'kernel32.dll|user32.dll|msvcrt.dll|bmm.dll|core.dll|flt.dll' || true)
  if [ -n "$imports" ]; then
    echo "$module imports more than the system and the host: $imports" >&2
    exit 1
  fi
done

export WINEPREFIX="$win/wineprefix" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i >/dev/null 2>&1
  # Unmanaged windows: without a window manager, Wine would wait for one on
  # every window that hides.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  wineserver -w
fi
wineserver -p
trap 'wineserver -k || true' EXIT

# Inside one virtual X server: Wine's own services and desktop start first,
# detached from any pipe (ctest waits for the test's output to close, and
# these processes live on with the persistent wineserver), then the suite.
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -e
  wine "$1/windows_suite.exe" --gtest_filter="Dialogs/AboutBoxTest.*PsdOk" </dev/null >/dev/null 2>&1
  ctest --test-dir "$2" -j "$3" --output-on-failure --timeout 120' warm "$bin" "$win" "$jobs"
