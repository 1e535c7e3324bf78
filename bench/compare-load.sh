#!/bin/sh
# A whole load through the module boundary against ImageMagick flattening the
# same document on one thread, in the same run, and the peak resident memory
# of a load of 64 full-size layers next to the storage it fills.
#   bench/compare-load.sh [BUILD_DIR]
# Writes the documents first when they are missing (bench/make-documents.sh).
# Needs ImageMagick's convert (apt-get install -y imagemagick; MAGICK_CONVERT
# names another one) and /usr/bin/time. Not part of any test run: it takes
# about a minute and a half on a quiet machine.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build-bench}
folder=$build/bench-documents
convert=${MAGICK_CONVERT:-convert}
if [ ! -f "$folder/rgb_4096_64.psd" ] || [ ! -x "$build/bin/plughost" ]; then
  "$here/make-documents.sh" "$build" "$folder"
fi
cmake --build "$build" -j4 --target plughost PSD >/dev/null

# ImageMagick's stock policy caps its pixel cache at a few hundred megabytes,
# below what 4096 x 4096 x 8 layers take, and then refuses or goes to disk;
# a policy of its own for this run lifts the caps so that it flattens in memory.
policy=$(mktemp -d)
trap 'rm -rf "$policy"' EXIT
cat >"$policy/policy.xml" <<'EOF'
<policymap>
  <policy domain="resource" name="memory" value="16GiB"/>
  <policy domain="resource" name="map" value="16GiB"/>
  <policy domain="resource" name="area" value="16GP"/>
  <policy domain="resource" name="disk" value="16GiB"/>
</policymap>
EOF

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Best of three runs of a command, in milliseconds; fails when the command does.
best_of_three() {
  best=0
  for run in 1 2 3; do
    start=$(now_ms)
    "$@" >/dev/null
    ms=$(($(now_ms) - start))
    if [ "$best" -eq 0 ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

if command -v "$convert" >/dev/null 2>&1; then
  compare=1
else
  compare=0
  echo "$convert not found: plughost's times alone"
fi
echo "| document | plughost load --null | ImageMagick, one thread | ratio |"
echo "|---|---|---|---|"
for document in rgb_4096_8 rgb_2048_32; do
  file=$folder/$document.psd
  ours=$(best_of_three "$build/bin/plughost" load "$file" --null)
  if [ "$compare" -eq 0 ]; then
    echo "| $document | $ours ms | | |"
    continue
  fi
  theirs=$(best_of_three env MAGICK_THREAD_LIMIT=1 MAGICK_CONFIGURE_PATH="$policy" "$convert" "$file" \
    -delete 0 -background none -flatten -depth 8 rgb:/dev/null)
  ratio=$(awk -v a="$theirs" -v b="$ours" 'BEGIN { printf "%.1f", a / b }')
  echo "| $document | $ours ms | $theirs ms | $ratio x |"
done

# Peak resident set of the whole plughost process (program, libraries,
# module and storage included) against the storage's pixels: 3 bytes a pixel.
file=$folder/rgb_4096_64.psd
peak_kb=$(/usr/bin/time -f %M "$build/bin/plughost" load "$file" --null 2>&1 >/dev/null | tail -n 1)
storage_kb=$((4096 * 4096 * 3 / 1024))
echo
echo "| document | peak resident memory | storage | peak - storage |"
echo "|---|---|---|---|"
echo "| rgb_4096_64 | $((peak_kb / 1024)) MiB | $((storage_kb / 1024)) MiB | $(((peak_kb - storage_kb) / 1024)) MiB |"
