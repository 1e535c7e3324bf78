# A 32-bit x86 Linux build on an x86_64 Debian machine, with clang and the
# code generation of the shipped modules (cmake/Flags.cmake adds -msse2
# -mfpmath=sse for this processor): the native suites and the fuzzers where
# size_t and pointers are 32 bits. Needs Debian's i386 development packages
# (libc6-dev, libstdc++-12-dev, zlib1g-dev, libpng-dev and libgtest-dev,
# each :i386; scripts/install-deps.sh). Usage:
#   cmake -S . -B build-i386 -DCMAKE_TOOLCHAIN_FILE=cmake/linux-i386.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
# Not a cross build: an x86_64 Linux kernel runs the 32-bit programs as they
# are, so the build tools (rcgen) and the tests run directly.
set(CMAKE_CROSSCOMPILING FALSE)

# clang's target i686-linux-gnu is -m32, kept whatever CMAKE_CXX_FLAGS a
# configure gives, and it reaches the link too.
find_program(PLUGINS_CLANG NAMES clang clang-14 REQUIRED)
find_program(PLUGINS_CLANGXX NAMES clang++ clang++-14 REQUIRED)
set(CMAKE_C_COMPILER ${PLUGINS_CLANG})
set(CMAKE_CXX_COMPILER ${PLUGINS_CLANGXX})
set(CMAKE_C_COMPILER_TARGET i686-linux-gnu)
set(CMAKE_CXX_COMPILER_TARGET i686-linux-gnu)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)

# Libraries and packages from the i386 folders only: a 64-bit libpng, zlib
# or GoogleTest must never be found.
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu /usr/lib64 /lib64)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig)
