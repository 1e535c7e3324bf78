#!/usr/bin/env bash
# CI step: builds the fuzzers (clang, libFuzzer with the address and
# undefined-behaviour sanitizers) in $PLUGINS_BUILD_ROOT/fuzz and runs each
# for a bounded time, starting from the seeds and the kept regression inputs.
# Any crash, leak, timeout, out-of-memory or sanitizer report fails the step.
# FUZZ_SECONDS sets the time per fuzzer (default 40).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${PLUGINS_BUILD_ROOT:-$root/build-ci}
jobs=${PLUGINS_JOBS:-2}
# One fuzzer on each of up to five jobs: all five run at once.
parallel=$((jobs < 5 ? jobs : 5))
FUZZ_PARALLEL=$parallel PLUGINS_JOBS=$jobs "$root/scripts/fuzz.sh" "${FUZZ_SECONDS:-40}" "$out/fuzz"
