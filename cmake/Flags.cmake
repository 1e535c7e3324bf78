# Arithmetic must give the same bits on every build: no fast-math, no fused
# multiply-add, and doubles in SSE2 registers on 32-bit x86 (not the x87 stack).
add_compile_options(-ffp-contract=off -fno-fast-math)
if(CMAKE_SIZEOF_VOID_P EQUAL 4 AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86|X86)$")
  add_compile_options(-msse2 -mfpmath=sse)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/RequireSse2.cmake)
if(NOT WIN32)
  # 64-bit file offsets (off_t, fseeko, ftello) on 32-bit Linux too, as the
  # Windows builds have them through _fseeki64: a seek of 2 GiB or more must
  # not wrap.
  add_compile_definitions(_FILE_OFFSET_BITS=64)
endif()
if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  # 32-bit Windows only keeps the stack 4-byte aligned when it calls back into
  # a module (dialog procedures), and so does a host built by Microsoft's
  # compiler when it calls one; realign where SSE spills need 16 bytes
  # (tests/abi calls the modules with the stack at every 4-byte place).
  add_compile_options(-mstackrealign)
endif()
if(WIN32)
  # The Windows files are released: the same sources give the same bytes
  # from any folder at any time. No source or build folder in them (__FILE__;
  # the build folder's map comes last, as GCC takes the last that matches)
  # and no time stamp of the link.
  add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=src
                      -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)
  if(PLUGINS_MSVC_ABI)
    add_link_options(LINKER:/Brepro)
  else()
    add_link_options(LINKER:--no-insert-timestamp)
  endif()
endif()

if(PLUGINS_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
endif()

# Warnings as errors for the project's own targets.
function(plugins_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

if(PLUGINS_FUZZ)
  # Coverage feedback for libFuzzer in every library the fuzzers link; the
  # fuzzer executables add the libFuzzer driver themselves (fuzz/).
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "PLUGINS_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
                      -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
endif()
