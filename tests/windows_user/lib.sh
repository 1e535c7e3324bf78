# Sourced by the scripts of tests/windows_user. The step that runs them
# (scripts/ci-steps/27-windows-user.sh) sets PACKAGE (the unzipped package's
# folder), FILES (a folder for the scripts' own files), NATIVE_BIN (the
# native build's programs), PHASE (headless or x) and the Wine prefix.
set -euo pipefail

# The Windows form of a Unix path: Z:\like\this.
winpath() { local path=${1//\//\\}; printf 'Z:%s' "$path"; }

# Runs tools\plughost.exe from the package's folder, as a user in a command
# prompt there would, with standard input closed; its standard output and
# standard error (carriage returns dropped) go to $FILES/stdout and
# $FILES/stderr, its status to $STATUS.
plughost() { run_program tools/plughost.exe "$PACKAGE" /dev/null "$@"; }

# typed LINE: LINE as a user types it at a command prompt in the package's
# folder: cmd.exe reads it from a batch file, so that its quoting and then
# the C runtime's reach plughost.exe as they do from the keyboard. Output
# and status are kept as for plughost.
typed() {
  printf '@%s\r\n@exit /b %%errorlevel%%\r\n' "$1" >"$FILES/typed.bat"
  run_program cmd "$PACKAGE" /dev/null /c "$(winpath "$FILES/typed.bat")"
}

fail() {
  echo "FAILED: $*" >&2
  echo "  status $STATUS; stdout:" >&2; sed 's/^/    /' "$FILES/stdout" >&2 || true
  echo "  stderr:" >&2; sed 's/^/    /' "$FILES/stderr" >&2 || true
  exit 1
}

# expect_status N WHAT: the last plughost run ended with status N.
expect_status() { [ "$STATUS" = "$1" ] || fail "$2: status $STATUS, expected $1"; }
# expect_stderr TEXT WHAT: the last run's standard error is exactly TEXT.
expect_stderr() { [ "$(cat "$FILES/stderr")" = "$1" ] || fail "$2: expected on stderr: $1"; }
# expect_in_stderr TEXT WHAT / expect_in_stdout: holds TEXT somewhere.
expect_in_stderr() { grep -qF -- "$1" "$FILES/stderr" || fail "$2: expected on stderr: $1"; }
expect_in_stdout() { grep -qF -- "$1" "$FILES/stdout" || fail "$2: expected on stdout: $1"; }

# at_dialog STEP... -- ARGS...: runs `plughost ARGS` while dialog_user.exe (a
# Windows test program, in $WINDOWS_TEST_BIN) waits in a process of its own
# for the dialog plughost shows and does the STEPs to it, as a user would
# (tests/windows/dialog_user.cpp lists them); its status goes to $USER_STATUS
# and what it printed to $FILES/user.
at_dialog() {
  local steps=() user
  while [ "$1" != -- ]; do steps+=("$1"); shift; done
  shift
  wine "$WINDOWS_TEST_BIN/dialog_user.exe" "${steps[@]}" </dev/null >"$FILES/user" 2>&1 &
  user=$!
  plughost "$@"
  USER_STATUS=0
  wait "$user" || USER_STATUS=$?
}

# expect_bytes FILE HEX WHAT: FILE holds exactly the bytes HEX ("64 00 ...").
expect_bytes() {
  [ "$(od -An -v -tx1 "$1" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')" = "$2" ] ||
    fail "$3: $1 holds $(od -An -v -tx1 "$1" | tr -s ' \n' ' '), expected $2"
}

# run_program PROGRAM DIR INPUT ARGS: runs the Windows program PROGRAM (a
# Unix path, absolute or from DIR: a copy of plughost.exe, say) from the
# folder DIR, with standard input read from the file INPUT, keeping its
# status and output as plughost does.
run_program() {
  local program=$1 dir=$2 input=$3 stream
  shift 3
  STATUS=0
  (cd "$dir" && wine "$program" "$@") <"$input" >"$FILES/stdout.raw" 2>"$FILES/stderr.raw" || STATUS=$?
  for stream in stdout stderr; do tr -d '\r' <"$FILES/$stream.raw" >"$FILES/$stream"; done
}
