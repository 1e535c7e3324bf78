# Sourced by the steps that run the release package's tools\plughost.exe
# under Wine as a Windows user would (scripts/ci-steps/27-windows-user.sh,
# 45-long-lived.sh).
#
# unzip_package OUT WORK: unzips the zip that the package step wrote under
# the build root OUT (or the one PLUGINS_PACKAGE_ZIP names) into
# WORK/unzipped, WORK made afresh; exports PACKAGE, the unzipped package's
# folder, and the settings of the Windows step's Wine prefix, made if
# missing, with none of plughost's own made.
unzip_package() {
  local out=$1 work=$2 zips packages
  if [ -n "${PLUGINS_PACKAGE_ZIP:-}" ]; then zips=("$PLUGINS_PACKAGE_ZIP"); else zips=("$out"/package-repro/first/dist/*-win32.zip); fi
  [ -f "${zips[0]}" ] || { echo "no package at ${zips[0]}: run the package step first" >&2; return 1; }
  rm -rf "$work" && mkdir -p "$work/unzipped"
  python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "${zips[0]}" "$work/unzipped"
  packages=("$work"/unzipped/*/)
  export PACKAGE=${packages[0]%/}
  export WINEPREFIX="$out/windows/wineprefix" WINEARCH=win32 WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml="
  export LC_ALL=C.UTF-8
  unset PLUGHOST_MODULE_DIR
  ensure_wine_prefix
}

. "$(dirname "${BASH_SOURCE[0]}")/wine-prefix.sh"
