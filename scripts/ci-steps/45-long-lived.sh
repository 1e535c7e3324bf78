#!/usr/bin/env bash
# The long-lived host: the host loads many documents in one process over
# hours, where a module that leaks a little per load, fragments the 32-bit
# address space or keeps state that changes a later load passes every
# one-shot test. One tools\plughost.exe process of the release package (as
# the Windows user step unzips it), under Wine with no display, loads the
# mixed set write_long_lived_documents writes (large and layered, masks,
# clipping, dissolve, gray, indexed, damaged, refused) pass after pass; then
# the native plughost loads it too, and the native sanitizer build's a few
# passes of it under LeakSanitizer. Each run must give every load the first
# pass's result, and keep its memory within a bound (scripts/long-lived-
# batch.sh). LONG_LIVED_PASSES (default 300), LONG_LIVED_NATIVE_PASSES
# (100) and LONG_LIVED_SANITIZER_PASSES (6) set the passes, and
# LONG_LIVED_WRITE_EVERY (25) which of them write their PNGs (the first,
# every such pass and the last; the sanitizer's all).
#
# Needs the package step's zip (scripts/ci-steps/25-package.sh, or
# PLUGINS_PACKAGE_ZIP). The native and sanitizer programs it brings up to
# date itself, and the Windows step's Wine prefix it makes when missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${PLUGINS_BUILD_ROOT:-$root/build-ci}
jobs=${PLUGINS_JOBS:-$(nproc)}
work="$out/long-lived"
passes=${LONG_LIVED_PASSES:-300}
native_passes=${LONG_LIVED_NATIVE_PASSES:-100}
sanitizer_passes=${LONG_LIVED_SANITIZER_PASSES:-6}
every=${LONG_LIVED_WRITE_EVERY:-25}
# The documents that fail, every time: cut short, mutated, a depth and a
# mode the reader refuses, not a document at all; the one whose pixels
# differ from load to load (scripts/long-lived-batch.sh).
export FAILING='cut-short|mutated|16-bits|cmyk|not-a-document' VARYING='dissolve'

if [ "${PLUGINS_WINDOWS:-1}" = 0 ]; then
  echo "long-lived batch left out (PLUGINS_WINDOWS=0)"
  exit 0
fi
started=$SECONDS
. "$root/scripts/long-lived-batch.sh"
. "$root/scripts/unzip-package.sh"
package_zip "$out"
rm -rf "$work"
unzip_package "$out" "$work/unzipped"
export LC_ALL=C.UTF-8
package_wine "$out"
ensure_wine_prefix
trap 'wineserver -k 2>/dev/null || true' EXIT

cmake -S "$root" -B "$out/native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$out/native" -j "$jobs" --target write_long_lived_documents plughost PSD >/dev/null
export DOCUMENTS="$work/documents"
mkdir -p "$DOCUMENTS"
"$out/native/bin/write_long_lived_documents" "$DOCUMENTS"

# One Windows process, with no display, for every pass.
windows="$work/windows"
make_batch "$windows" "$passes" "$every" '\'
(
  unset DISPLAY
  wineserver -p
  run_batch "$windows" wine "$PACKAGE/tools/plughost.exe" load @list.txt --out-dir out --png-level 1
  check_batch "$windows" "$passes" "$every" plughost.exe
)
wineserver -k || true
wineserver -w
echo "plughost.exe: $((SECONDS - started)) s so far"

# The native plughost: its memory, as the Linux system counts it.
native="$work/native"
make_batch "$native" "$native_passes" "$every" /
run_batch "$native" "$out/native/bin/plughost" load @list.txt --out-dir out --png-level 1
check_batch "$native" "$native_passes" "$every" plughost

# The native plughost under AddressSanitizer with its leak checks: a leak
# at the end fails the run, and every pass writes. Freed memory waits in
# the sanitizer's quarantine, so that only the heap bytes (its allocator's
# count) are bounded.
sanitize="$out/sanitize"
cmake -S "$root" -B "$sanitize" -DCMAKE_BUILD_TYPE=Debug -DPLUGINS_SANITIZE=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$sanitize" -j "$jobs" --target plughost PSD Contrast >/dev/null
sanitized="$work/sanitizer"
make_batch "$sanitized" "$sanitizer_passes" 1 /
ASAN_OPTIONS=detect_leaks=1 run_batch "$sanitized" "$sanitize/bin/plughost" load @list.txt --out-dir out --png-level 1
check_batch "$sanitized" "$sanitizer_passes" 1 "plughost (sanitizer)" heap
echo "the long-lived batch took $((SECONDS - started)) s"
