#!/usr/bin/env bash
# Makes the pictures the README shows, from the project's own sample
# document (scripts/run-sample.sh writes it): the sample loaded through the
# reader, the same after the contrast filter, and the filter's transfer
# curves for a few settings. They land in docs/.
# PLUGINS_BUILD_DIR chooses the build folder (default: build).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PLUGINS_BUILD_DIR:-$root/build}
"$root/scripts/run-sample.sh" >/dev/null
plughost="$build/bin/plughost"
sample="$build/sample/sample.psd"
docs="$root/docs"
mkdir -p "$docs"

"$plughost" load "$sample" "$docs/sample-before.png" --png-level 9 -q
"$plughost" filter "$sample" "$docs/sample-after.png" --contrast 0.1 --png-level 9 -q
for settings in "--contrast 0.1" "--contrast -0.25" "--contrast -0.9" "--brightness -0.3"; do
  name=$(sed -e 's/^--//; s/ -/ minus-/; s/ /-/' <<<"$settings")
  # shellcheck disable=SC2086  # the settings are two words
  "$plughost" curve "$docs/curve-$name.png" $settings --png-level 9 -q
done
ls -l "$docs"
