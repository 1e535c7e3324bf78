# On 32-bit x86 the modules give the same bits as every other build only with
# doubles in SSE2 registers (the x87 stack rounds differently), so a
# configure whose final flags (the project's options after CMAKE_CXX_FLAGS)
# leave SSE2 maths out stops here. 64-bit x86 always has SSE2; other
# processors are not checked.
include(CheckCXXSourceCompiles)

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  get_property(plugins_options DIRECTORY PROPERTY COMPILE_OPTIONS)
  list(JOIN plugins_options " " CMAKE_REQUIRED_FLAGS)
  set(CMAKE_REQUIRED_QUIET ON)
  # Checked again at every configure: the flags may have changed since.
  unset(PLUGINS_SSE2_DOUBLES CACHE)
  check_cxx_source_compiles([[
#if (defined(__i386__) || defined(_M_IX86)) && !(defined(__SSE2__) && defined(__SSE2_MATH__))
#error x87 doubles
#endif
int main() { return 0; }
]] PLUGINS_SSE2_DOUBLES)
  unset(CMAKE_REQUIRED_FLAGS)
  unset(CMAKE_REQUIRED_QUIET)
  if(NOT PLUGINS_SSE2_DOUBLES)
    # The leading space keeps CMake from wrapping the line.
    message(FATAL_ERROR " the modules need SSE2 on 32-bit x86 (packaging/INSTALL.txt): "
                        "build with -msse2 -mfpmath=sse")
  endif()
endif()
