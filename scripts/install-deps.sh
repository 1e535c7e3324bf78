#!/usr/bin/env bash
# Installs what the build and the test suites need and this machine lacks.
# Set PLUGINS_WINDOWS=0 to leave out the cross compiler and Wine, and
# PLUGINS_I386=0 to leave out the 32-bit Linux libraries.
set -euo pipefail

need=()
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
for pkg in cmake g++ clang libclang-rt-14-dev libgtest-dev libbenchmark-dev libpng-dev googletest; do
  have_pkg "$pkg" || need+=("$pkg")
done

windows=${PLUGINS_WINDOWS:-1}
if [ "$windows" = 1 ]; then
  # The modules: clang's Microsoft target, lld-link, llvm-dlltool and the C
  # runtime headers; the programs that drive them: MinGW-w64 and its zlib;
  # then Wine; Python for the package's zip (scripts/package-windows.sh) and
  # Perl for shasum, the macOS command that INSTALL.txt gives for the hashes.
  for pkg in clang lld llvm libwine-dev g++-mingw-w64-i686 libz-mingw-w64-dev wine wine32:i386 xvfb xauth python3 \
             perl; do
    have_pkg "$pkg" || need+=("$pkg")
  done
fi

i386=${PLUGINS_I386:-1}
if [ "$i386" = 1 ]; then
  # The 32-bit Linux build (scripts/ci-steps/35-i386.sh): clang links for
  # i686 against the i386 C and C++ libraries of Debian's multiarch packages,
  # which install beside the amd64 ones (gcc-multilib conflicts with Debian's
  # Linux cross compilers), and the i386 libpng, zlib and GoogleTest.
  for pkg in libc6-dev:i386 libstdc++-12-dev:i386 zlib1g-dev:i386 libpng-dev:i386 libgtest-dev:i386; do
    have_pkg "$pkg" || need+=("$pkg")
  done
fi

if [ ${#need[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
if { [ "$windows" = 1 ] || [ "$i386" = 1 ]; } && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
echo "installing: ${need[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}"
