#!/usr/bin/env bash
# The lines plughost.exe prints about its modules and the filter's window,
# from the unzipped package with no setting made: the modules found from the
# package's folder and from tools\ alike, then one line each, naming the file,
# for a module found nowhere, one that needs a library no one has, a file
# that is no 32-bit Windows module, a DLL without the plug-in exports, and a
# filter with no desktop to make its window on (PHASE=headless); with one
# (PHASE=x) the filter gives what the native plughost gives.
. "$(dirname "$0")/lib.sh"

work="$FILES/messages"
rm -rf "$work" && mkdir -p "$work/copy"
"$NATIVE_BIN/make_sample" "$work/picture.psd" >/dev/null
"$NATIVE_BIN/plughost" load "$work/picture.psd" "$work/picture.png" --quiet
picture=$(winpath "$work/picture.psd")
png=$(winpath "$work/picture.png")
out="$work/out.png"

plughost info "$picture"
expect_status 0 "info from the package's folder"
run_program "$PACKAGE/tools/plughost.exe" "$PACKAGE/tools" /dev/null info "$picture"
expect_status 0 "info from tools"

# A copy of tools\ with no module beside it or above it.
cp -r "$PACKAGE/tools" "$work/copy/"
copy=$(winpath "$work/copy")
# The reader with one imported library renamed, to a name of the same length.
python3 - "$PACKAGE/PSD.bmi" "$work/Needy.bmi" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
assert data.count(b"core.dll") == 1
open(sys.argv[2], "wb").write(data.replace(b"core.dll", b"cxre.dll"))
PY
printf 'not a module\r\n' >"$work/Text.bmi"
wide=$(find /usr/lib -path '*/x86_64-windows/*.dll' -print -quit 2>/dev/null || true)

lines=0
# refused LINE COMMAND...: the command ends with status 1 and this one line.
refused() {
  local line=$1
  shift
  "$@"
  expect_status 1 "$line"
  expect_stderr "$line" "$line"
  [ ! -e "$out" ] || fail "$line: $out written"
  lines=$((lines + 1))
}
found_nowhere="no such module beside plughost ($copy\\tools\\) or in the folder above ($copy\\)"
refused "plughost: PSD.bmi: $found_nowhere; name one with --reader PATH, or its folder with PLUGHOST_MODULE_DIR" \
  run_program "$work/copy/tools/plughost.exe" "$PACKAGE" /dev/null info "$picture"
refused "Contrast.flt: $found_nowhere; name one with --module PATH, or its folder with PLUGHOST_MODULE_DIR" \
  run_program "$work/copy/tools/plughost.exe" "$PACKAGE" /dev/null filter "$png" "$(winpath "$out")"
refused "plughost: $(winpath "$work/Needy.bmi"): cannot load the module: a library it needs is missing: cxre.dll" \
  plughost info "$picture" --reader "$(winpath "$work/Needy.bmi")"
refused "plughost: $(winpath "$work/Text.bmi"): cannot load the module: not a Windows module (no DLL headers)" \
  plughost info "$picture" --reader "$(winpath "$work/Text.bmi")"
if [ -n "$wide" ]; then
  refused "plughost: $(winpath "$wide"): cannot load the module: a 64-bit Windows module, not a 32-bit one" \
    plughost info "$picture" --reader "$(winpath "$wide")"
fi
refused "tools\\bmm.dll: cannot load the module: exports none of LibDescription, LibNumberClasses, LibClassDesc and LibVersion: not a plug-in module" \
  plughost load "$picture" "$(winpath "$out")" --reader 'tools\bmm.dll'

if [ "$PHASE" = headless ]; then
  plughost filter "$picture" "$(winpath "$out")"
  expect_status 1 "filter with no desktop"
  grep -qE "^$(printf '%s' "$picture" | sed 's/[\\.]/\\&/g'): cannot make the window the filter reports to: [^ ].* \(the filter needs a desktop" \
    "$FILES/stderr" || fail "filter with no desktop: no line naming the file and the system's reason"
  [ "$(wc -l <"$FILES/stderr")" = 1 ] || fail "filter with no desktop: more than one line"
  [ ! -e "$out" ] || fail "filter with no desktop: $out written"
  filtered="refused with the system's reason, no desktop"
else
  plughost filter "$picture" "$(winpath "$out")"
  expect_status 0 "filter"
  "$NATIVE_BIN/plughost" filter "$work/picture.psd" "$work/native.png" --quiet
  "$NATIVE_BIN/same_png" "$out" "$work/native.png" >/dev/null || fail "filter: not the native plughost's image"
  filtered="as the native plughost filters"
fi
echo "messages: modules found from the package and from tools; $lines refusals of one line each; filter $filtered"
