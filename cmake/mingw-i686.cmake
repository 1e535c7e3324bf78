# Cross-build for 32-bit Windows (Intel x86) with MinGW-w64 (Debian's
# g++-mingw-w64-i686). Usage:
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
#         -DCMAKE_BUILD_TYPE=Release
#   cmake --build build-win
# build-win/bin then holds PSD.bmi, Contrast.flt, bmm.dll, core.dll, flt.dll,
# plughost.exe and windows_suite.exe. Test programs run through Wine when it
# is installed; scripts/test-windows.sh does all of it, Wine prefix, virtual
# X server and the comparison with the native build included.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(PLUGINS_MINGW_PREFIX i686-w64-mingw32)
# The posix thread model: GoogleTest needs std::mutex. Its winpthread is
# linked in statically below, so no extra DLL comes with it.
find_program(PLUGINS_MINGW_CC NAMES ${PLUGINS_MINGW_PREFIX}-gcc-posix ${PLUGINS_MINGW_PREFIX}-gcc)
find_program(PLUGINS_MINGW_CXX NAMES ${PLUGINS_MINGW_PREFIX}-g++-posix ${PLUGINS_MINGW_PREFIX}-g++)
set(CMAKE_C_COMPILER ${PLUGINS_MINGW_CC})
set(CMAKE_CXX_COMPILER ${PLUGINS_MINGW_CXX})
set(CMAKE_RC_COMPILER ${PLUGINS_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${PLUGINS_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything built here must run on a plain Windows installation: the C++
# runtime and libgcc are linked in, only system DLLs stay imports.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
# The static runtime brings its debug sections along; release files drop them.
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_RELEASE_INIT "-s")
endforeach()

find_program(PLUGINS_WINE NAMES wine)
if(PLUGINS_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PLUGINS_WINE})
endif()
# Test lists are read when the tests run (under Wine), not at build time.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
