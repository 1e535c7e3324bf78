#!/usr/bin/env bash
# What a Windows user brings, typed at a command prompt through cmd.exe:
# /? and -? for the help, COMMAND --help and help COMMAND for one command's;
# a list of names in quotes (as "Copy as path" gives them), with a comment
# and leading spaces, run from the pictures' folder; --out-dir "DIR\" (its
# quote kept by the C runtime) and what it does to the words after it; an
# output named .jpg; and, where the filter has a desktop for its window
# (PHASE=x), a curve named CURVE.PNG.
. "$(dirname "$0")/lib.sh"

work="$FILES/habits"
rm -rf "$work" && mkdir -p "$work/pictures/My Out"
pictures=$(winpath "$work/pictures")

if [ "$PHASE" = x ]; then
  typed "tools\\plughost.exe curve --contrast 0.5 $pictures\\CURVE.PNG"
  expect_status 0 "curve CURVE.PNG"
  [ "$(head -c 8 "$work/pictures/CURVE.PNG" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] ||
    fail "curve CURVE.PNG: not a PNG"
  echo "habits: curve CURVE.PNG, typed through cmd.exe, plots"
  exit 0
fi

"$NATIVE_BIN/make_sample" "$work/pictures/a b.psd" >/dev/null
"$NATIVE_BIN/make_sample" "$work/pictures/plain.psd" >/dev/null
"$NATIVE_BIN/plughost" load "$work/pictures/plain.psd" "$work/native.png" --quiet
program="$(winpath "$PACKAGE")\\tools\\plughost.exe"

# The whole help, asked for as Windows programs are.
typed 'tools\plughost.exe --help'
cp "$FILES/stdout" "$work/help.txt"
for asked in '/?' '-?'; do
  typed "tools\\plughost.exe $asked"
  expect_status 0 "$asked"
  cmp -s "$FILES/stdout" "$work/help.txt" || fail "$asked: not the help --help gives"
done
expect_in_stdout "Exit status:" "/?"

# One command's usage, either way round.
typed 'tools\plughost.exe load --help'
expect_status 0 "load --help"
expect_in_stdout "  plughost load FILE.psd OUT.png" "load --help"
! grep -q "plughost filter" "$FILES/stdout" || fail "load --help: another command's usage"
cp "$FILES/stdout" "$work/load.txt"
typed 'tools\plughost.exe help load'
expect_status 0 "help load"
cmp -s "$FILES/stdout" "$work/load.txt" || fail "help load: not what load --help gives"

# A list as a user writes it, relative names from the pictures' folder.
printf '# the pictures\r\n"%s\\a b.psd"\r\n   plain.psd\r\n' "$pictures" >"$work/pictures/list.txt"
typed "cd /d $pictures && $program load @list.txt --out-dir out"
expect_status 1 "a list into a folder not there"
expect_stderr "out: no such folder to write into" "a list into a folder not there"
mkdir "$work/pictures/out"
typed "cd /d $pictures && $program load @list.txt --out-dir out"
expect_status 0 "a list with quotes, a comment and leading spaces"
for name in "a b" plain; do
  "$NATIVE_BIN/same_png" "$work/pictures/out/$name.png" "$work/native.png" >/dev/null ||
    fail "a list: $name.png not as the native plughost loads it"
done

# "DIR\" is the folder DIR; with words after it, they ran into the value.
typed "tools\\plughost.exe load \"$pictures\\plain.psd\" \"$pictures\\a b.psd\" --out-dir \"$pictures\\My Out\\\""
expect_status 0 '--out-dir "My Out\"'
expect_in_stdout "$pictures\\plain.psd -> $pictures\\My Out\\plain.png" '--out-dir "My Out\"'
[ -f "$work/pictures/My Out/a b.png" ] || fail '--out-dir "My Out\": a b.png not written'
typed "tools\\plughost.exe load --out-dir \"$pictures\\My Out\\\" \"$pictures\\plain.psd\""
expect_status 2 '--out-dir "My Out\" a.psd'
expect_in_stderr "type the folder without its last backslash" '--out-dir "My Out\" a.psd'

# Another image format than PNG, refused before the input is read.
typed "tools\\plughost.exe load $pictures\\gone.psd $pictures\\a.jpg"
expect_status 2 "load a.jpg"
expect_stderr "plughost: $pictures\\a.jpg: plughost writes PNG images, not .jpg; name the output .png; try plughost --help" "load a.jpg"
[ ! -e "$work/pictures/a.jpg" ] || fail "load a.jpg: a.jpg written"

echo "habits: /? and -?, load --help and help load, a list as written by hand from the pictures' folder, --out-dir \"DIR\\\" and a.jpg, through cmd.exe"
