#!/usr/bin/env bash
# CI step: the 32-bit x86 Linux build, where size_t and pointers are 32 bits
# as in the shipped modules: clang for i686 with their code generation
# (-msse2 -mfpmath=sse; cmake/linux-i386.cmake), every suite under
# AddressSanitizer and UndefinedBehaviorSanitizer in
# $PLUGINS_BUILD_ROOT/i386-sanitize, then the five fuzzers built the same way
# in $PLUGINS_BUILD_ROOT/i386-fuzz, run for a bounded time as in 30-fuzz.sh
# (FUZZ_SECONDS, default 40). First it checks that a 32-bit configure
# without SSE2 stops with its one line. PLUGINS_I386=0 leaves the step out.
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

suites_seconds=$SECONDS

echo "--- fuzzers, 32-bit"
# Each process has 4 GiB of address space, ASan's shadow taking 512 MiB of
# it: the resident limit stays well inside, and one block past 512 MiB is a
# finding as in the 64-bit run.
parallel=$((jobs < 5 ? jobs : 5))
FUZZ_TOOLCHAIN="$toolchain" FUZZ_RSS_LIMIT_MB=1536 FUZZ_MALLOC_LIMIT_MB=512 FUZZ_PARALLEL=$parallel \
  PLUGINS_JOBS=$jobs "$root/scripts/fuzz.sh" "${FUZZ_SECONDS:-40}" "$out/i386-fuzz"
executions=$(cat "$out"/i386-fuzz/findings/*.log |
             sed -n 's/^stat::number_of_executed_units: *//p' | awk '{ n += $1 } END { print n + 0 }')

echo "i386: $tests tests run, all passed ($skipped skipped), ${suites_seconds}s;" \
     "5 fuzzers, $executions executions, $((SECONDS - suites_seconds))s"
