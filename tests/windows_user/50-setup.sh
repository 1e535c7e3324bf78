#!/usr/bin/env bash
# The modules' own dialogs as plughost.exe shows them, driven from outside
# by dialog_user.exe as a user's typing and clicks would: the filter's setup
# dialog taking a changed value on OK (the saved block and the printed
# settings are the dialog's answer) and writing nothing on Cancel, and both
# About boxes closing with OK. The dialogs need a display (the x phase);
# with none, each command says so.
. "$(dirname "$0")/lib.sh"
dir="$FILES/setup"
rm -rf "$dir" && mkdir -p "$dir"
saved="$dir/saved.bin"

# With no desktop no window can be made: each says so, and writes nothing.
if [ "$PHASE" = headless ]; then
  plughost setup --module Contrast.flt --save-settings "$(winpath "$saved")"
  expect_status 1 "setup without a desktop"
  expect_stderr "plughost: setup cannot show the filter's own dialog: no window can be made here (a dialog needs a desktop)" \
    "setup without a desktop"
  [ -z "$(ls -A "$dir")" ] || fail "setup without a desktop: files left: $(ls -A "$dir")"
  plughost about PSD.bmi
  expect_status 1 "about without a desktop"
  expect_stderr "plughost: about cannot show the module's About box: no window can be made here (a dialog needs a desktop)" \
    "about without a desktop"
  echo "setup, about: with no desktop, one line each and nothing written"
  exit 0
fi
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

# Cancel, started from that block, after typing: nothing is written, not
# even the block the filter still holds.
at_dialog "$caption" type:1023=0.9 click:1003 click:2 -- \
  setup --module Contrast.flt --settings "$(winpath "$saved")" --save-settings "$(winpath "$dir/cancelled.bin")"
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
