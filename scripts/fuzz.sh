#!/usr/bin/env bash
# Builds the fuzzers and runs each of them for a given time.
#
#   scripts/fuzz.sh [seconds-per-fuzzer] [build-folder]
#
# Seeds come from the project's document writer (psd_seed_writer); each
# fuzzer keeps its growing corpus in <build>/corpus/<fuzzer>. Any finding
# (crash, leak, timeout, out of memory, sanitizer report) leaves its input in
# <build>/findings/<fuzzer>/ and makes the script fail; inputs kept from
# earlier findings belong in tests/regression/inputs/<target>/.
# FUZZ_PARALLEL runs that many fuzzers at once (default 1), starting the next
# as one ends; FUZZ_NAMES picks fuzzers by name (default all six), and
# FUZZ_HALF_TIME names those that run for half the time. FUZZ_TOOLCHAIN names a CMake toolchain
# file to build them with (cmake/linux-i386.cmake for 32-bit fuzzers);
# FUZZ_RSS_LIMIT_MB and FUZZ_MALLOC_LIMIT_MB set libFuzzer's limits (default
# 2048 and 512).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${2:-$root/build-fuzz}
jobs=${PLUGINS_JOBS:-2}
parallel=${FUZZ_PARALLEL:-1}
names=${FUZZ_NAMES:-"load_document image_info rle_rows contrast_settings compositor_equivalence reader_verdict"}
half_time=" ${FUZZ_HALF_TIME:-} "
rss_limit=${FUZZ_RSS_LIMIT_MB:-2048}
malloc_limit=${FUZZ_MALLOC_LIMIT_MB:-512}
toolchain=()
[ -n "${FUZZ_TOOLCHAIN:-}" ] && toolchain=(-DCMAKE_TOOLCHAIN_FILE="$FUZZ_TOOLCHAIN")

cmake -S "$root" -B "$build" -DPLUGINS_FUZZ=ON -DPLUGINS_TESTS=OFF "${toolchain[@]}" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs"

rm -rf "$build/seeds"
"$build/bin/psd_seed_writer" "$build/seeds"

# Which seeds, dictionary and kept inputs go with each fuzzer.
seeds_of() {
  case $1 in
    load_document | image_info | reader_verdict) echo documents ;;
    compositor_equivalence) echo compositing ;;
    rle_rows) echo rle ;;
    contrast_settings) echo settings ;;
  esac
}

run_one() {
  local name=$1
  local corpus=$build/corpus/$name findings=$build/findings/$name
  rm -rf "$findings"
  mkdir -p "$corpus" "$findings"
  cp -n "$build/seeds/$(seeds_of "$name")"/* "$corpus"/
  local kept=$root/tests/regression/inputs/$name
  local extra=()
  [ -d "$kept" ] && extra+=("$kept")
  local dict=()
  case $name in
    load_document | image_info | compositor_equivalence | reader_verdict) dict=(-dict="$root/fuzz/psd.dict") ;;
  esac
  local time=$seconds
  [[ $half_time == *" $name "* ]] && time=$((seconds / 2))
  echo "--- $name for ${time}s"
  local status=0
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$build/bin/fuzz_$name" "$corpus" "${extra[@]}" "${dict[@]}" \
    -max_total_time="$time" -timeout=10 -rss_limit_mb="$rss_limit" -malloc_limit_mb="$malloc_limit" \
    -print_final_stats=1 -artifact_prefix="$findings/" >"$build/findings/$name.log" 2>&1 || status=$?
  grep -E '^#[0-9]+[[:space:]]+(DONE|INITED)|stat::number_of_executed_units|stat::peak_rss' \
    "$build/findings/$name.log" || true
  if [ $status -ne 0 ] || [ -n "$(ls -A "$findings")" ]; then
    echo "FINDING in $name (exit $status): see $build/findings/$name.log"
    tail -n 40 "$build/findings/$name.log"
    return 1
  fi
}

failed=0
pids=()
for name in $names; do
  if [ "$parallel" -gt 1 ]; then
    run_one "$name" &
    pids+=($!)
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do sleep 1; done
  else
    run_one "$name" || failed=1
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
exit $failed
