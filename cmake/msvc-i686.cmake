# Cross-build for 32-bit Windows (Intel x86) with the Microsoft C++ ABI:
# clang in its Microsoft target mode, linked by lld-link, import libraries by
# llvm-dlltool (Debian packages clang, lld, llvm), the C runtime headers of
# libwine-dev. Usage:
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/msvc-i686.cmake \
#         -DCMAKE_BUILD_TYPE=Release
#   cmake --build build-win
# build-win/bin then holds PSD.bmi and Contrast.flt, the stand-in host
# libraries bmm.dll, core.dll and flt.dll, and the slot-table test program.
# Nothing is linked from another compiler's C++ runtime: the modules import
# msvcrt.dll, kernel32.dll, user32.dll and the three host libraries only.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(PLUGINS_MSVC_ABI ON)

set(PLUGINS_MSVC_TRIPLE i686-pc-windows-msvc)
find_program(PLUGINS_CLANG NAMES clang clang-14 REQUIRED)
find_program(PLUGINS_CLANGXX NAMES clang++ clang++-14 REQUIRED)
set(CMAKE_C_COMPILER ${PLUGINS_CLANG})
set(CMAKE_CXX_COMPILER ${PLUGINS_CLANGXX})
set(CMAKE_C_COMPILER_TARGET ${PLUGINS_MSVC_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${PLUGINS_MSVC_TRIPLE})
find_program(CMAKE_RC_COMPILER NAMES llvm-rc llvm-rc-14 REQUIRED)
find_program(CMAKE_AR NAMES llvm-ar llvm-ar-14 REQUIRED)
find_program(CMAKE_RANLIB NAMES llvm-ranlib llvm-ranlib-14 REQUIRED)
find_program(PLUGINS_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 REQUIRED)

# The compiler checks compile only: there is no C runtime start-up object to
# link a test program with until the project builds its own.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# The C runtime headers (msvcrt.dll's, not the newer universal runtime's),
# the few C++ library headers the sources use, and no exceptions or RTTI.
get_filename_component(PLUGINS_SOURCE_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(PLUGINS_WINE_MSVCRT /usr/include/wine/wine/msvcrt)
set(PLUGINS_WINE_WINDOWS /usr/include/wine/wine/windows)
set(msvc_flags "-fms-extensions -fms-compatibility -fno-exceptions -fno-rtti -fno-threadsafe-statics -D_MSVCR_VER=0 -D_NO_CRT_STDIO_INLINE -isystem ${PLUGINS_SOURCE_ROOT}/platform/msvc/include -isystem ${PLUGINS_WINE_MSVCRT} -idirafter ${PLUGINS_WINE_WINDOWS}")
set(CMAKE_C_FLAGS_INIT "${msvc_flags}")
set(CMAKE_CXX_FLAGS_INIT "${msvc_flags}")
# Resource scripts are preprocessed with the system's resource header names.
set(CMAKE_RC_FLAGS_INIT "-I${PLUGINS_WINE_WINDOWS} -I${PLUGINS_WINE_MSVCRT}")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_FIND_ROOT_PATH ${CMAKE_BINARY_DIR}/no-target-root)

find_program(PLUGINS_WINE NAMES wine)
if(PLUGINS_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PLUGINS_WINE})
endif()
