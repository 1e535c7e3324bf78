#!/usr/bin/env bash
# The 32-bit plughost.exe converts a grayscale document of 16385 x 16384
# pixels, 256 MiB in the reader's storage: the PNG is written from the
# storage a few rows at a time, where a second copy of the image, at 16 bits
# a sample, would not fit beside it in a 32-bit program. The result must
# equal the native plughost's. Done in the headless phase alone: a display
# changes nothing here, and the conversion takes a while.
. "$(dirname "$0")/lib.sh"
if [ "$PHASE" != headless ]; then
  echo "large gray document: converted in the headless phase"
  exit 0
fi
document="$FILES/large-gray.psd"
ours="$FILES/large-gray.png" native="$FILES/large-gray-native.png"
trap 'rm -f "$document" "$ours" "$native"' EXIT
"$NATIVE_BIN/write_large_gray" "$document"
"$NATIVE_BIN/plughost" load "$document" "$native" -q
start=$(date +%s)
plughost load "$(winpath "$document")" "$(winpath "$ours")" --reader PSD.bmi
seconds=$(($(date +%s) - start))
expect_status 0 "load of the 16385 x 16384 gray document"
expect_stderr "" "load of the 16385 x 16384 gray document"
"$NATIVE_BIN/same_png" "$ours" "$native" >/dev/null 2>"$FILES/stderr" ||
  fail "the PNG of the 16385 x 16384 gray document differs from the native plughost's"
echo "large gray document: 16385 x 16384 converted in ${seconds} s, the same image as the native plughost's"
