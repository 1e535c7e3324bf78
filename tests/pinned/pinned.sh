#!/usr/bin/env bash
# The pinned transcript: plughost run over a fixed list of cases, each in a
# fresh copy of the same fixture folder, and everything a user sees of each
# written down: the command line, the exit status, stdout, stderr, and every
# entry of the folder that the command made, changed or removed (with its
# permission bits and SHA-256), so that a changed message, PNG or left-over
# temporary file shows as a difference.
#
#   pinned.sh PLUGHOST FIXTURE_PROGRAM SCRATCH [EXPECTED]
#
# PLUGHOST is the plughost program of a build (its modules beside it),
# FIXTURE_PROGRAM is make_pinned_fixtures, SCRATCH a folder it may empty and
# use. Without EXPECTED the transcript goes to stdout. With it, the
# transcript is compared with the file EXPECTED and the differences printed
# (status 1); with PINNED_UPDATE=1 in the environment EXPECTED is rewritten
# instead, for a change that is meant to alter what users see.
#
# What differs between runs and machines is written in a fixed form: the
# case's folder as <work>, the program's folder as <bin>, the process id in
# a temporary file's name as <pid>, the seconds of a --verbose write as <s>.
set -u

if [ $# -lt 3 ] || [ $# -gt 4 ]; then
  echo "usage: pinned.sh PLUGHOST FIXTURE_PROGRAM SCRATCH [EXPECTED]" >&2
  exit 2
fi
PLUGHOST=$(realpath "$1")
FIXTURES=$(realpath "$2")
SCRATCH=$3
EXPECTED=${4:-}
BIN=$(dirname "$PLUGHOST")
export LC_ALL=C
umask 022

rm -rf "$SCRATCH"
mkdir -p "$SCRATCH/pristine" || exit 1
SCRATCH=$(realpath "$SCRATCH")
WORK=$SCRATCH/work
"$FIXTURES" "$SCRATCH/pristine" || exit 1
TRANSCRIPT=$SCRATCH/transcript.txt
: >"$TRANSCRIPT"

# plughost sees only these, and the sanitizers' settings of the caller; its
# temporary folder is the case folder's tmp/, so that a copy of standard
# input left behind shows as well.
BASE_ENV=(PATH=/usr/bin:/bin LC_ALL=C HOME="$WORK" TMPDIR="$WORK/tmp")
for name in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
  [ -n "${!name:-}" ] && BASE_ENV+=("$name=${!name}")
done

normalise() {
  sed -e "s|$WORK|<work>|g" -e "s|$BIN|<bin>|g" \
      -e 's/\.partial-[0-9][0-9]*/.partial-<pid>/g' -e 's/plughost-stdin-[0-9][0-9]*/plughost-stdin-<pid>/g' \
      -e 's/ bytes in [0-9][0-9.]* s$/ bytes in <s> s/'
}

# A word as it would be typed: quoted when it holds anything but plain characters.
shown() {
  local word
  for word in "$@"; do
    if [[ $word =~ ^[A-Za-z0-9_./@:=,+%-]+$ ]]; then printf ' %s' "$word"; else printf " '%s'" "$word"; fi
  done
}

# Every entry under the folder, a line each: path, then the kind with its
# permission bits and its SHA-256, or a link's target.
manifest() {
  (cd "$1" && awk -F'\t' 'NR == FNR { hash[$2] = $1; next }
    $2 == "f" { print $1 "\t" $3 " " hash[$1]; next }
    $2 == "d" { print $1 "/\t" $3; next }
    $2 == "l" { print $1 "\t-> " $4; next }
    { print $1 "\t" $2 " " $3 }' \
    <(find . -mindepth 1 -type f -exec sha256sum {} + | sed 's|^\([0-9a-f]*\)  \./|\1\t|') \
    <(find . -mindepth 1 -printf '%P\t%y\t%m\t%l\n' | sort))
}

# What the command did to the folder: new, changed and gone entries.
folder_changes() {
  awk -F'\t' 'NR == FNR { before[$1] = $2; order[++count] = $1; next }
              { now[$1] = $2
                if (!($1 in before)) print "new     " $1 "  " $2
                else if (before[$1] != $2) print "changed " $1 "  " $2 }
              END { for (i = 1; i <= count; ++i) if (!(order[i] in now)) print "gone    " order[i] }' "$1" "$2"
}

# A stream as it was printed: text a line each, anything else as its size and hash.
stream() {
  local label=$1 file=$2
  [ -s "$file" ] || return 0
  if [ "$(tr -d '\t\n\r\040-\176\200-\377' <"$file" | wc -c)" -ne 0 ]; then
    echo "$label: $(wc -c <"$file") bytes, sha256 $(sha256sum <"$file" | cut -c1-64)"
    return 0
  fi
  normalise <"$file" | sed "s/^/$label| /"
  [ "$(tail -c1 "$file" | od -An -c | tr -d ' ')" = '\n' ] || echo "$label (no newline at the end)"
}

# pin NAME [-e VAR=VALUE]... [-i STDIN] [-s SETUP] [-x PROGRAM] -- ARGUMENTS...
# Runs PROGRAM (plughost by default) with the arguments in a fresh copy of
# the fixtures, after the shell command SETUP, with standard input from the
# fixture STDIN (else /dev/null) and the variables added to its environment.
# The folder's changes are those since SETUP.
pin() {
  local name=$1
  shift
  local env=() input='' setup='' program=$PLUGHOST shown_program=plughost
  while [ "$1" != -- ]; do
    case $1 in
      -e) env+=("$2") ;;
      -i) input=$2 ;;
      -s) setup=$2 ;;
      -x) program=$2 shown_program=$2 ;;
    esac
    shift 2
  done
  shift
  rm -rf "$WORK"
  cp -a "$SCRATCH/pristine" "$WORK"
  {
    echo "=== $name"
    [ -n "$setup" ] && echo "# $setup"
    (cd "$WORK" && eval "$setup") >/dev/null 2>&1 || echo "setup failed"
    manifest "$WORK" >"$SCRATCH/before"
    echo "\$$(shown "${env[@]}" "$shown_program" "$@")${input:+ < $input}" | normalise
    # In a subshell whose stderr goes nowhere: the shell's notice that a
    # signal ended the program ("Hangup") stays out of the test's output.
    (cd "$WORK" && env -i "${BASE_ENV[@]}" "${env[@]}" "$program" "$@" <"${input:-/dev/null}" \
       >"$SCRATCH/out" 2>"$SCRATCH/err") 2>/dev/null
    echo "status $?"
    stream out "$SCRATCH/out"
    stream err "$SCRATCH/err"
    manifest "$WORK" >"$SCRATCH/after"
    folder_changes "$SCRATCH/before" "$SCRATCH/after" | normalise
    echo
  } >>"$TRANSCRIPT"
}

