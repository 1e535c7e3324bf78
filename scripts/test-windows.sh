#!/usr/bin/env bash
# Only the Windows part of the test command: installs the cross compiler,
# Wine and Xvfb when missing, builds what the comparison needs natively,
# cross-builds the DLLs and runs the Windows suite under Wine.
# PLUGINS_BUILD_ROOT (default build-ci) and PLUGINS_JOBS as for test-all.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export PLUGINS_BUILD_ROOT=${PLUGINS_BUILD_ROOT:-$root/build-ci}
export PLUGINS_JOBS=${PLUGINS_JOBS:-$(nproc)}
exec bash "$root/scripts/ci-steps/20-windows.sh"
