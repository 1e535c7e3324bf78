#!/usr/bin/env bash
# run_batch.sh against a stand-in plughost whose inputs say what it does
# with them: every input gets its outcome, a death is pinned on the input
# that dies alone, a batch death its input survives alone is only noted, and
# the batch goes on after each.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/native/out/load" "$work/lists"
cat >"$work/bin/plughost" <<'FAKE'
#!/usr/bin/env bash
# -q load @LIST --out-dir OUT: crash* dies, hang* hangs, flaky dies the first
# time only, fail* fails, anything else is written.
list=${3#@} out=$5 status=0
while read -r input; do
  stem=${input##*/}
  stem=${stem%.*}
  case $stem in
    crash*) kill -SEGV $$ ;;
    hang*) sleep 60 ;;
    flaky) [ -e "$out/../flaked" ] || { : >"$out/../flaked"; kill -SEGV $$; }; : >"$out/$stem.png" ;;
    fail*) echo "$input: refused" >&2; status=1 ;;
    *) : >"$out/$stem.png" ;;
  esac
done <"$list"
exit $status
FAKE
chmod +x "$work/bin/plughost"
printf '../inputs/%s.psd\n' a fail1 crash1 b hang1 c flaky d >"$work/lists/batch.txt"
PARITY_WORK=$work NATIVE_BIN=$work/bin PARITY_BATCH_TIMEOUT=3 PARITY_ALONE_TIMEOUT=2 \
  bash "$here/run_batch.sh" native ../lists/batch.txt out/load result.tsv load
expected=$(printf '%s\n' "load/a	written" "load/fail1	failed	../inputs/fail1.psd: refused" \
  "load/crash1	crashed	status 139" "load/b	written" "load/hang1	hung	status 124" \
  "load/c	written" "load/flaky	written" "load/d	written")
if [ "$(cat "$work/native/result.tsv")" != "$expected" ]; then
  echo "outcomes:"; cat "$work/native/result.tsv"; echo "expected:"; echo "$expected"
  exit 1
fi
grep -qx 'native: a batch died (status 139) but none of the 2 inputs after its last outcome died alone' \
  "$work/native/result.tsv.deaths" || { echo "the flaky death was not noted"; exit 1; }
[ ! -s "$work/native/result.tsv.extra" ] || { echo "lines about no input:"; cat "$work/native/result.tsv.extra"; exit 1; }
echo "batch runner: every input's outcome, deaths pinned on their inputs"