# Makes a copy of plughost in bare/tools with no modules near it.
BARE='mkdir -p bare/tools && cp "$PLUGHOST" bare/tools/plughost'

# ---------------------------------------------------------------- the cases
pin "help"                                   -- --help
pin "help, short"                            -- -h
pin "help, as Windows asks"                  -- '/?'
pin "help: a command's usage"                -- load --help
pin "help: help COMMAND"                     -- help curve
pin "help: an unknown command's"             -- bogus --help
pin "version"                                -- --version
pin "version, short"                         -- -V
pin "no command"                             --
pin "unknown command"                        -- convert gray.psd out.png
pin "unknown option"                         -- load gray.psd out.png --bogus

pin "describe: reader"                       -- describe "$BIN/PSD.bmi"
pin "describe: filter"                       -- describe "$BIN/Contrast.flt"
pin "describe: not a module"                 -- describe notes.txt
pin "describe: two bytes"                    -- describe mz.bmi
pin "describe: no such file"                 -- describe gone.bmi
pin "describe: no operand"                   -- describe
pin "describe: two operands"                 -- describe "$BIN/PSD.bmi" "$BIN/Contrast.flt"

pin "info: each kind the reader takes"       -- info gray.psd rle.psd rgb.psd indexed.psd layered.psd sample.psd
pin "info: json"                             -- info gray.psd rgb.psd indexed.psd layered.psd notpsd.psd --json
pin "info: layers the reader leaves out"     -- info features.psd
pin "info: layers the reader leaves out, json" -- info features.psd --json
pin "info: damaged layer section"            -- info cutlayers.psd
pin "info: damaged layer section, json"      -- info cutlayers.psd --json
pin "info: unsupported only"                 -- info cmyk.psd gray16.psd
pin "info: unsupported and a failure"        -- info cmyk.psd notpsd.psd gray.psd
pin "info: missing input"                    -- info gone.psd
pin "info: damaged and refused documents"    -- info other empty.psd short.psd version2.psd cutcolour.psd cutmerged.psd twochannels.psd badrle.psd norows.psd huge.psd
pin "info: damaged and refused documents, json" -- info other empty.psd short.psd version2.psd cutcolour.psd cutmerged.psd twochannels.psd badrle.psd norows.psd huge.psd --json
pin "info: verbose"                          -- info gray.psd notpsd.psd --verbose --reader "$BIN/PSD.bmi"
pin "info: standard input"                   -i gray.psd -- info - --json
pin "info: UTF-16 list"                      -- info @utf16.txt
pin "info: list beside an operand"           -- info rgb.psd @one.txt --json
pin "info: name beginning with @"            -- info ./@at.psd
pin "info: @ names a list"                   -- info @at.psd
pin "info: pattern is a name off Windows"    -- info '*.psd'
pin "info: no operand"                       -- info
pin "info: quiet"                            -- info gray.psd -q

