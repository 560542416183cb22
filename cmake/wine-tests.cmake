# vist_wine_tests: a Linux program that runs the cross-built vist.exe
# (VIST_WINDOWS_EXE) with wine in an 80x25 pseudo-terminal and reads the
# console back through libvterm, with the terminal tests' harness. Needs
# libvterm and wine; scripts/test-windows builds and runs it. Its helper
# that enlarges the console is a Windows program of the same Windows build.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VTERM REQUIRED IMPORTED_TARGET vterm)
find_program(VIST_WINE_PROGRAM wine REQUIRED)
get_filename_component(VIST_WINDOWS_BUILD "${VIST_WINDOWS_EXE}" DIRECTORY)
add_executable(vist_wine_tests wine/wine_console_test.cpp terminal/pty_terminal.cpp terminal/screen_check.cpp)
target_link_libraries(vist_wine_tests PRIVATE vist_core PkgConfig::VTERM util GTest::gtest GTest::gtest_main)
target_include_directories(vist_wine_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(vist_wine_tests PRIVATE
  VIST_WINDOWS_EXE="${VIST_WINDOWS_EXE}"
  VIST_GROW_WINDOW_EXE="${VIST_WINDOWS_BUILD}/tests/vist_grow_window.exe"
  VIST_WINE="${VIST_WINE_PROGRAM}"
  VIST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
gtest_discover_tests(vist_wine_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS wine)
