#!/usr/bin/env bash
# Names in several scripts, through every way plughost.exe takes a name,
# and paths past 260 characters. The printed names are checked as standard
# output gives them through a pipe (UTF-8), the outputs against the native
# plughost's.
. "$(dirname "$0")/lib.sh"

names=("日本語" "Кириллица" "😀 emoji" "한국어" "café crème" "plain" "a name with spaces")
root="$FILES/names"
in="$root/入力 in"
rm -rf "$root" && mkdir -p "$in" "$root/native"
for name in "${names[@]}"; do "$NATIVE_BIN/make_sample" "$in/$name.psd"; done
# The package's modules, named: what is checked here is the names of the
# documents, whichever way plughost.exe finds its modules.
reader=(--reader "$(winpath "$PACKAGE/PSD.bmi")")
filter=(--module "$(winpath "$PACKAGE/Contrast.flt")")

# expect_same_as_native OUT NATIVE WHAT: the image plughost.exe wrote is the native one.
expect_same_as_native() {
  "$NATIVE_BIN/same_png" "$2" "$1" >/dev/null || fail "$3: $1 differs from the native $2"
}
# expect_batch_notes OUT-FOLDER WHAT: a line for each name, "IN -> OUT", as typed and joined with \.
expect_batch_notes() {
  local name
  for name in "${names[@]}"; do
    expect_in_stdout "$(winpath "$in")\\$name.psd -> $(winpath "$1")\\$name.png" "$2"
  done
  expect_in_stdout "${#names[@]} of ${#names[@]} files done, 0 failed" "$2"
}
# expect_outputs FOLDER NATIVE-SUFFIX WHAT: each name's PNG in FOLDER is the native one.
expect_outputs() {
  local name
  for name in "${names[@]}"; do expect_same_as_native "$1/$name.png" "$root/native/$name$2.png" "$3"; done
}
no_temporary_files() {
  local left
  left=$(find "$root" -name '*.partial-*')
  [ -z "$left" ] || fail "temporary files left: $left"
}

