# Sourced by the steps that run the release package as a user installs it
# (scripts/ci-steps/27-windows-user.sh, 40-parity.sh, 45-long-lived.sh).
#
# unzip_package OUT FOLDER: unzips the package that the package step wrote
# under the build root OUT (or PLUGINS_PACKAGE_ZIP, another zip that
# scripts/package-windows.sh wrote) into FOLDER, emptied first, and sets
# PACKAGE to the unzipped package's own folder.
unzip_package() {
  local out=$1 folder=$2 zips packages
  if [ -n "${PLUGINS_PACKAGE_ZIP:-}" ]; then zips=("$PLUGINS_PACKAGE_ZIP"); else zips=("$out"/package-repro/first/dist/*-win32.zip); fi
  [ -f "${zips[0]}" ] || { echo "no package at ${zips[0]}: run the package step first" >&2; return 1; }
  rm -rf "$folder" && mkdir -p "$folder"
  python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "${zips[0]}" "$folder"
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
