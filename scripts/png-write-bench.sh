#!/usr/bin/env bash
# Times plughost's PNG writing of a 16-bit 4096 x 4096 RGB filter result at
# each --png-level, from the --verbose line that reports the write alone.
# Level 6 writes as plughost did before it chose its levels: zlib's level 6
# with libpng's adaptive choice of row filter.
#   scripts/png-write-bench.sh [BUILD_DIR] [REPETITIONS]
# BUILD_DIR (default build-bench) gets the benchmark documents
# (bench/make-documents.sh); each figure is the least of REPETITIONS (3).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
repetitions=${2:-3}
documents=$build/bench-documents
[ -f "$documents/rgb_4096_8.psd" ] || "$root/bench/make-documents.sh" "$build" >/dev/null
cmake --build "$build" -j "${PLUGINS_JOBS:-4}" --target plughost PSD Contrast >/dev/null
plughost=$build/bin/plughost
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The picture to write: the document through the filter, as 16-bit RGB.
"$plughost" filter "$documents/rgb_4096_8.psd" "$work/result.png" --contrast 0.3 --png-level 0 -q

printf '| --png-level | write | size | time / level 6 | size / level 6 |\n|---|---|---|---|---|\n'
base_time="" base_size=""
for level in 6 1 2 3; do
  best=""
  for _ in $(seq "$repetitions"); do
    line=$("$plughost" filter "$work/result.png" "$work/out.png" --png-level "$level" -v 2>&1 |
           grep 'wrote ')
    seconds=$(sed -E 's/.* in ([0-9.]+) s$/\1/' <<<"$line")
    bytes=$(sed -E 's/.*, ([0-9]+) bytes in .*/\1/' <<<"$line")
    if [ -z "$best" ] || awk -v a="$seconds" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$seconds; fi
  done
  if [ -z "$base_time" ]; then base_time=$best base_size=$bytes; fi
  awk -v l="$level" -v t="$best" -v s="$bytes" -v bt="$base_time" -v bs="$base_size" \
    'BEGIN { printf "| %s | %.2f s | %.1f MB | %.2f | %.3f |\n", l, t, s / 1e6, t / bt, s / bs }'
done
