# Cross-building for 32-bit ARM Linux (hard float) with Debian's
# g++-arm-linux-gnueabihf, everything linked statically, so that the programs
# and the tests run under qemu-arm-static (qemu-user-static) without a
# target root:
#
#   cmake -S . -B build-arm-linux-gnueabihf -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/arm-linux-gnueabihf.cmake
#
# CMake runs the test programs through CMAKE_CROSSCOMPILING_EMULATOR (ctest,
# and the discovery of the GoogleTest cases). Libraries for the target are
# looked for in the cross compiler's root and in VIST_TARGET_PREFIX (where
# scripts/test-cross installs a GoogleTest built for the target).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)

set(VIST_TARGET_PREFIX "" CACHE PATH "Where libraries built for the target are installed")
set(CMAKE_FIND_ROOT_PATH /usr/arm-linux-gnueabihf ${VIST_TARGET_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

find_program(VIST_QEMU_ARM qemu-arm-static)
if(VIST_QEMU_ARM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VIST_QEMU_ARM})
endif()