pin "load: gray"                             -- load gray.psd out.png
pin "load: run-length gray"                  -- load rle.psd out.png
pin "load: RGB"                              -- load rgb.psd out.png
pin "load: indexed"                          -- load indexed.psd out.png
pin "load: layers"                           -- load layered.psd out.png
pin "load: layers the reader leaves out"     -- load features.psd out.png
pin "load: the sample"                       -- load sample.psd sample.png
pin "load: png level 0"                      -- load sample.psd sample.png --png-level 0
pin "load: png level 9"                      -- load sample.psd sample.png --png-level 9
pin "load: png level out of range"           -- load gray.psd out.png --png-level 10
pin "load: module option"                    -- load gray.psd out.png --module "$BIN/PSD.bmi"
pin "load: verbose refusal"                  -- load empty.psd out.png --verbose
pin "load: verbose"                          -- load gray.psd out.png -v
pin "load: no operand"                       -- load
pin "load: no output"                        -- load gray.psd
pin "load: three operands"                   -- load gray.psd rgb.psd out.png
pin "load: null"                             -- load sample.psd --null
pin "load: null, verbose"                    -- load gray.psd --null -v
pin "load: null batch"                       -- load gray.psd notpsd.psd rgb.psd --null
pin "load: null, unsupported"                -- load cmyk.psd --null
pin "load: null and an output"               -- load gray.psd out.png --null
pin "load: out-dir"                          -- load gray.psd rgb.psd indexed.psd notpsd.psd gone.psd --out-dir out
pin "load: out-dir, quiet"                   -- load gray.psd notpsd.psd --out-dir out -q
pin "load: out-dir, all done"                -- load gray.psd layered.psd --out-dir out/
pin "load: out-dir, one unsupported"         -- load cmyk.psd --out-dir out
pin "load: out-dir, one damaged"             -- load cutmerged.psd --out-dir out
pin "load: out-dir, two inputs one output"   -- load gray.psd other/gray.psd --out-dir out
pin "load: out-dir, the input's own folder"  -- load other/gray.psd --out-dir other
pin "load: out-dir missing"                  -- load gray.psd --out-dir nowhere
pin "load: out-dir a file"                   -- load gray.psd --out-dir rgb.psd
pin "load: out-dir and an output"            -- load gray.psd out.png --out-dir out
pin "load: list"                             -- load @list.txt --out-dir out
pin "load: list as typed, quotes and comments" -s "printf '# the pictures\\n  gray.psd \\t\\n\"rgb.psd\"\\r\\n' >typed.txt" -- load @typed.txt --out-dir out
pin "load: another image format"             -- load gray.psd out.JPG
pin "load: list from standard input"         -i utf16.txt -- load @- --out-dir out
pin "load: lists that name no file"          -- load gray.psd @none.txt @emptylist.txt @blank.txt @out @odd.txt @nul.txt @surrogate.txt --out-dir out
pin "load: list of two for one output"       -- load @two.txt out.png
pin "load: list of one for one output"       -- load @one.txt out.png
pin "lists: @- twice"                        -i two.txt -- info @- @-
pin "lists: @- and -"                        -i two.txt -- load @- - --null
pin "lists: @- listing -"                    -i dash.txt -- info @-
pin "load: standard input"                   -i gray.psd -- load - out.png
pin "load: empty standard input"             -- load - out.png
pin "load: to standard output"               -- load gray.psd -
pin "load: to a device"                      -- load gray.psd /dev/null
pin "load: into a directory"                 -- load gray.psd out
pin "load: into a missing folder"            -- load gray.psd nowhere/out.png
pin "load: output is the input"              -- load gray.psd gray.psd
pin "load: existing output replaced, mode kept" -- load gray.psd old.png
pin "load: through a link"                   -s 'ln -s old.png link.png' -- load gray.psd link.png
pin "load: through a dangling link"          -s 'ln -s made.png link.png' -- load gray.psd link.png
pin "load: name with an accent"              -- load café.psd --out-dir out

