#!/bin/sh
# Writes the benchmark documents with the project's document writer.
#   bench/make-documents.sh [BUILD_DIR] [FOLDER]
# BUILD_DIR (default /work/build-bench) is configured with the benchmarks and
# built when bench_documents is missing; FOLDER defaults to BUILD_DIR/bench-documents.
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$source_dir/build-bench}
folder=${2:-$build/bench-documents}
if [ ! -x "$build/bin/bench_documents" ]; then
  cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLUGINS_BENCH=ON >/dev/null
  cmake --build "$build" -j4 --target bench_documents flatten_bench contrast_bench plughost PSD
fi
mkdir -p "$folder"
"$build/bin/bench_documents" "$folder"
