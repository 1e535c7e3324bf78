# Sourced by scripts/ci-steps/45-long-lived.sh: one plughost process loading
# a set of documents pass after pass, as the host loads documents for hours,
# and the checks on what it did. The caller sets DOCUMENTS (the folder
# write_long_lived_documents wrote), FAILING (an extended pattern of the
# names that fail every time) and VARYING (that of the names whose pixels
# rightly differ from load to load: dissolve draws from the runtime's
# generator, which the reader never seeds).
#
# Each load has a name of its own, in/pNNN-NAME.psd (a link to the document
# NAME.psd), so that --out-dir takes every pass. Only some passes write
# their PNGs: in the others each output's place holds a folder, which the
# output is refused as once the document has loaded, so that a pass costs
# little more than its loads. A written PNG is hashed and removed as soon as
# the memory log (PLUGHOST_MEMORY_LOG) says its file is done.

# The most that private or virtual memory after the last pass may differ
# from that after the first pass, in bytes; and the bytes in use in the
# heaps, closer: a heap reuses the pages it freed, so that a small leak may
# show in them before it shows in the others.
MEMORY_BOUND=$((4 * 1024 * 1024))
HEAP_BOUND=$((1024 * 1024))

# written PASS PASSES EVERY: whether pass PASS of PASSES writes its PNGs:
# the first, every EVERY-th and the last.
written() { [ "$1" = 1 ] || [ "$1" = "$2" ] || [ $(($1 % $3)) = 0 ]; }

# make_batch DIR PASSES EVERY SEPARATOR: the links in DIR/in, the folders in
# DIR/out and the list DIR/list.txt of PASSES passes over the documents,
# each a line in/pNNN-NAME.psd with SEPARATOR between the two parts.
make_batch() {
  local dir=$1 passes=$2 every=$3 separator=$4 pass name prefix
  rm -rf "$dir" && mkdir -p "$dir/in" "$dir/out"
  for ((pass = 1; pass <= passes; pass++)); do
    prefix=$(printf 'p%03d' "$pass")
    while read -r name; do
      ln -s "$DOCUMENTS/$name" "$dir/in/$prefix-$name"
      written "$pass" "$passes" "$every" || mkdir "$dir/out/$prefix-${name%.psd}.png"
      printf 'in%s%s-%s\n' "$separator" "$prefix" "$name"
    done <"$DOCUMENTS/documents.txt"
  done >"$dir/list.txt"
}

