#!/usr/bin/env bash
# No spelling of a file gets plughost.exe to write over it: another case,
# "sub\..", the full path with either separator, a trailing dot, the short
# 8.3 name; a batch naming one file twice; a batch into its inputs' own
# folder; and an output with the read-only attribute. Each is refused with
# one line and the file left as it was. All of it before any window, so in
# the headless phase.
. "$(dirname "$0")/lib.sh"

if [ "$PHASE" != headless ]; then
  echo "identity: checked in the headless phase"
  exit 0
fi

work="$FILES/identity"
rm -rf "$work" && mkdir -p "$work/sub" "$work/out"
"$NATIVE_BIN/make_sample" "$work/victim.psd" >/dev/null
"$NATIVE_BIN/make_sample" "$work/a long victim name.psd" >/dev/null
"$NATIVE_BIN/plughost" load "$work/victim.psd" "$work/one.png" --quiet
cp "$work/one.png" "$work/two.png"
cp "$work/one.png" "$work/kept.png"
sums() { (cd "$work" && find . -type f | sort | xargs -d '\n' sha256sum); }
before=$(sums)

# in_work ARGS: plughost.exe run from the folder of the files.
in_work() { run_program "$PACKAGE/tools/plughost.exe" "$work" /dev/null "$@"; }
checked=0
# refused LINE ARGS: the run ends with status 1 and this line alone, and no
# file of the folder has changed or been added.
refused() {
  local line=$1
  shift
  in_work "$@"
  expect_status 1 "$*"
  expect_stderr "$line" "$*"
  [ "$(sums)" = "$before" ] || fail "$*: the folder changed: $(diff <(echo "$before") <(sums))"
  checked=$((checked + 1))
}

full=$(winpath "$work")
for spelling in VICTIM.PSD 'sub\..\victim.psd' "$full\\victim.psd" "${full//\\//}/victim.psd" victim.psd.; do
  refused "victim.psd: its output $spelling is the input itself" load victim.psd "$spelling"
done
short=$(cd "$work" && wine cmd /c 'dir /x' </dev/null 2>/dev/null | tr -d '\r' |
  sed -n 's/^.* \([^ ]*~[^ ]*\) a long victim name\.psd$/\1/p')
[ -n "$short" ] && [ "$short" != "a long victim name.psd" ] || fail "no short name for a long name: '$short'"
refused "a long victim name.psd: its output $short is the input itself" load "a long victim name.psd" "$short"
refused "$short: its output a long victim name.psd is the input itself" load "$short" "a long victim name.psd"

# Two names of which neither exists yet are one file by their folder and a
# name compared as Windows compares names.
for saved in NEW.BIN new.bin. 'sub\..\New.bin'; do
  refused "one.png: its settings file $saved is its output too" filter one.png new.bin --save-settings "$saved"
done

for folder in . "$full" "$full\\"; do
  sep='\'
  [ "${folder: -1}" = '\' ] && sep=
  in_work filter '*.png' --out-dir "$folder"
  expect_status 1 "filter *.png --out-dir $folder"
  for name in kept one two; do
    expect_in_stderr "$name.png: its output $folder$sep$name.png is the input itself" "filter --out-dir $folder"
  done
  expect_in_stdout "0 of 3 files done, 3 failed" "filter --out-dir $folder"
  [ "$(sums)" = "$before" ] || fail "filter --out-dir $folder: the folder changed"
  checked=$((checked + 1))
done

# One file named twice, by case: its first output is written, the second refused.
in_work load victim.psd VICTIM.PSD --out-dir out
expect_status 1 "a batch naming one file twice"
expect_stderr "VICTIM.PSD: its output out\\VICTIM.png is also victim.psd's" "a batch naming one file twice"
expect_in_stdout "1 of 2 files done, 1 failed" "a batch naming one file twice"
"$NATIVE_BIN/same_png" "$work/one.png" "$work/out/victim.png" >/dev/null || fail "the batch's one output differs"
rm -r "$work/out"
checked=$((checked + 1))

# An output with the read-only attribute, as the system's own copy refuses it.
(cd "$work" && wine cmd /c attrib +r kept.png </dev/null >/dev/null 2>&1)
[ "$(stat -c %a "$work/kept.png")" = 444 ] || fail "attrib +r left kept.png writable: $(stat -c %a "$work/kept.png")"
before=$(sums)
refused "victim.psd: its output kept.png is read-only; nothing written" load victim.psd kept.png
chmod u+w "$work/kept.png"

left=$(find "$work" -name '*.partial-*')
[ -z "$left" ] || fail "temporary files left: $left"
echo "identity: $checked refusals, every file as it was"
