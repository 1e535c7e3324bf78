#!/usr/bin/env bash
# @LIST as Windows writes lists: UTF-16 with its byte order mark, little- and
# big-endian, CR LF line ends, the bare names `Get-ChildItem -Name *.psd >
# list.txt` writes, run from the documents' folder; and @- with the list on
# standard input. Each converts the documents to what the native plughost
# makes of them.
. "$(dirname "$0")/lib.sh"

work="$FILES/lists"
rm -rf "$work" && mkdir -p "$work/documents" "$work/native"
"$NATIVE_BIN/make_sample" --set "$work/documents" >/dev/null
names=$(cd "$work/documents" && ls -- *.psd)
for name in $names; do
  "$NATIVE_BIN/plughost" load "$work/documents/$name" "$work/native/${name%.psd}.png" --quiet
done
python3 - "$work/documents" $names <<'PY'
import os, sys
folder, names = sys.argv[1], sys.argv[2:]
text = "".join(name + "\r\n" for name in names)
for encoding, mark, file in (("utf-16-le", b"\xff\xfe", "list-le.txt"), ("utf-16-be", b"\xfe\xff", "list-be.txt")):
    with open(os.path.join(folder, file), "wb") as out:
        out.write(mark + text.encode(encoding))
PY

# converted LIST OPERAND: every document converted into out-LIST, as natively.
converted() {
  local into="$work/documents/out-$1" name
  expect_status 0 "$1"
  for name in $names; do
    "$NATIVE_BIN/same_png" "$into/${name%.psd}.png" "$work/native/${name%.psd}.png" >/dev/null ||
      fail "$1: $name not as the native plughost loads it"
  done
}
program="$PACKAGE/tools/plughost.exe"
for list in le be; do
  mkdir "$work/documents/out-$list"
  run_program "$program" "$work/documents" /dev/null load "@list-$list.txt" --out-dir "out-$list"
  converted "$list"
done
mkdir "$work/documents/out-stdin"
run_program "$program" "$work/documents" "$work/documents/list-le.txt" load @- --out-dir out-stdin
converted stdin

echo "lists: $(echo $names | wc -w) documents through UTF-16 lists (LE and BE, with their marks) and @- from standard input, as the native plughost loads them"