if [ "$PHASE" = headless ]; then
  for name in "${names[@]}"; do "$NATIVE_BIN/plughost" load "$in/$name.psd" "$root/native/$name.png"; done

  # A plain argument, for the input and the output.
  mkdir -p "$root/плоские"
  for name in "${names[@]}"; do
    plughost load "${reader[@]}" "$(winpath "$in/$name.psd")" "$(winpath "$root/плоские/$name.png")"
    expect_status 0 "load $name.psd"
  done
  expect_outputs "$root/плоские" "" "a plain argument"
  plughost info "${reader[@]}" "$(winpath "$in/${names[0]}.psd")" "$(winpath "$in/${names[2]}.psd")"
  expect_status 0 "info"
  expect_in_stdout "file: $(winpath "$in/${names[0]}.psd")" "info"
  expect_in_stdout "file: $(winpath "$in/${names[2]}.psd")" "info"

  # A wildcard, into an --out-dir of such a name, typed with a trailing \.
  mkdir -p "$root/出力 😀"
  plughost load "${reader[@]}" "$(winpath "$in")\\*.psd" --out-dir "$(winpath "$root/出力 😀")\\"
  expect_status 0 "a wildcard"
  expect_batch_notes "$root/出力 😀" "a wildcard"
  expect_outputs "$root/出力 😀" "" "a wildcard"

  # A UTF-8 list of such a name, with a BOM and CR LF line ends.
  list="$root/список 한국어.txt"
  { printf '\xEF\xBB\xBF'; for name in "${names[@]}"; do printf '%s\r\n' "$(winpath "$in/$name.psd")"; done; } >"$list"
  mkdir -p "$root/список"
  plughost load "${reader[@]}" "@$(winpath "$list")" --out-dir "$(winpath "$root/список")"
  expect_status 0 "a list"
  expect_batch_notes "$root/список" "a list"
  expect_outputs "$root/список" "" "a list"

  # A name that is not there is named as it was typed.
  plughost load "${reader[@]}" "$(winpath "$in/ないКириллица.psd")" "$(winpath "$root/gone.png")"
  expect_status 1 "a missing input"
  expect_stderr "$(winpath "$in/ないКириллица.psd"): no such file" "a missing input"

  # Past 260 characters: an input and an output folder.
  long="$root/$(printf 'd%.0s' {1..100})/$(printf 'e%.0s' {1..100})/$(printf '長%.0s' {1..40})"
  mkdir -p "$long"
  cp "$in/${names[0]}.psd" "$long/${names[0]}.psd"
  [ "${#long}" -gt 260 ] || fail "the long folder has ${#long} characters"
  plughost load "${reader[@]}" "$(winpath "$long/${names[0]}.psd")" "$(winpath "$long/out.png")"
  expect_status 0 "a long input and output"
  expect_same_as_native "$long/out.png" "$root/native/${names[0]}.png" "a long input and output"
  plughost load "${reader[@]}" "$(winpath "$in")\\*.psd" --out-dir "$(winpath "$long")"
  expect_status 0 "a long --out-dir"
  expect_outputs "$long" "" "a long --out-dir"

  # An input whose path is too long for the reader, even in its short form,
  # is refused before anything is written.
  deep="$root"
  for level in $(seq 30); do deep="$deep/level$(printf '%02d' "$level")"; done
  mkdir -p "$deep"
  cp "$in/plain.psd" "$deep/plain.psd"
  plughost load "${reader[@]}" "$(winpath "$deep/plain.psd")" "$(winpath "$deep/out.png")"
  expect_status 1 "an input too deep for the reader"
  expect_stderr "$(winpath "$deep/plain.psd"): path longer than the host's 259 characters, even in its short 8.3 form" \
    "an input too deep for the reader"
  [ ! -e "$deep/out.png" ] || fail "an input too deep for the reader: an output was written"

  # An output that cannot be put in place (another program holds the file
  # there) is refused, the file left as it was, and no temporary file stays.
  held="$root/占有"
  mkdir -p "$held"
  mkfifo "$held/release"
  (wine cmd /c "set /p line= > $(winpath "$held/held.png")" <"$held/release" >/dev/null 2>&1) &
  holder=$!
  exec 3>"$held/release"
  for _ in $(seq 100); do [ -e "$held/held.png" ] && break; sleep 0.1; done
  before=$(cat "$held/held.png")
  plughost load "${reader[@]}" "$(winpath "$in/${names[0]}.psd")" "$(winpath "$held/held.png")"
  echo >&3
  exec 3>&-
  wait "$holder" || true
  expect_status 1 "an output held by another program"
  expect_in_stderr "$(winpath "$held/held.png"): cannot put the finished file in place (" \
    "an output held by another program"
  [ "$(cat "$held/held.png")" = "$before" ] || fail "the held output was changed"
  no_temporary_files
  echo "${#names[@]} names by argument, wildcard, list and --out-dir; a long input and output folder; a too deep input and a held output refused, no temporary file left"
else
  # --save-settings and --settings of such names, with the filter's window.
  settings="$root/設定 настройки"
  mkdir -p "$settings" "$root/фильтр"
  for name in "${names[@]}"; do
    "$NATIVE_BIN/plughost" filter "$in/$name.psd" "$root/native/$name-filtered.png" --contrast 0.3 \
      --brightness -0.1 --save-settings "$root/native/$name.settings" >/dev/null
    plughost filter "${reader[@]}" "${filter[@]}" "$(winpath "$in/$name.psd")" "$(winpath "$root/фильтр/$name.png")" --contrast 0.3 \
      --brightness -0.1 --save-settings "$(winpath "$settings/$name.settings")"
    expect_status 0 "filter --save-settings $name"
    cmp -s "$settings/$name.settings" "$root/native/$name.settings" || fail "$name.settings differs from the native one"
  done
  expect_outputs "$root/фильтр" "-filtered" "filter --save-settings"
  mkdir -p "$root/фильтр 2"
  plughost filter "${reader[@]}" "${filter[@]}" "$(winpath "$in")\\*.psd" --out-dir "$(winpath "$root/фильтр 2")" \
    --settings "$(winpath "$settings/${names[2]}.settings")"
  expect_status 0 "filter --settings"
  expect_batch_notes "$root/фильтр 2" "filter --settings"
  expect_outputs "$root/фильтр 2" "-filtered" "filter --settings"
  no_temporary_files
  echo "${#names[@]} names through filter --save-settings and --settings over a wildcard"
fi
