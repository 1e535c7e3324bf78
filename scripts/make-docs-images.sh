#!/usr/bin/env bash
# Makes the pictures the README shows, from the project's own sample
# document (scripts/run-sample.sh writes it): the sample loaded through the
# reader, the same after the contrast filter, and the filter's transfer
# curves for a few settings; and the modules' own dialogs as plughost.exe
# shows them under Wine in a virtual X server: the filter's setup dialog and
# the reader's and the filter's About boxes, each photographed by
# dialog_user.exe (tests/windows/dialog_user.cpp) and closed by it. They land
# in docs/. PLUGINS_BUILD_DIR chooses the build folder (default: build);
# PLUGINS_WINDOWS_BIN the Windows step's bin folder, which holds plughost.exe
# and dialog_user.exe (default: build-ci/windows/bin). Without that build the
# dialogs' pictures are left as they are.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PLUGINS_BUILD_DIR:-$root/build}
windows_bin=${PLUGINS_WINDOWS_BIN:-$root/build-ci/windows/bin}
docs="$root/docs"

# Inside the virtual X server: each dialog shown by plughost.exe, then
# photographed and closed from outside it.
if [ "${1:-}" = --dialogs ]; then
  cd "$windows_bin"
  wine cmd /c exit 0 </dev/null >/dev/null 2>&1 || true
  shoot() {  # PICTURE.png BUTTON PLUGHOST-ARGS...: the button closes the dialog
    local picture=$1 button=$2 shown
    shift 2
    wine plughost.exe "$@" </dev/null >/dev/null 2>&1 &
    shown=$!
    wine dialog_user.exe "shot:Z:${docs//\//\\}\\$picture" "click:$button" </dev/null
    wait "$shown" || true  # its answer is not the picture's concern
  }
  shoot setup-dialog.png 2 setup --contrast 0.1 --brightness -0.3
  shoot about-reader.png 1 about PSD.bmi
  shoot about-filter.png 1 about Contrast.flt
  exit 0
fi

"$root/scripts/run-sample.sh" >/dev/null
plughost="$build/bin/plughost"
sample="$build/sample/sample.psd"
mkdir -p "$docs"

"$plughost" load "$sample" "$docs/sample-before.png" --png-level 9 -q
"$plughost" filter "$sample" "$docs/sample-after.png" --contrast 0.1 --png-level 9 -q
for settings in "--contrast 0.1" "--contrast -0.25" "--contrast -0.9" "--brightness -0.3"; do
  name=$(sed -e 's/^--//; s/ -/ minus-/; s/ /-/' <<<"$settings")
  # shellcheck disable=SC2086  # the settings are two words
  "$plughost" curve "$docs/curve-$name.png" $settings --png-level 9 -q
done
if [ -x "$windows_bin/dialog_user.exe" ] && [ -x "$windows_bin/plughost.exe" ]; then
  export WINEPREFIX=${WINEPREFIX:-$windows_bin/../wineprefix} WINEARCH=win32 WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml="
  unset PLUGHOST_MODULE_DIR  # the modules beside plughost.exe
  . "$root/scripts/wine-prefix.sh"
  ensure_wine_prefix
  trap 'wineserver -k 2>/dev/null || true' EXIT
  xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --dialogs
else
  echo "no $windows_bin/dialog_user.exe (the Windows step builds it): the dialogs' pictures left as they are"
fi
ls -l "$docs"
