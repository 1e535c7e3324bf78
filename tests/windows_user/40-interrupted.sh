#!/usr/bin/env bash
# plughost.exe interrupted or killed at each moment of a conversion leaves
# nothing beside its output, and the old output as it was. Wine delivers a
# SIGINT sent to the Wine process of plughost.exe as a console Ctrl-C, on a
# thread of its own, as Windows does. PLUGHOST_PAUSE_AT holds plughost.exe
# at the moment (inside the reader's load, in the filter's pass, halfway
# through writing the PNG, putting the finished PNG in place) until the
# signal has come. Ctrl-C ends it with status 130 (the filter pass stops
# after its row, with its line; a PNG being put in place is put there
# whole first); a kill
# (kill -9 of the Wine process, taskkill /F) takes the output being written
# with it, and leaves only the copy of standard input, which the reader opens
# by its name. `load` in the headless phase, `filter`, which needs a window,
# in the X phase.
. "$(dirname "$0")/lib.sh"

work="$FILES/interrupted"
rm -rf "$work" && mkdir -p "$work"
"$NATIVE_BIN/make_sample" "$work/sample.psd" >/dev/null
temp=("$WINEPREFIX"/drive_c/users/*/Temp)  # where plughost.exe copies standard input
STATUS=none
[ -d "${temp[0]}" ] || fail "no temporary folder in the Wine prefix"
ready="$work/ready"

# paused_run MOMENT INPUT ARGS...: starts plughost.exe ARGS from the
# package's folder, standard input read from INPUT, held at MOMENT; once it
# is there, $PID is the Wine process that runs it. finish_run: waits for it,
# keeping its status and output as `plughost` does.
paused_run() {
  local moment=$1 input=$2 waited=0
  shift 2
  rm -f "$ready"
  (cd "$PACKAGE" && PLUGHOST_PAUSE_AT=$moment PLUGHOST_PAUSE_FILE=$(winpath "$ready") \
     exec wine tools/plughost.exe "$@") <"$input" >"$FILES/stdout.raw" 2>"$FILES/stderr.raw" &
  PID=$!
  while [ ! -e "$ready" ]; do
    [ $waited -lt 600 ] || { finish_run; fail "plughost.exe $* never came to the moment $moment"; }
    sleep 0.05
    waited=$((waited + 1))
  done
  # wine execs into the process that runs plughost.exe, keeping its id.
  tr '\0' ' ' </proc/$PID/cmdline | grep -q 'plughost\.exe' || fail "process $PID is not plughost.exe"
}
finish_run() {
  local stream
  rm -f "$ready"  # should the signal not end it, plughost.exe goes on
  STATUS=0
  wait "$PID" || STATUS=$?
  for stream in stdout stderr; do tr -d '\r' <"$FILES/$stream.raw" >"$FILES/$stream"; done
}

# A folder holding the document and an old output, for each case.
fresh_folder() {
  rm -rf "$work/case" && mkdir -p "$work/case"
  cp "$work/sample.psd" "$work/case/in.psd"
  printf 'old' >"$work/case/out.png"
  in=$(winpath "$work/case/in.psd") out=$(winpath "$work/case/out.png")
}
# expect_untouched WHAT: the folder holds the document and the old output
# alone, and no copy of standard input is left.
expect_untouched() {
  local names
  names=$(cd "$work/case" && echo *)
  [ "$names" = "in.psd out.png" ] || fail "$1: the folder holds $names"
  [ "$(cat "$work/case/out.png")" = old ] || fail "$1: the old output was changed"
  names=$(cd "${temp[0]}" && find . -name 'plughost-stdin-*')
  [ -z "$names" ] || fail "$1: left in the temporary folder: $names"
}
# ctrl_c MOMENT MESSAGE INPUT ARGS...: Ctrl-C at MOMENT ends with status
# 130, MESSAGE on stderr and nothing left.
ctrl_c() {
  local moment=$1 message=$2 input=$3
  shift 3
  paused_run "$moment" "$input" "$@"
  kill -INT "$PID"
  finish_run
  expect_status 130 "Ctrl-C at $moment: $*"
  expect_stderr "$message" "Ctrl-C at $moment: $*"
  expect_untouched "Ctrl-C at $moment: $*"
}

if [ "$PHASE" = headless ]; then
  fresh_folder
  ctrl_c load "" /dev/null load "$in" "$out"
  ctrl_c write "" /dev/null load "$in" "$out"
  # The reader holds the copy of standard input open while it loads: the
  # handler removes it once the load has let it go.
  ctrl_c load "" "$work/sample.psd" load - "$out"
  ctrl_c write "" "$work/sample.psd" load - "$out"
  # Ctrl-C while the finished output is put in place: it is put there
  # whole, and then plughost.exe ends.
  paused_run place /dev/null load "$in" "$out"
  kill -INT "$PID"
  finish_run
  expect_status 130 "Ctrl-C while the output is put in place"
  [ "$(cd "$work/case" && echo *)" = "in.psd out.png" ] &&
    [ "$(head -c 4 "$work/case/out.png" | od -An -tx1 | tr -d ' ')" = 89504e47 ] ||
    fail "Ctrl-C while the output is put in place: not the whole new output alone"
  fresh_folder
  # The signal plughost.exe raises itself while writing, on its main thread.
  STATUS=0
  (cd "$PACKAGE" && PLUGHOST_SIGNAL_WHILE_WRITING=INT wine tools/plughost.exe load "$in" "$out") \
    </dev/null >/dev/null 2>&1 || STATUS=$?
  expect_status 130 "a raised SIGINT while writing"
  expect_untouched "a raised SIGINT while writing"

  # Killed while writing: the output being written goes with the process.
  paused_run write /dev/null load "$in" "$out"
  { kill -KILL "$PID"; finish_run; } 2>/dev/null  # without the shell's line about the killed job
  expect_status 137 "kill -9 while writing"
  expect_untouched "kill -9 while writing"
  paused_run write /dev/null load "$in" "$out"
  killed=0
  { wine taskkill /F /IM plughost.exe >/dev/null || killed=$?; finish_run; } 2>/dev/null
  [ "$killed" = 0 ] || fail "taskkill /F found no plughost.exe (status $killed)"
  expect_untouched "taskkill /F while writing"
  # Only the copy of standard input stays, under the name the README gives.
  paused_run write "$work/sample.psd" load - "$out"
  { kill -KILL "$PID"; finish_run; } 2>/dev/null  # without the shell's line about the killed job
  left=$(cd "${temp[0]}" && echo plughost-stdin-*)
  case "$left" in
    plughost-stdin-[0-9]*) rm -f "${temp[0]}"/plughost-stdin-* ;;
    *) fail "kill -9 while reading standard input left $left in the temporary folder" ;;
  esac
  expect_untouched "kill -9 while reading standard input"
  echo "interrupted: Ctrl-C while loading, writing and placing, and kills, leave nothing beside the output"
else
  fresh_folder
  filter=(--brightness 0.5)  # settings that change the picture: else no pass runs
  ctrl_c load "" /dev/null filter "$in" "$out" "${filter[@]}"
  ctrl_c filter "plughost: interrupted; the filter stopped at row 95; nothing written" /dev/null \
    filter "$in" "$out" "${filter[@]}"
  ctrl_c write "" /dev/null filter "$in" "$out" "${filter[@]}"
  echo "interrupted: Ctrl-C in each moment of a filter leaves nothing beside the output"
fi
