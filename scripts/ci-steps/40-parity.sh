#!/usr/bin/env bash
# Parity of what users install with the native build: the release package's
# PSD.bmi and Contrast.flt, driven by its tools\plughost.exe under Wine from
# the unzipped package, against the native plughost and modules, over every
# document the project has or makes (the corpus beside the repository when
# present, the fuzz seeds, the kept regression inputs, the fuzzers' kept
# corpora, and cuts, byte mutations and limit-size headers made from them by
# tests/parity/make_parity_documents) and over 16-bit images through the
# filter at its limits. Outcome, failure text and every pixel must agree,
# but for the differences tests/parity/allowed_differences.sh names; a
# crash, a hang or any other difference fails the step, its input kept in
# $PLUGINS_BUILD_ROOT/parity-findings. PARITY_CORPUS and PARITY_FUZZ_CORPUS
# name other folders of real documents and of kept fuzz corpora (defaults
# ../shared/psd-corpus beside the repository, $PLUGINS_BUILD_ROOT/fuzz/corpus).
#
# Needs the package step's zip (scripts/ci-steps/25-package.sh, or
# PLUGINS_PACKAGE_ZIP); takes the fuzz step's kept corpora
# (scripts/ci-steps/30-fuzz.sh) when they are there. The native programs it
# brings up to date itself, and the Windows step's Wine prefix it makes when
# missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${PLUGINS_BUILD_ROOT:-$root/build-ci}
jobs=${PLUGINS_JOBS:-$(nproc)}
native="$out/native"
work="$out/parity"
findings="$out/parity-findings"
parity="$root/tests/parity"

if [ "${PLUGINS_WINDOWS:-1}" = 0 ]; then
  echo "parity step left out (PLUGINS_WINDOWS=0)"
  exit 0
fi

. "$parity/allowed_differences.sh"
. "$parity/filter_settings.sh"
export PARITY_WORK="$work" NATIVE_BIN="$native/bin" LC_ALL=C
. "$root/scripts/unzip-package.sh"
package_zip "$out"
package_wine "$out"
# No debugger for a program that crashes: under X, Wine's crash dialog
# would wait for a click until the batch's timeout.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winedbg.exe=d"

