# Sourced by the steps that run the release package as a user installs it
# (scripts/ci-steps/27-windows-user.sh, 40-parity.sh, 45-long-lived.sh).
#
# package_zip OUT: sets PACKAGE_ZIP to the package that the package step
# wrote under the build root OUT (or to PLUGINS_PACKAGE_ZIP, another zip that
# scripts/package-windows.sh wrote), or says in one line what is missing and
# fails. The steps call it first, so that one run alone stops at once.
package_zip() {
  local zips
  if [ -n "${PLUGINS_PACKAGE_ZIP:-}" ]; then
    PACKAGE_ZIP=$PLUGINS_PACKAGE_ZIP
    [ -f "$PACKAGE_ZIP" ] || { echo "no package at $PACKAGE_ZIP (PLUGINS_PACKAGE_ZIP)" >&2; return 1; }
    return 0
  fi
  zips=("$1"/package-repro/first/dist/*-win32.zip)
  PACKAGE_ZIP=${zips[0]}
  [ -f "$PACKAGE_ZIP" ] ||
    { echo "run scripts/ci-steps/25-package.sh first: it makes the package this step unzips" >&2; return 1; }
}

# unzip_package OUT FOLDER: unzips that package (package_zip OUT) into
# FOLDER, emptied first, and sets PACKAGE to the unzipped package's own
# folder.
unzip_package() {
  local folder=$2 packages
  package_zip "$1" || return 1
  rm -rf "$folder" && mkdir -p "$folder"
  python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$PACKAGE_ZIP" "$folder"
  packages=("$folder"/*/)
  PACKAGE=${packages[0]%/}
}

# package_wine OUT: exports the settings of the Windows step's Wine prefix
# under the build root OUT, with none of plughost's own made (the modules
# are found as a user's are); ensure_wine_prefix (scripts/wine-prefix.sh)
# makes the prefix if it is missing.
package_wine() {
  export WINEPREFIX="$1/windows/wineprefix" WINEARCH=win32 WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml="
  unset PLUGHOST_MODULE_DIR
}

. "$(dirname "${BASH_SOURCE[0]}")/wine-prefix.sh"