# hash_outputs DIR FROM TO: for the lines FROM to TO of DIR/memory.log, the
# written output's hash (or "-" for none), removing the output; appended to
# DIR/hashes as "NNN NAME.psd HASH".
hash_outputs() {
  local dir=$1 from=$2 to=$3 index private virtual heap name base pass hash
  sed -n "${from},${to}p" "$dir/memory.log" | while IFS=$'\t' read -r index private virtual heap name; do
    base=${name##*[/\\]}
    base=${base%.psd}
    pass=${base%%-*}
    hash=-
    if [ -f "$dir/out/$base.png" ]; then
      hash=$(sha256sum "$dir/out/$base.png" | cut -c1-16)
      rm "$dir/out/$base.png"
    fi
    echo "${pass#p} ${base#*-}.psd $hash"
  done >>"$dir/hashes"
}

# run_batch DIR COMMAND...: runs COMMAND (a plughost load @list.txt
# --out-dir out) from DIR with the memory log DIR/memory.log, hashing the
# outputs as they come; its status goes to BATCH_STATUS, its output to
# DIR/stdout and DIR/stderr (carriage returns dropped).
run_batch() {
  local dir=$1 done_lines=0 lines alive pid
  shift
  : >"$dir/memory.log"
  : >"$dir/hashes"
  (cd "$dir" && PLUGHOST_MEMORY_LOG=memory.log exec "$@" </dev/null >"$dir/stdout.raw" 2>"$dir/stderr.raw") &
  pid=$!
  while :; do
    alive=0
    kill -0 "$pid" 2>/dev/null && alive=1
    lines=$(wc -l <"$dir/memory.log")
    if [ "$lines" -gt "$done_lines" ]; then
      hash_outputs "$dir" $((done_lines + 1)) "$lines"
      done_lines=$lines
    elif [ "$alive" = 0 ]; then
      break
    else
      sleep 0.05
    fi
  done
  BATCH_STATUS=0
  wait "$pid" || BATCH_STATUS=$?
  tr -d '\r' <"$dir/stdout.raw" >"$dir/stdout"
  tr -d '\r' <"$dir/stderr.raw" >"$dir/stderr"
}

# check_batch DIR PASSES EVERY LABEL [BOUND]: the batch that make_batch made
# and run_batch ran in DIR loaded each document PASSES times; those FAILING
# names fail, the others load. Every load gave the first pass's result: the
# same failure text, or a PNG of the same bytes in a pass that writes, or a
# load then refused its folder in one that doesn't (VARYING names: loaded,
# whatever the pixels). With BOUND yes (the default), the memory after the
# last pass is within MEMORY_BOUND (the heaps' within HEAP_BOUND) of that
# after the first; with heap, only the heaps' is; the figures are printed
# either way. Prints the counts; answers 1, saying why, when
# anything is amiss.
check_batch() {
  local dir=$1 passes=$2 every=$3 label=$4 bound=${5:-yes}
  local count loads loading writing=0 pass problems summary first last memory line
  count=$(grep -c . "$DOCUMENTS/documents.txt")
  loads=$((passes * count))
  loading=$((count - $(grep -cE "$FAILING" "$DOCUMENTS/documents.txt")))
  for ((pass = 1; pass <= passes; pass++)); do written "$pass" "$passes" "$every" && writing=$((writing + 1)); done
  if grep -q 'Sanitizer' "$dir/stderr"; then
    echo "$label: a sanitizer reported:" >&2
    sed -n '/Sanitizer/,$p' "$dir/stderr" | head -60 >&2
    return 1
  fi
  # Every load's result, without the load's own name: its failure text, the
  # hash of its PNG, or a load whose output was refused as planned.
  sed -E -e 's/^in[\\/]p([0-9]+)-([^:]*): (.*)$/\1 \2 failed: \3/' \
    -e 's/^out[\\/]p([0-9]+)-(.*)\.png: is a directory; .*/\1 \2.psd loaded, not written/' "$dir/stderr" |
    grep -E '^[0-9]+ ' >"$dir/failures" || true
  awk 'NR == FNR { failure[$1 " " $2] = substr($0, length($1 " " $2) + 2); next }
       { key = $1 " " $2; print key, ($3 != "-" ? "loaded " $3 : key in failure ? failure[key] : "no result") }' \
    "$dir/failures" "$dir/hashes" >"$dir/results"
  problems=$(awk -v failing="$FAILING" -v varying="$VARYING" -v loads="$loads" '
    { key = $2; result = substr($0, length($1 " " $2) + 2); seen++
      if (key ~ varying && result ~ /^loaded [0-9a-f]+$/) result = "loaded" }
    $1 == "001" { first[key] = result
                  fails = (key ~ failing)
                  if (fails != (result ~ /^failed/)) print "pass 1: " key ": " result " (expected to " (fails ? "fail" : "load") ")"
                  next }
    result == "loaded, not written" && first[key] ~ /^loaded/ { next }
    first[key] != result { if (++bad <= 10) print "pass " $1 + 0 ": " key ": " result "; pass 1: " first[key] }
    END { if (seen + 0 != loads) print seen + 0 " loads logged, " loads " expected"
          if (bad > 10) print "... and " bad - 10 " more loads unlike the first pass" }' "$dir/results")
  summary="$((writing * loading)) of $loads files done, $((loads - writing * loading)) failed"
  [ "$(tail -n 1 "$dir/stdout")" = "$summary" ] ||
    problems+=$'\n'"the batch's summary: $(tail -n 1 "$dir/stdout"); expected: $summary"
  [ "$BATCH_STATUS" = 1 ] || problems+=$'\n'"status $BATCH_STATUS, expected 1"

  # Memory after the first pass (its last file) and after the last.
  first=$(sed -n "${count}p" "$dir/memory.log" | cut -f2-4)
  last=$(sed -n "${loads}p" "$dir/memory.log" | cut -f2-4)
  memory=$(awk -v first="$first" -v last="$last" -v memory="$MEMORY_BOUND" -v heap="$HEAP_BOUND" \
    -v checked="$bound" -v label="$label" 'BEGIN {
    split(first, f, "\t"); split(last, l, "\t")
    split("private virtual heap", name, " "); b[1] = b[2] = memory; b[3] = heap
    for (i = 1; i <= 3; i++) {
      d = l[i] - f[i]
      bounded = checked == "yes" || (checked == "heap" && i == 3)
      printf "%s: %s bytes after pass 1 %.0f, after the last %.0f: %+.0f (%+.2f MiB%s)\n", label, name[i],
        f[i], l[i], d, d / 1048576, bounded ? sprintf("; bound %.0f MiB", b[i] / 1048576) : ", not bounded"
      if (bounded && (d > b[i] || -d > b[i]))
        printf "problem: %s bytes changed by %+.0f, more than %.0f\n", name[i], d, b[i]
    }}')
  grep -v '^problem: ' <<<"$memory"
  while read -r line; do problems+=$'\n'"$line"; done < <(sed -n 's/^problem: //p' <<<"$memory")
  echo "$label: $passes passes ($writing writing their PNGs), $loads loads," \
    "$((passes * loading)) loaded and $((loads - passes * loading)) failed as expected"
  if [ -n "$(tr -d '\n' <<<"$problems")" ]; then
    echo "$label: FAILED" >&2
    grep . <<<"$problems" | sed 's/^/  /' >&2
    return 1
  fi
}
