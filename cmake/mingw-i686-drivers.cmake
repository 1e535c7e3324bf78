# The 32-bit Windows programs that drive the modules, built with MinGW-w64
# (Debian's g++-mingw-w64-i686): plughost.exe and the Windows suite, which
# need a C++ library. Nothing else is built here: the modules and the host
# libraries come from the Microsoft-ABI build (cmake/msvc-i686.cmake), whose
# bin folder is named by PLUGINS_HOST_BIN and copied beside the programs.
# These programs reach the host's and the modules' objects through views that
# call them slot by slot (host/include/host/foreign) and the stand-in's C
# functions, never through a class of their own compiler's ABI. Usage:
#   cmake -S . -B build-win-drivers -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686-drivers.cmake \
#         -DPLUGINS_HOST_BIN=$PWD/build-win/bin -DCMAKE_BUILD_TYPE=Release
#   cmake --build build-win-drivers
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(PLUGINS_DRIVERS_ONLY ON)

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

# The programs run on a plain Windows installation: their compiler's runtime
# is linked in, only system DLLs and the host libraries stay imports.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(ZLIB_USE_STATIC_LIBS ON)
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_RELEASE_INIT "-s")
endforeach()

find_program(PLUGINS_WINE NAMES wine)
if(PLUGINS_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PLUGINS_WINE})
endif()
# Test lists are read when the tests run (under Wine), not at build time.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
