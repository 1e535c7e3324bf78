#!/usr/bin/env bash
# A full disk: plughost.exe writing onto a small file system says so in the
# system's words, leaves the output that was there as it was and no
# temporary file beside it, for a PNG written whole and for one too large
# for the room left. Needs a small file system to fill (a tmpfs mounted by
# root); where none can be mounted, the check is left out and says so.
. "$(dirname "$0")/lib.sh"

if [ "$PHASE" != headless ]; then
  echo "full disk: checked in the headless phase"
  exit 0
fi

work="$FILES/full-disk"
small="$work/small"
rm -rf "$work" && mkdir -p "$small"
if ! mount -t tmpfs -o size=200k tmpfs "$small" 2>/dev/null; then
  echo "full disk: no small file system can be mounted here; left out"
  exit 0
fi
trap 'umount "$small" 2>/dev/null || true' EXIT
# 2048 x 2048 gray, stored unpacked (--png-level 0): 4 MiB of PNG.
"$NATIVE_BIN/write_large_gray" "$work/big.psd" 2048 2048 >/dev/null
printf 'old' >"$small/kept.png"

checked=0
for output in kept.png new.png; do
  run_program "$PACKAGE/tools/plughost.exe" "$work" /dev/null load big.psd "$(winpath "$small/$output")" --png-level 0
  expect_status 1 "load onto a full disk ($output)"
  expect_in_stderr "$(winpath "$small/$output"): cannot write (" "a full disk ($output)"
  expect_in_stderr "system error 112)" "a full disk named by the system ($output)"
  checked=$((checked + 1))
done
[ "$(cat "$small/kept.png")" = old ] || fail "the output that was there changed"
[ "$(ls "$small")" = kept.png ] || fail "files left on the full disk: $(ls "$small")"
echo "full disk: $checked writes refused in the system's words, nothing left"