# run_all NAME COMMAND [ARGS...]: every list of $work/lists/NAME-*.txt
# through both sides' plughost, into out/NAME of each side's folder, $jobs
# batches at a time; each side's outcomes end up in $work/SIDE/NAME.tsv.
run_all() {
  local name=$1 list side
  shift
  for side in native windows; do
    mkdir -p "$work/$side/out/$name" "$work/$side/results/$name"
  done
  for list in "$work"/lists/"$name"-*.txt; do
    for side in windows native; do
      echo "$side ../lists/${list##*/} out/$name results/$name/${list##*/}.tsv $*"
    done
  done | xargs -P "$jobs" -L 1 bash "$parity/run_batch.sh"
  for side in native windows; do
    cat "$work/$side/results/$name"/*.tsv >"$work/$side/$name.tsv"
    cat "$work/$side/results/$name"/*.extra >>"$work/extra-lines"
    cat "$work/$side/results/$name"/*.deaths >>"$work/batch-deaths" 2>/dev/null || true
  done
}

# split_lists NAME PREFIX FILE...: lists of $PARITY_BATCH (default 250)
# inputs each, as PREFIX/FILE.
split_lists() {
  local name=$1 prefix=$2
  shift 2
  printf "$prefix/%s\n" "$@" | split -l "${PARITY_BATCH:-250}" -d -a 3 --additional-suffix=.txt - \
    "$work/lists/$name-"
}

# compare NAME: the two sides' outcomes of run_all NAME, a line an input
# (compare_parity_outputs), into $work/NAME.compared.
compare() {
  "$native/bin/compare_parity_outputs" "$work/native/$1.tsv" "$work/native/out" \
    "$work/windows/$1.tsv" "$work/windows/out" >"$work/$1.compared"
}

failures=0
# fail KEY INPUT WHAT: a difference no rule allows, its input kept.
fail() {
  failures=$((failures + 1))
  echo "DIFFERENT: $1: $3"
  mkdir -p "$findings"
  [ -z "$2" ] || cp "$2" "$findings/"
  echo "$1: $3" >>"$findings/differences.txt"
}

if [ "${1:-}" = --inside-x ]; then
  # The filter part, under the virtual X server: Contrast.flt needs the
  # host window. Wine's services and desktop start first, detached from any pipe.
  wine cmd /c exit 0 </dev/null >/dev/null 2>&1 || true
  export PACKAGE=$2
  images=("$work"/filter/images/*.png)
  names=("${images[@]##*/}")
  variants=0
  for setting in "${FILTER_SETTINGS[@]}"; do
    variant=${setting%%|*}
    options=${setting#*|}
    split_lists "filter~$variant" ../filter/images "${names[@]}"
    run_all "filter~$variant" filter ${options//SETTINGS/..\/filter\/settings}
    compare "filter~$variant"
    variants=$((variants + 1))
  done
  matched=0
  while IFS=$'\t' read -r key kind detail; do
    if [ "$kind" = same ]; then matched=$((matched + 1)); continue; fi
    fail "$key" "$work/filter/images/${key##*/}.png" "$kind: $detail"
  done < <(cat "$work"/filter~*.compared)
  echo "filter: ${#names[@]} images x $variants settings: $matched outputs matched, $failures different"
  [ "$failures" = 0 ]
  exit
fi

start=$SECONDS
cmake -S "$root" -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$native" -j "$jobs" --target plughost PSD Contrast make_parity_documents \
  make_filter_images compare_parity_outputs >/dev/null
rm -rf "$work" "$findings"
mkdir -p "$work/lists" "$work/candidates" "$work/inputs"
: >"$work/extra-lines"
: >"$work/batch-deaths"
: >"$work/sources.tsv"
unzip_package "$out" "$work/package"
ensure_wine_prefix
trap 'wineserver -k 2>/dev/null || true' EXIT

# The documents of each source, those of the folders that are there, into
# one folder (tests/parity/stage_documents.py), each content once.
candidates="$work/candidates"
stage() { python3 "$parity/stage_documents.py" "$work/inputs" "$work/sources.tsv" "$@"; }
"$native/bin/make_parity_documents" seeds "$candidates/seeds"
fuzz_corpus=${PARITY_FUZZ_CORPUS:-$out/fuzz/corpus}
originals=()
# compositor_equivalence's inputs are whole documents too; rle_rows' and
# contrast_settings' are not.
for source in "corpus=${PARITY_CORPUS:-$root/../shared/psd-corpus}" "seeds=$candidates/seeds" \
              "regression=$root/tests/regression/inputs/load_document" \
              "fuzz-load_document=$fuzz_corpus/load_document" "fuzz-image_info=$fuzz_corpus/image_info" \
              "fuzz-compositor_equivalence=$fuzz_corpus/compositor_equivalence"; do
  if [ -d "${source#*=}" ]; then originals+=("$source"); fi
done
stage "${originals[@]}"
# Cuts, mutations and limit sizes of all these.
find "$work/inputs" -name '*.psd' | sort >"$work/originals.txt"
"$native/bin/make_parity_documents" derive "$work/originals.txt" "$candidates/derived" "${PARITY_MUTATIONS:-6}"
mkdir -p "$candidates/cuts" "$candidates/mutations"
find "$candidates/derived" -name '*~cut-*' -exec mv -t "$candidates/cuts" {} +
find "$candidates/derived" -name '*~mutation-*' -exec mv -t "$candidates/mutations" {} +
"$native/bin/make_parity_documents" limits "$candidates/limits"
stage cuts="$candidates/cuts" mutations="$candidates/mutations" limits="$candidates/limits"

inputs=("$work"/inputs/*.psd)
names=("${inputs[@]##*/}")
echo "parity: ${#names[@]} documents; by source:"
awk -F'\t' '{ n[$2]++ } END { for (s in n) printf "  %s: %d\n", s, n[s] }' "$work/sources.tsv" | sort

# The reader, with no display, as describe, info and load need none.
export PACKAGE
(
  unset DISPLAY
  wineserver -p || true  # status 2: one is running already
  split_lists load ../inputs "${names[@]}"
  run_all load load
)
compare load

# Each difference, through the allowed ones.
declare -A allowed
for kind in "${ALLOWED_KINDS[@]}"; do allowed[$kind]=0; done
dissolve_keys=()
matched=0
mkdir -p "$work/inputs-norm"
while IFS=$'\t' read -r key kind detail; do
  name=${key#load/}
  input="$work/inputs/$name.psd"
  if [ "$kind" = same ]; then matched=$((matched + 1)); continue; fi
  if [ "$kind" = pixels ] &&
     "$native/bin/make_parity_documents" norm "$input" "$work/inputs-norm/$name.psd"; then
    dissolve_keys+=("$name")
    continue
  fi
  windows_text=$(awk -F'\t' -v key="$key" '$1 == key && $2 == "failed" { print $3 }' "$work/windows/load.tsv")
  if [ "$kind" = outcome ] || [ "$kind" = text ]; then
    if [ -n "$windows_text" ] && memory_text "${windows_text#*: }" &&
       "$native/bin/make_parity_documents" needs "$input" "$MEMORY_ALLOWED_FROM"; then
      allowed[memory]=$((allowed[memory] + 1))
      echo "allowed (memory): $name: $detail"
      continue
    fi
  fi
  fail "$key" "$input" "$kind: $detail"
done <"$work/load.compared"

# The "norm" copies of the documents whose dissolve pixels differ.
if [ ${#dissolve_keys[@]} -gt 0 ]; then
  split_lists norm ../inputs-norm "${dissolve_keys[@]/%/.psd}"
  (unset DISPLAY; run_all norm load)
  compare norm
  while IFS=$'\t' read -r key kind detail; do
    name=${key#norm/}
    if [ "$kind" = same ]; then
      allowed[dissolve]=$((allowed[dissolve] + 1))
      continue
    fi
    fail "load/$name" "$work/inputs/$name.psd" "pixels differ, and its copy with norm for diss: $kind: $detail"
  done <"$work/norm.compared"
fi
wineserver -k 2>/dev/null || true
wineserver -w

echo "reader: ${#names[@]} documents: $matched matched; allowed: dissolve ${allowed[dissolve]}," \
  "memory ${allowed[memory]}; $failures different"

# The filter, under a virtual X server.
"$native/bin/make_filter_images" "$work/filter"
filter_status=0
wineserver -p || true
xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --inside-x "$PACKAGE" || filter_status=$?

if [ -s "$work/extra-lines" ]; then
  echo "DIFFERENT: plughost printed lines about no input:"
  sed 's/^/  /' "$work/extra-lines"
  failures=$((failures + 1))
fi
if [ -s "$work/batch-deaths" ]; then
  echo "batches that died, their input not dying alone ($(wc -l <"$work/batch-deaths")):"
  sed 's/^/  /' "$work/batch-deaths"
fi
echo "parity step: $((SECONDS - start)) s"
if [ "$failures" != 0 ] || [ "$filter_status" != 0 ]; then
  echo "parity: differences found; inputs kept in $findings" >&2
  exit 1
fi
echo "parity: the package and the native build agree"