pin "refused: missing"                       -- load gone.psd out.png
pin "refused: a directory"                   -- load other out.png
pin "refused: empty"                         -- load empty.psd out.png
pin "refused: not a document"                -- load notpsd.psd out.png
pin "refused: a PNG"                         -- load gray8.png out.png
pin "refused: lower-case signature"          -- load lowercase.psd out.png
pin "refused: short header"                  -- load short.psd out.png
pin "refused: version 2"                     -- load version2.psd out.png
pin "refused: CMYK"                          -- load cmyk.psd out.png
pin "refused: bitmap"                        -- load bitmap.psd out.png
pin "refused: 16-bit gray"                   -- load gray16.psd out.png
pin "refused: cut in the colour mode data"   -- load cutcolour.psd out.png
pin "refused: cut in the merged image"       -- load cutmerged.psd out.png
pin "refused: cut in the layers"             -- load cutlayers.psd out.png
pin "refused: RGB in two channels"           -- load twochannels.psd out.png
pin "refused: bad run lengths"               -- load badrle.psd out.png
pin "refused: no rows"                       -- load norows.psd out.png
pin "refused: too large for the storage"     -- load huge.psd out.png

pin "filter: 8-bit gray"                     -- filter gray8.png out.png
pin "filter: 8-bit gray and alpha, brighter" -- filter graya8.png out.png --brightness 0.5
pin "filter: 16-bit RGB, absolute"           -- filter rgb16.png out.png --contrast -0.5 --mode absolute
pin "filter: 16-bit RGBA, derived"           -- filter rgba16.png out.png --contrast 0.3 --brightness -0.2 --mode derived
pin "filter: a document"                     -- filter rgb.psd out.png --mode absolute --contrast 0.2
pin "filter: a gray document"                -- filter gray.psd out.png
pin "filter: an indexed document"            -- filter indexed.psd out.png --brightness -0.25
pin "filter: a layered document"             -- filter layered.psd out.png --contrast -0.75
pin "filter: the sample"                     -- filter sample.psd sample.png --contrast 0.1
pin "filter: png level 9"                    -- filter rgba16.png out.png --png-level 9
pin "filter: save settings"                  -- filter rgba16.png out.png --contrast 0.25 --brightness -0.125 --mode absolute --save-settings saved.bin
pin "filter: settings file"                  -- filter rgba16.png out.png --settings good.bin
pin "filter: verbose"                        -- filter gray8.png out.png --verbose
pin "filter: quiet"                          -- filter gray8.png out.png -q
pin "filter: out-dir"                        -- filter gray8.png rgb.psd cut.png --out-dir out --brightness 0.1
pin "filter: out-dir is the input's folder"  -- filter gray8.png --out-dir .
pin "filter: out-dir missing"                -- filter gray8.png --out-dir nowhere
pin "filter: to standard output"             -- filter gray8.png - --contrast 0.5
pin "filter: reader option"                  -- filter gray.psd out.png --reader "$BIN/PSD.bmi" --brightness 0.25
pin "filter: out-dir, one unsupported"       -- filter cmyk.psd --out-dir out
pin "filter: standard input"                 -i gray8.png -- filter - out.png
pin "filter: unsupported document"           -- filter cmyk.psd out.png
pin "filter: missing input"                  -- filter gone.png out.png
pin "filter: cut PNG"                        -- filter cut.png out.png
pin "filter: neither PNG nor document"       -- filter hello.txt out.png
pin "filter: output is the input"            -- filter gray8.png gray8.png
pin "filter: settings file is the input"     -- filter gray8.png out.png --save-settings gray8.png
pin "filter: settings file is the output"    -- filter gray8.png out.png --save-settings out.png
pin "filter: list of two for one output"     -- filter @two.txt out.png
pin "filter: no output"                      -- filter gray8.png
pin "filter: contrast out of range"          -- filter gray8.png out.png --contrast 2
pin "filter: contrast not a number"          -- filter gray8.png out.png --contrast x
pin "filter: brightness out of range"        -- filter gray8.png out.png --brightness -1.5
pin "filter: unknown mode"                   -- filter gray8.png out.png --mode sideways
pin "filter: settings and options"           -- filter gray8.png out.png --settings good.bin --contrast 0.1
pin "filter: save settings without a name"   -- filter gray8.png out.png --save-settings
pin "filter: missing settings file"          -- filter gray8.png out.png --settings none.bin
pin "filter: settings of 18 bytes"           -- filter gray8.png out.png --settings long.bin
pin "filter: settings of 15 bytes"           -- filter gray8.png out.png --settings short.bin
pin "filter: settings version 99"            -- filter gray8.png out.png --settings v99.bin --save-settings saved.bin
pin "filter: settings mode 7"                -- filter gray8.png out.png --settings mode7.bin
pin "filter: settings contrast 5"            -- filter gray8.png out.png --settings contrast5.bin
pin "filter: settings brightness NaN"        -- filter gray8.png out.png --settings nan.bin
pin "filter: settings brightness above 1"    -- filter gray8.png out.png --settings above1.bin
pin "filter: interrupted at row 0"           -e PLUGHOST_INTERRUPT_AT_ROW=0 -- filter rgba16.png out.png --brightness 0.5 --save-settings saved.bin
pin "filter: interrupted at row 2"           -e PLUGHOST_INTERRUPT_AT_ROW=2 -- filter rgba16.png old.png --brightness 0.5
pin "filter: interrupted in a batch"         -e PLUGHOST_INTERRUPT_AT_ROW=0 -- filter gray8.png rgba16.png --out-dir out --contrast 0.5
pin "filter: interrupt at row 0, neutral settings" -e PLUGHOST_INTERRUPT_AT_ROW=0 -- filter gray8.png rgba16.png --out-dir out

