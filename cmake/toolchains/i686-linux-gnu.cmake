# Cross-building for 32-bit x86 Linux with Debian's g++-i686-linux-gnu,
# everything linked statically:
#
#   cmake -S . -B build-i686-linux-gnu -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/i686-linux-gnu.cmake
#
# The compiler's defaults are kept: no SSE, so every float and double of
# the program goes through the x87 unit with its wider registers, which the
# figures must not depend on. An x86-64 Linux kernel runs the programs
# itself; where it cannot (no 32-bit system calls), scripts/test-cross
# gives qemu-i386-static as CMAKE_CROSSCOMPILING_EMULATOR. Libraries for
# the target are looked for in the cross compiler's root and in
# VIST_TARGET_PREFIX (where scripts/test-cross installs a GoogleTest built
# for the target).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)

set(VIST_TARGET_PREFIX "" CACHE PATH "Where libraries built for the target are installed")
set(CMAKE_FIND_ROOT_PATH /usr/i686-linux-gnu ${VIST_TARGET_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
