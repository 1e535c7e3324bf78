#!/usr/bin/env bash
# The 32-bit Windows build: cross-builds the modules and the host DLLs with
# the Microsoft C++ ABI (clang's Microsoft target), and the programs that
# drive them (plughost.exe, the Windows suite) with MinGW-w64; checks the
# module files, and runs the slot-table test (with its misaligned calls) and
# the suite under Wine inside a virtual X server, comparing with the native
# build. One Wine prefix under the build root is made once and kept warm by a
# persistent wineserver for the whole step.
#
# Needs no earlier step: the native programs it compares with it builds in
# $PLUGINS_BUILD_ROOT/native itself. The package step (25) packages its two
# builds, and the steps after that run in its Wine prefix and take its test
# programs.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${PLUGINS_BUILD_ROOT:-$root/build-ci}
jobs=${PLUGINS_JOBS:-$(nproc)}
native="$out/native"
msvc="$out/windows-msvc"   # modules and host libraries, Microsoft C++ ABI
win="$out/windows"         # the driving programs, beside copies of those
bin="$win/bin"

if [ "${PLUGINS_WINDOWS:-1}" = 0 ]; then
  echo "Windows build and suite left out (PLUGINS_WINDOWS=0)"
  exit 0
fi
if ! command -v i686-w64-mingw32-g++-posix >/dev/null || ! command -v wine >/dev/null ||
   ! command -v xvfb-run >/dev/null || ! command -v lld-link >/dev/null ||
   ! command -v llvm-dlltool >/dev/null || [ ! -f /usr/include/wine/wine/msvcrt/stdio.h ] ||
   [ ! -f /usr/i686-w64-mingw32/include/zlib.h ]; then
  PLUGINS_WINDOWS=1 "$root/scripts/install-deps.sh"
fi

# The part that needs the virtual X server (the dialogs, the filter's host
# window): run by this script under xvfb-run, see the end.
if [ "${1:-}" = --inside-x ]; then
  # Wine's own services and desktop start first, detached from any pipe:
  # ctest waits for a test's output to close, and these processes live on
  # with the persistent wineserver.
  wine "$bin/windows_suite.exe" --gtest_filter="Dialogs/AboutBoxTest.*PsdOk" \
    </dev/null >/dev/null 2>&1
  # Wine itself now and then dies as a test program exits under the
  # virtual X server, after the program's own result; such a test runs once
  # more, and one that fails twice fails the step.
  ctest --test-dir "$msvc" -j "$jobs" --output-on-failure --timeout 120 --repeat until-pass:2
  ctest --test-dir "$win" -j "$jobs" --output-on-failure --timeout 120 --repeat until-pass:2

  # A filter pass of plughost.exe over the sample it loaded with no display
  # (below) gives the image of the native plughost's pass.
  work="$win/plughost-check"
  filter=(filter --contrast 0.4 --brightness -0.1 --mode absolute)
  "$native/bin/plughost" "${filter[@]}" "$work/native.png" "$work/native-filtered.png"
  wine "$bin/plughost.exe" "${filter[@]}" "Z:$work/windows.png" "Z:$work/windows-filtered.png" \
    </dev/null
  "$native/bin/same_png" "$work/native-filtered.png" "$work/windows-filtered.png"
  exit 0
fi

# Reference outputs of the native modules for the same inputs, and the
# documents the Microsoft-ABI driver loads with a misaligned stack.
cmake -S "$root" -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$native" -j "$jobs" --target write_module_outputs write_lane_documents same_png make_sample \
  plughost PSD Contrast
reference="$out/native-module-outputs.bin"
"$native/bin/write_module_outputs" "$native/bin" "$reference"
documents="$out/lane-documents"
mkdir -p "$documents"
"$native/bin/write_lane_documents" "$documents"

cmake -S "$root" -B "$msvc" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/msvc-i686.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DPLUGINS_ABI_DOCUMENTS="$documents" >/dev/null
cmake --build "$msvc" -j "$jobs"
cmake -S "$root" -B "$win" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686-drivers.cmake" \
  -DPLUGINS_HOST_BIN="$msvc/bin" -DCMAKE_BUILD_TYPE=Release \
  -DPLUGINS_NATIVE_OUTPUTS="$reference" >/dev/null