pin "curve: CSV"                             -- curve c.csv --brightness 0.5
pin "curve: plot"                            -- curve c.png --contrast 0.5
pin "curve: plot, upper case"               -- curve C.PNG --contrast 0.5
pin "curve: another image format"            -- curve c.tif
pin "curve: settings file"                   -- curve --settings good.bin c.csv
pin "curve: bad settings file"               -- curve --settings mode7.bin c.csv
pin "curve: missing settings file"           -- curve --settings none.bin c.csv
pin "curve: interrupted"                     -e PLUGHOST_INTERRUPT_AT_ROW=0 -- curve c.png --contrast 0.5
pin "curve: interrupt at row 0, neutral settings" -e PLUGHOST_INTERRUPT_AT_ROW=0 -- curve c.csv
pin "curve: no output"                       -- curve --contrast 0.5
pin "curve: two outputs"                     -- curve a.csv b.csv

pin "setup"                                  -- setup
pin "setup: settings and a file to save"     -- setup --contrast 0.5 --mode absolute --save-settings s.bin
pin "setup: an operand"                      -- setup in.png
pin "setup: out-dir"                         -- setup --out-dir out
pin "setup: contrast out of range"           -- setup --contrast 2
pin "about: reader"                          -- about "$BIN/PSD.bmi"
pin "about: filter"                          -- about "$BIN/Contrast.flt"
pin "about: no operand"                      -- about
pin "about: module option"                   -- about "$BIN/PSD.bmi" --module "$BIN/PSD.bmi"

