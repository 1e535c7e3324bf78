#!/usr/bin/env bash
# CI step: the 32-bit x86 Linux build, where size_t and pointers are 32 bits
# as in the shipped modules: clang for i686 with their code generation
# (-msse2 -mfpmath=sse; cmake/linux-i386.cmake), every suite under
# AddressSanitizer and UndefinedBehaviorSanitizer in
# $PLUGINS_BUILD_ROOT/i386-sanitize, plughost of that build on two sparse
# documents past 2 GiB against the native build's plughost (in
# $PLUGINS_BUILD_ROOT/native, brought up to date here), then the five
# fuzzers built the same way in $PLUGINS_BUILD_ROOT/i386-fuzz, run for a
# bounded time as in 30-fuzz.sh (FUZZ_SECONDS, default 40). First it checks that a 32-bit configure
# without SSE2 stops with its one line. PLUGINS_I386=0 leaves the step out.
#
# Needs no earlier step: it builds all it runs, the native plughost too.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${PLUGINS_BUILD_ROOT:-$root/build-ci}
jobs=${PLUGINS_JOBS:-2}
toolchain=$root/cmake/linux-i386.cmake
san=$out/i386-sanitize

if [ "${PLUGINS_I386:-1}" = 0 ]; then
  echo "32-bit build and suites left out (PLUGINS_I386=0)"
  exit 0
fi
# The i386 libraries, when the step runs alone (installs nothing when all are there).
PLUGINS_I386=1 PLUGINS_WINDOWS=0 "$root/scripts/install-deps.sh"

echo "--- a 32-bit configure without SSE2 is refused"
refusal="the modules need SSE2 on 32-bit x86 (packaging/INSTALL.txt): build with -msse2 -mfpmath=sse"
rm -rf "$out/i386-no-sse2"
if cmake -S "$root" -B "$out/i386-no-sse2" -DPLUGINS_TESTS=OFF \
     -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
     -DCMAKE_C_FLAGS="-m32 -march=i586" -DCMAKE_CXX_FLAGS="-m32 -march=i586" \
     >"$out/i386-no-sse2.log" 2>&1; then
  echo "a configure for i586 without SSE2 went through"
  exit 1
fi
if ! grep -qF "$refusal" "$out/i386-no-sse2.log"; then
  echo "a configure for i586 without SSE2 failed without saying why:"
  cat "$out/i386-no-sse2.log"
  exit 1
fi
grep -F "$refusal" "$out/i386-no-sse2.log"

echo "--- sanitizer build and suites, 32-bit"
cmake -S "$root" -B "$san" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Debug \
  -DPLUGINS_SANITIZE=ON >/dev/null
cmake --build "$san" -j "$jobs"
# Every program and module is 32-bit, with doubles in SSE2 registers.
if file -L "$san"/bin/* | grep 'ELF' | grep -v 'ELF 32-bit LSB .* Intel 80386'; then
  echo "not all of $san/bin is 32-bit x86"
  exit 1
fi
grep -q '^PLUGINS_SSE2_DOUBLES:INTERNAL=1$' "$san/CMakeCache.txt"
grep -q -- '-msse2 -mfpmath=sse' "$san/psd/CMakeFiles/psd_objects.dir/flags.make"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir "$san" -j "$jobs" --output-on-failure --timeout 900 | tee "$out/i386-ctest.log"
tests=$(sed -n 's/.* tests failed out of \([0-9]*\)$/\1/p' "$out/i386-ctest.log")
skipped=$(grep -c '\*\*\*Skipped' "$out/i386-ctest.log" || true)

echo "--- documents past 2 GiB, described and explained as the native build does"
# Sparse files, taking no disk space: a valid grayscale document whose
# colour mode data is 2 GiB long, and one cut short inside that data (the
# bytes after its length are what a reader that cannot seek that far takes
# for the next sections, ending in a compression it refuses, so that both
# builds' readers refuse it).
large=$out/i386-large
rm -rf "$large"
mkdir -p "$large"
header='8BPS\x00\x01\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x02\x00\x00\x00\x02\x00\x08\x00\x01'
printf "$header"'\x80\x00\x00\x00' >"$large/valid.psd"
truncate -s $((30 + 2147483648)) "$large/valid.psd"
printf '\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x01\x02\x03\x04' >>"$large/valid.psd"
printf "$header"'\x80\x00\x00\x64\x00\x00\x00\x00\x00\x00\x00\x00\x00\x07' >"$large/cut.psd"
truncate -s $((30 + 2147483648)) "$large/cut.psd"
used=$(du -sk "$large" | cut -f1)
if [ "$used" -gt 1024 ]; then
  echo "the documents past 2 GiB take $used KiB in $large: its file system keeps no sparse files"
  exit 1
fi
native=$out/native
cmake -S "$root" -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$native" -j "$jobs" --target plughost PSD >/dev/null
# plughost ARGS... by both builds in the folder: its output, errors and
# status must be the same, and the native run's are left in native.txt.
same_in_both() {
  local build
  for build in native i386; do
    local program=$native/bin/plughost
    [ "$build" = i386 ] && program=$san/bin/plughost
    (cd "$large" && { "$program" "$@"; echo "status $?"; } >"$build.txt" 2>&1) || true
  done
  if ! cmp -s "$large/native.txt" "$large/i386.txt"; then
    echo "plughost $*: the 32-bit build differs from the native one"
    diff "$large/native.txt" "$large/i386.txt" || true
    exit 1
  fi
}
expect() {
  if ! grep -qxF "$1" "$large/native.txt"; then
    echo "plughost on a document past 2 GiB: no line \"$1\" in"
    cat "$large/native.txt"
    exit 1
  fi
}
same_in_both info valid.psd
expect "size: 2 x 2"
expect "layers: 0"
expect "merged image: stored"
expect "supported: yes"
same_in_both info valid.psd --json
expect '{"file":"valid.psd","mode":"grayscale","bits":8,"channels":1,"columns":2,"rows":2,"layers":0,"merged":true,"compression":"raw","supported":true,"width":2,"height":2,"type":3}'
same_in_both load cut.psd out.png
expect "cut.psd: truncated in the colour mode data: the file has 2147483678 bytes, 2147483778 needed"
cat "$large/native.txt"
rm -rf "$large"

suites_seconds=$SECONDS

echo "--- fuzzers, 32-bit"
# Each process has 4 GiB of address space, ASan's shadow taking 512 MiB of
# it: the resident limit stays well inside, and one block past 512 MiB is a
# finding as in the 64-bit run. The fuzzers share the five jobs as there.
parallel=$((jobs < 5 ? jobs : 5))
FUZZ_HALF_TIME="image_info rle_rows reader_verdict" \
FUZZ_TOOLCHAIN="$toolchain" FUZZ_RSS_LIMIT_MB=1536 FUZZ_MALLOC_LIMIT_MB=512 FUZZ_PARALLEL=$parallel \
  PLUGINS_JOBS=$jobs "$root/scripts/fuzz.sh" "${FUZZ_SECONDS:-40}" "$out/i386-fuzz"
executions=$(cat "$out"/i386-fuzz/findings/*.log |
             sed -n 's/^stat::number_of_executed_units: *//p' | awk '{ n += $1 } END { print n + 0 }')

echo "i386: $tests tests run, all passed ($skipped skipped), ${suites_seconds}s;" \
     "6 fuzzers, $executions executions, $((SECONDS - suites_seconds))s"
