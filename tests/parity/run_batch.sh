#!/usr/bin/env bash
# One batch of the parity step on one side:
#   run_batch.sh SIDE LIST OUT RESULT COMMAND [ARGS...]
# runs `plughost COMMAND @LIST --out-dir OUT ARGS` (SIDE native: the native
# build's plughost, $NATIVE_BIN; windows: the package's tools\plughost.exe
# under Wine, $PACKAGE) from the folder $PARITY_WORK/SIDE, where LIST and OUT
# are relative paths and LIST names the inputs as ../inputs/NAME. Writes one
# line a listed input to RESULT (parity_outcomes.h): written when OUT holds
# its PNG, failed with the line plughost printed for it. When the run dies
# (a status beyond plughost's own, or no end within $PARITY_BATCH_TIMEOUT
# seconds), the inputs it left without an outcome run alone, in list order,
# until one dies again: that one is crashed (its status) or hung, and the
# batch goes on with the inputs after it. A death no input repeats alone
# (within the first $PARITY_ALONE_TRIES, default 64: plughost.exe's last
# lines before a death may be lost in its buffer), or repeats with another
# status, is noted in RESULT.deaths. Lines of
# plughost's not about one input go to RESULT.extra.
set -euo pipefail
side=$1 list=$2 out=$3 result=$4
shift 4
command=$1
shift
cd "$PARITY_WORK/$side"
batch_timeout=${PARITY_BATCH_TIMEOUT:-300}
alone_timeout=${PARITY_ALONE_TIMEOUT:-60}
alone_tries=${PARITY_ALONE_TRIES:-64}

run_plughost() {
  local seconds=$1 listed=$2 stderr=$3
  shift 3
  case $side in
    native) timeout -k 5 "$seconds" "$NATIVE_BIN/plughost" -q "$command" "@$listed" --out-dir "$out" "$@" ;;
    windows) timeout -k 5 "$seconds" wine "$PACKAGE/tools/plughost.exe" -q "$command" "@$listed" --out-dir "$out" "$@" ;;
  esac </dev/null >/dev/null 2>"$stderr"
}

# Outcomes of the inputs of `listed` from what the run left: a line for each
# input that has one, to standard output; the inputs without one, in list
# order, to the file $2; lines about no listed input to $3. With $5 = died,
# the last line about an input is not taken: a program that dies may leave
# its last line cut short, or followed by Wine's report on the same line.
outcomes_of() {
  local listed=$1 unsettled=$2 extra=$3 stderr=$4 died=${5:-}
  awk -v out="$out" -v unsettled="$unsettled" -v extra="$extra" -v died="$died" '
    FNR == NR { gsub(/\r/, ""); if ($0 != "") { order[++n] = $0; listed[$0] = 1 } next }
    {
      gsub(/\r/, ""); gsub(/\t/, " ")
      at = index($0, ": ")
      name = at ? substr($0, 1, at - 1) : ""
      if (name in listed && !(name in failed)) { failed[name] = $0; last = name }
      else print >> extra
    }
    END {
      if (died && last != "") delete failed[last]
      for (i = 1; i <= n; i++) {
        input = order[i]; stem = input; sub(/^.*\//, "", stem); sub(/\.[^.]*$/, "", stem)
        key = out "/" stem; sub(/^out\//, "", key)
        if (input in failed) { print key "\tfailed\t" failed[input]; continue }
        if ((getline line < (out "/" stem ".png")) >= 0) { close(out "/" stem ".png"); print key "\twritten"; continue }
        print input >> unsettled
      }
    }' "$listed" "$stderr"
}

# key_of INPUT: its key in RESULT (OUT less "out/", then its name's stem).
key_of() {
  local stem=${1##*/}
  local key="$out/${stem%.*}"
  echo "${key#out/}"
}

# failed_line INPUT STATUS: the outcome of an input that a run which ended
# left without one: failed, with the status and all the run printed.
failed_line() {
  echo -e "$(key_of "$1")\tfailed\tstatus $2: $(tr -d '\r' <"$stderr" | tr '\t\n' '  ')"
}

# plughost's statuses: 0, 1 (some input failed), 2 (usage) and, for a
# single input, 3 (not supported). Anything else, or 3 from a batch, is a
# death (Wine's status for an unhandled exception, a signal, the timeout).
ended() {
  local status=$1 count=$2
  [ "$status" -le 2 ] || { [ "$status" = 3 ] && [ "$count" = 1 ]; }
}

: >"$result"
: >"$result.extra"
pending=$(mktemp -p . pending.XXXXXX)
cp "$list" "$pending"
while [ -s "$pending" ]; do
  count=$(grep -c . "$pending")
  stderr=$(mktemp -p . stderr.XXXXXX) unsettled=$(mktemp -p . unsettled.XXXXXX)
  : >"$stderr.extra"
  status=0
  run_plughost "$batch_timeout" "$pending" "$stderr" "$@" || status=$?
  if ended "$status" "$count"; then
    outcomes_of "$pending" "$unsettled" "$stderr.extra" "$stderr" >>"$result"
    # Inputs a run that ended left without an outcome failed with it (as
    # when plughost refuses its options): its lines are their text.
    [ -s "$unsettled" ] || cat "$stderr.extra" >>"$result.extra"
    while read -r input; do failed_line "$input" "$status"; done <"$unsettled" >>"$result"
    : >"$pending"
  else
    outcomes_of "$pending" "$unsettled" /dev/null "$stderr" died >>"$result"
    # Alone, in order, until one dies again; the rest are the next batch.
    tries=0 culprit=
    mapfile -t left <"$unsettled"
    : >"$pending"
    for i in "${!left[@]}"; do
      input=${left[$i]}
      if [ -n "$culprit" ] || [ "$tries" -ge "$alone_tries" ]; then
        echo "$input" >>"$pending"
        continue
      fi
      tries=$((tries + 1))
      echo "$input" >"$stderr.alone"
      alone=0
      run_plughost "$alone_timeout" "$stderr.alone" "$stderr" "$@" || alone=$?
      if ended "$alone" 1; then
        : >"$unsettled"
        outcomes_of "$stderr.alone" "$unsettled" "$result.extra" "$stderr" >>"$result"
        [ ! -s "$unsettled" ] || failed_line "$input" "$alone" >>"$result"
        continue
      fi
      culprit=$input
      if [ "$alone" = 124 ] || [ "$alone" = 137 ]; then kind=hung; else kind=crashed; fi
      echo -e "$(key_of "$input")\t$kind\tstatus $alone" >>"$result"
    done
    if [ -z "$culprit" ]; then
      echo "$side: a batch died (status $status) but none of the $tries inputs after its last outcome died alone" \
        >>"$result.deaths"
    elif [ "$alone" != "$status" ]; then
      echo "$side: a batch died (status $status); the first input after its last outcome to die alone, $culprit, ended with $alone" \
        >>"$result.deaths"
    fi
  fi
  rm -f "$stderr" "$stderr.extra" "$stderr.alone" "$unsettled"
done
rm -f "$pending"
