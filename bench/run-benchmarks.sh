#!/bin/sh
# Runs the benchmarks side by side and prints the table of ratios.
#   bench/run-benchmarks.sh [BUILD_DIR]
# Writes the documents first when they are missing (bench/make-documents.sh),
# then runs flatten_bench and contrast_bench (JSON into BUILD_DIR) and
# flatten_bench --peak for every document, and times plughost load --null;
# then bench/compare-load.sh. One thread throughout.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build-bench}
folder=$build/bench-documents
if [ ! -f "$folder/indexed_4096.psd" ] || [ ! -x "$build/bin/flatten_bench" ]; then
  "$here/make-documents.sh" "$build" "$folder"
fi
cmake --build "$build" -j4 --target bench_documents flatten_bench contrast_bench plughost PSD >/dev/null
# Three repetitions of every case; the table takes the least of each.
"$build/bin/flatten_bench" --documents "$folder" --benchmark_repetitions=3 \
  --benchmark_out="$build/flatten.json" --benchmark_out_format=json
"$build/bin/contrast_bench" --benchmark_repetitions=3 --benchmark_out="$build/contrast.json" \
  --benchmark_out_format=json
for document in rgb_4096_8 rgb_2048_32 gray_4096_4 indexed_4096; do
  "$build/bin/flatten_bench" --peak "$folder/$document.psd"
done | tee "$build/peak.txt"
# The whole load through the module boundary: best of three runs.
for document in rgb_4096_8 rgb_2048_32 gray_4096_4 indexed_4096; do
  best=0
  for run in 1 2 3; do
    start=$(date +%s%N)
    "$build/bin/plughost" load "$folder/$document.psd" --null >/dev/null
    ms=$(( ($(date +%s%N) - start) / 1000000 ))
    if [ "$best" -eq 0 ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "plughost load $document.psd --null: $best ms"
done | tee "$build/plughost.txt"
python3 "$here/summarize.py" "$build/flatten.json" "$build/contrast.json"
"$here/compare-load.sh" "$build"