cmake --build "$win" -j "$jobs"

# The module files as Windows sees them: PE32 DLLs for x86.
for module in PSD.bmi Contrast.flt; do
  description=$(file -b "$msvc/bin/$module")
  case "$description" in
    PE32\ executable\ \(DLL\)*Intel\ 80386*) echo "$module: $description" ;;
    *) echo "$module is not a 32-bit x86 DLL: $description" >&2; exit 1 ;;
  esac
done
# The programs run on a plain Windows installation beside the host's DLLs;
# the suite also measures the dialogs' texts with gdi32.dll.
for program in plughost.exe windows_suite.exe; do
  allowed='kernel32.dll|user32.dll|msvcrt.dll|bmm.dll|core.dll|flt.dll'
  [ "$program" = windows_suite.exe ] && allowed="$allowed|gdi32.dll"
  extra=$(llvm-objdump -p "$bin/$program" | awk '/DLL Name:/ {print tolower($3)}' |
          grep -vxE "$allowed" || true)
  if [ -n "$extra" ]; then
    echo "$program imports more than the system and the host: $extra" >&2
    exit 1
  fi
done

export WINEPREFIX="$win/wineprefix" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
. "$root/scripts/wine-prefix.sh"
ensure_wine_prefix
trap 'wineserver -k || true' EXIT

# describe, info and load need no display: run them with none, before the
# virtual X server starts, and compare the loaded image with the native one.
# Their Wine session (its desktop made without a display) ends before the
# one that keeps the prefix warm under X starts.
work="$win/plughost-check"
rm -rf "$work" && mkdir -p "$work"
"$native/bin/make_sample" "$work/sample.psd"
"$native/bin/plughost" load "$work/sample.psd" "$work/native.png"
for module in PSD.bmi Contrast.flt; do
  env -u DISPLAY wine "$bin/plughost.exe" describe "$bin/$module" </dev/null >/dev/null
done
env -u DISPLAY wine "$bin/plughost.exe" info "Z:$work/sample.psd" </dev/null
env -u DISPLAY wine "$bin/plughost.exe" load "Z:$work/sample.psd" "Z:$work/windows.png" </dev/null
"$native/bin/same_png" "$work/native.png" "$work/windows.png"

# A folder given as a wildcard, typed as at a Windows prompt: plughost.exe
# expands it itself, to the files only, in name order with letters compared
# without case, and converts each as the native plughost does. A pattern
# that matches nothing is named as such, with status 1.
windows_path() { local path=${1//\//\\}; echo "Z:$path"; }
folder="$work/folder"
mkdir -p "$folder/in/folder.psd" "$folder/native" "$folder/out"
"$native/bin/make_sample" --set "$folder/in"
mv "$folder/in/indexed.psd" "$folder/in/Indexed.PSD"
touch "$folder/in/notes.txt"
"$native/bin/plughost" -q load "$folder/in/gray.psd" "$folder/in/Indexed.PSD" \
  "$folder/in/sample.psd" --out-dir "$folder/native"
converted=$(env -u DISPLAY wine "$bin/plughost.exe" load "$(windows_path "$folder/in")\\*.psd" \
  --out-dir "$(windows_path "$folder/out")" </dev/null | tr -d '\r' | sed -n 's/.*\\\(.*\) -> .*/\1/p')
if [ "$(echo $converted)" != "gray.psd Indexed.PSD sample.psd" ]; then
  echo "plughost.exe converted, for *.psd: $(echo $converted)" >&2
  exit 1
fi
for name in gray Indexed sample; do
  "$native/bin/same_png" "$folder/native/$name.png" "$folder/out/$name.png"
done
pattern="$(windows_path "$folder/in")\\*.png"
status=0
nothing=$(env -u DISPLAY wine "$bin/plughost.exe" info "$pattern" </dev/null 2>&1 >/dev/null) || status=$?
if [ "$status" != 1 ] || [ "$(echo "$nothing" | tr -d '\r')" != "$pattern: no file matches this pattern" ]; then
  echo "plughost.exe info $pattern: status $status, said: $nothing" >&2
  exit 1
fi
echo "plughost.exe: *.psd converted the folder as the native plughost does; *.png matched nothing"
wineserver -k || true
wineserver -w

wineserver -p
xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --inside-x
