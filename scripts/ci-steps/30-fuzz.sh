#!/usr/bin/env bash
# CI step: builds the fuzzers (clang, libFuzzer with the address and
# undefined-behaviour sanitizers) in $PLUGINS_BUILD_ROOT/fuzz and runs each
# for a bounded time, starting from the seeds and the kept regression inputs.
# Any crash, leak, timeout, out-of-memory or sanitizer report fails the step.
# FUZZ_SECONDS sets the time per fuzzer (default 40).
#
# Needs no earlier step. The parity step (40) takes the corpora it keeps in
# $PLUGINS_BUILD_ROOT/fuzz/corpus when they are there.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${PLUGINS_BUILD_ROOT:-$root/build-ci}
jobs=${PLUGINS_JOBS:-2}
# One fuzzer on each of up to five jobs, six fuzzers in all, in fuzz.sh's
# order. The two of the smallest reach (ReadImageInfo, the run-length
# reader) run for half the time, and the sixth, the differential one
# (plughost's reading against the reader's), for half in the slot the first
# of them frees: on five jobs the step takes the time of one fuzzer, as it
# did with five.
parallel=$((jobs < 5 ? jobs : 5))
FUZZ_PARALLEL=$parallel PLUGINS_JOBS=$jobs FUZZ_HALF_TIME="image_info rle_rows reader_verdict" \
  "$root/scripts/fuzz.sh" "${FUZZ_SECONDS:-40}" "$out/fuzz"
