# Cross-building vist.exe for 64-bit Windows with Debian's mingw-w64 (the
# posix-threads flavour, whose C++ runtime has std::thread and std::mutex
# for GoogleTest). Everything is linked statically (see cmake/windows.cmake),
# so the programs need no DLL beyond Windows' own.
#
#   cmake -S . -B build-windows -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/x86_64-w64-mingw32.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VIST_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VIST_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VIST_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VIST_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VIST_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The cross-built tests run under wine when it is there (CTest and
# gtest_discover_tests both go through the emulator).
find_program(VIST_WINE wine)
if(VIST_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VIST_WINE})
endif()
