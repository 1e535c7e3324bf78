#!/usr/bin/env bash
# The modules' own dialogs as plughost.exe shows them, driven from outside
# by dialog_user.exe as a user's typing and clicks would: the filter's setup
# dialog taking a changed value on OK (the saved block and the printed
# settings are the dialog's answer) and writing nothing on Cancel, and both
# About boxes closing with OK. Dialogs need a display: the x phase only.
. "$(dirname "$0")/lib.sh"
if [ "$PHASE" != x ]; then
  echo "setup: the dialogs need a display, left for the x phase"
  exit 0
fi
dir="$FILES/setup"
rm -rf "$dir" && mkdir -p "$dir"
saved="$dir/saved.bin"
caption="caption: Image Contrast Control "

# OK after a new contrast and the other mode; the brightness shows the
# starting value and is taken as it stands.
at_dialog "$caption" type:1023=-0.3 click:1002 click:1 -- \
  setup --module Contrast.flt --contrast 0.5 --brightness 0.25 --mode derived \
  --save-settings "$(winpath "$saved")"
[ "$USER_STATUS" = 0 ] || fail "setup OK: the dialog was not driven: $(cat "$FILES/user")"
expect_status 0 "setup OK"
[ "$(cat "$FILES/stdout")" = "--contrast -0.3 --brightness 0.25 --mode absolute" ] ||
  fail "setup OK: printed settings"
expect_bytes "$saved" "64 00 00 00 01 00 00 00 9a 99 99 be 00 00 80 3e" "setup OK"

# Cancel, started from that block, after typing: the block stays as it was,
# and nothing else appears beside it.
at_dialog "$caption" type:1023=0.9 click:1003 click:2 -- \
  setup --module Contrast.flt --settings "$(winpath "$saved")" --save-settings "$(winpath "$saved")"
[ "$USER_STATUS" = 0 ] || fail "setup Cancel: the dialog was not driven: $(cat "$FILES/user")"
expect_status 1 "setup Cancel"
expect_stderr "plughost: setup cancelled; nothing written" "setup Cancel"
[ ! -s "$FILES/stdout" ] || fail "setup Cancel: printed settings"
expect_bytes "$saved" "64 00 00 00 01 00 00 00 9a 99 99 be 00 00 80 3e" "setup Cancel"
[ "$(ls -A "$dir")" = saved.bin ] || fail "setup Cancel: files left: $(ls -A "$dir")"

for module in PSD.bmi Contrast.flt; do
  at_dialog click:1 -- about "$module"
  [ "$USER_STATUS" = 0 ] || fail "about $module: the About box was not driven: $(cat "$FILES/user")"
  expect_status 0 "about $module"
done
echo "setup: OK takes the dialog's values, Cancel writes nothing; both About boxes close"
