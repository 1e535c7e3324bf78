#!/usr/bin/env bash
# Builds what is needed (nothing is downloaded), generates the project's
# sample document with its own document writer, prints what the reader says
# about it and loads it to a PNG through the reader module:
#   <build>/sample/sample.psd -> <build>/sample/sample.png
# PLUGINS_BUILD_DIR chooses the build folder (default: build).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PLUGINS_BUILD_DIR:-$root/build}
jobs=${PLUGINS_JOBS:-4}

# The sample generator is part of the test build (tests/sample_document, on
# the document writer of tests/document_writer).
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
elif grep -q '^PLUGINS_TESTS:BOOL=OFF' "$build/CMakeCache.txt"; then
  cmake -S "$root" -B "$build" -DPLUGINS_TESTS=ON >/dev/null
fi
cmake --build "$build" -j "$jobs" --target plughost PSD Contrast make_sample >/dev/null

out="$build/sample"
mkdir -p "$out"
"$build/bin/make_sample" "$out/sample.psd"
cd "$out"
echo "sample document: $out/sample.psd"
"$build/bin/plughost" info sample.psd
"$build/bin/plughost" load sample.psd sample.png
echo "loaded through the reader module: $out/sample.png"
