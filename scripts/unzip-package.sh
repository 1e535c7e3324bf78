# Sourced by the steps that run the release package as a user installs it.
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