pin "module: a filter as the reader"         -- info gray.psd --reader "$BIN/Contrast.flt"
pin "module: a batch whose reader cannot load" -- load gray.psd gone.psd rgb.psd --null --reader "$BIN/Contrast.flt"
pin "module: no such reader file"            -- load gray.psd out.png --reader gone.bmi
pin "module: a folder as the reader"         -- load gray.psd out.png --reader other
pin "module: not a module"                   -- info gray.psd --reader notes.txt
pin "module: two bytes"                      -- load gray.psd --null --reader mz.bmi
pin "module: a library without the exports"  -- filter gray8.png out.png --module "$BIN/libbmm.so"
pin "module: the reader as the filter"       -- filter gray8.png out.png --module "$BIN/PSD.bmi"
pin "module: folder of the variable"         -e PLUGHOST_MODULE_DIR="$BIN" -- info gray.psd
pin "module: nowhere in the variable's folder" -e PLUGHOST_MODULE_DIR=none -- load gray.psd out.png
pin "module: filter nowhere in the variable's folder" -e PLUGHOST_MODULE_DIR=none -- curve c.csv
pin "module: reader found nowhere"           -s "$BARE" -x bare/tools/plughost -- info gray.psd
pin "module: filter found nowhere"           -s "$BARE" -x bare/tools/plughost -- filter gray8.png out.png
pin "module: the one beside the program does not load" -s "$BARE && cp notes.txt bare/tools/PSD.bmi" -x bare/tools/plughost -- load gray.psd out.png
pin "module: found in the folder above"      -s "$BARE && cp \"\$(dirname \"\$PLUGHOST\")/PSD.bmi\" bare/" -x bare/tools/plughost -- load gray.psd out.png

pin "signal INT while writing"               -e PLUGHOST_SIGNAL_WHILE_WRITING=INT -- load sample.psd old.png
pin "signal TERM while writing"              -e PLUGHOST_SIGNAL_WHILE_WRITING=TERM -- filter rgba16.png out.png
pin "signal HUP while writing"               -e PLUGHOST_SIGNAL_WHILE_WRITING=HUP -- load gray.psd out.png
pin "signal INT while writing from standard input" -e PLUGHOST_SIGNAL_WHILE_WRITING=INT -i gray.psd -- load - out.png
pin "signal INT while writing a batch"       -e PLUGHOST_SIGNAL_WHILE_WRITING=INT -- load gray.psd rgb.psd --out-dir out
pin "memory log that cannot be written"      -e PLUGHOST_MEMORY_LOG=nowhere/memory.log -- load gray.psd notpsd.psd --null

# ---------------------------------------------------------------- the end
rm -rf "$WORK"
if [ -z "$EXPECTED" ]; then
  cat "$TRANSCRIPT"
elif [ "${PINNED_UPDATE:-}" = 1 ]; then
  cp "$TRANSCRIPT" "$EXPECTED" && echo "pinned.sh: wrote $EXPECTED"
elif diff -u --label expected --label now "$EXPECTED" "$TRANSCRIPT"; then
  echo "pinned.sh: the transcript is as pinned ($(grep -c '^=== ' "$TRANSCRIPT") cases)"
else
  echo "pinned.sh: plughost's transcript differs from $EXPECTED (lines - as pinned, + now);" \
       "if the change is meant, run again with PINNED_UPDATE=1 and commit the file" >&2
  exit 1
fi
