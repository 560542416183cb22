# Cross-building for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu,
# everything linked statically, so that the programs and the tests run
# under qemu-aarch64-static (qemu-user-static) without a target root:
#
#   cmake -S . -B build-aarch64 -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake
#
# CMake runs the test programs through CMAKE_CROSSCOMPILING_EMULATOR (ctest,
# and the discovery of the GoogleTest cases). Libraries for the target are
# looked for in the cross compiler's root and in VIST_TARGET_PREFIX (where
# scripts/test-cross installs a GoogleTest built for the target).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(VIST_TARGET_PREFIX "" CACHE PATH "Where libraries built for the target are installed")
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu ${VIST_TARGET_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

find_program(VIST_QEMU_AARCH64 qemu-aarch64-static)
if(VIST_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VIST_QEMU_AARCH64})
endif()
