#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test suite:
# the native build, the same suites under AddressSanitizer and
# UndefinedBehaviorSanitizer, and any further steps in scripts/ci-steps/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${PLUGINS_BUILD_ROOT:-$root/build-ci}
jobs=${PLUGINS_JOBS:-$(nproc)}

# Each step's wall time, printed at the end (the README's table of steps).
begun=$SECONDS current="installing what is missing" started=$SECONDS times=()
step() {
  times+=("$(printf '%5d s  %s' $((SECONDS - started)) "$current")")
  current=$* started=$SECONDS
  echo; echo "=== $* ==="
}

"$root/scripts/install-deps.sh"

step "native build and tests"
cmake -S "$root" -B "$out/native" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLUGINS_BENCH=ON >/dev/null
cmake --build "$out/native" -j "$jobs"
ctest --test-dir "$out/native" -j "$jobs" --output-on-failure --timeout 600

step "sanitizer build and tests"
cmake -S "$root" -B "$out/sanitize" -DCMAKE_BUILD_TYPE=Debug -DPLUGINS_SANITIZE=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$out/sanitize" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir "$out/sanitize" -j "$jobs" --output-on-failure --timeout 900

# Further suites (Windows under Wine, the release package built twice,
# fuzzing) add a script each here.
if [ -d "$root/scripts/ci-steps" ]; then
  for s in "$root"/scripts/ci-steps/*.sh; do
    [ -e "$s" ] || continue
    step "$(basename "$s" .sh)"
    PLUGINS_BUILD_ROOT="$out" PLUGINS_JOBS="$jobs" bash "$s"
  done
fi
step "all suites passed"
echo "wall time of each step:"
printf '%s\n' "${times[@]}"
printf '%5d s  %s\n' $((SECONDS - begun)) "the whole command"
