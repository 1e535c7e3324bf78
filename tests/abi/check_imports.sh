#!/usr/bin/env bash
# Compares the decorated C++ names each plug-in module imports from the host
# libraries with the pinned list imports/<module>.txt, and checks the rest of
# its import and export tables: the only other libraries are kernel32.dll,
# user32.dll and msvcrt.dll, every host import is a decorated C++ name, and
# the exports are exactly LibDescription, LibNumberClasses, LibClassDesc and
# LibVersion at ordinals 1 to 4.
#
# Usage: check_imports.sh <llvm-readobj> <folder of lists> <module>...
set -u
readobj=$1
lists=$2
shift 2

failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

host_libraries='^(bmm|core|flt)\.dll$'
system_libraries='^(kernel32|user32|msvcrt)\.dll$'

for module in "$@"; do
  name=$(basename "$module")
  if ! imports=$("$readobj" --coff-imports "$module"); then
    fail "$name: $readobj could not read the import table"
    continue
  fi
  # "library name" per imported function; a function imported by ordinal
  # has no name and shows as "library #ordinal".
  pairs=$(awk '
    /^ *Name: / { library = tolower($2) }
    /^ *Symbol: / {
      symbol = $2
      if (symbol ~ /^\(/) symbol = "#" substr(symbol, 2, length(symbol) - 2)
      print library, symbol
    }' <<<"$imports" | LC_ALL=C sort)

  pinned="$lists/$name.txt"
  if [[ ! -f $pinned ]]; then
    fail "$name: no pinned list $pinned"
  else
    actual=$(awk -v pattern="$host_libraries" '$1 ~ pattern' <<<"$pairs")
    expected=$(grep -v -e '^#' -e '^[[:space:]]*$' "$pinned" | LC_ALL=C sort)
    if ! difference=$(diff -u --label "$name pinned ($pinned)" --label "$name imports" \
                        <(printf '%s\n' "$expected") <(printf '%s\n' "$actual")); then
      fail "$name: the host imports differ from the pinned list (- pinned, + built):"
      printf '%s\n' "$difference"
    fi
  fi

  while read -r library symbol; do
    [[ -z $library ]] && continue
    if [[ $library =~ $host_libraries ]]; then
      [[ $symbol == \?* ]] || fail "$name: $library!$symbol is not a decorated C++ name"
    elif [[ ! $library =~ $system_libraries ]]; then
      fail "$name: imports $library!$symbol; only bmm, core, flt, kernel32, user32 and msvcrt are allowed"
    fi
  done <<<"$pairs"

  if ! exports=$("$readobj" --coff-exports "$module"); then
    fail "$name: $readobj could not read the export table"
    continue
  fi
  # "ordinal name" per export with an address; unused ordinals (no name,
  # address 0) are left out.
  actual_exports=$(awk '
    /^ *Ordinal: / { ordinal = $2 }
    /^ *Name:/ { export = (NF > 1) ? $2 : "" }
    /^ *RVA: / { if (export != "" || $2 != "0x0") print ordinal, export }' <<<"$exports")
  expected_exports=$'1 LibDescription\n2 LibNumberClasses\n3 LibClassDesc\n4 LibVersion'
  if [[ $actual_exports != "$expected_exports" ]]; then
    fail "$name: exports differ (- expected, + built):"
    diff -u --label expected --label "$name exports" <(printf '%s\n' "$expected_exports") \
      <(printf '%s\n' "$actual_exports")
  fi
done

echo "$# modules checked, $failures failed checks"
[[ $failures -eq 0 ]]
