# The Windows build (WIN32: mingw-w64, see cmake/toolchains/): one
# self-contained console program, vist.exe, with a version resource and an
# application manifest; every program linked statically, so that neither
# vist.exe nor the tests need the compiler's DLLs (libstdc++, libgcc,
# libwinpthread) beside them.

# Set on targets, not on the folder: every program that links the
# project's code gets them, whether it was added before this file was
# included or after.
foreach(target IN ITEMS vist_build_options vist)
  if(NOT TARGET ${target})
    message(FATAL_ERROR "cmake/windows.cmake sets up the target ${target}: include it after that is defined")
  endif()
endforeach()
target_compile_definitions(vist_build_options INTERFACE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
target_link_options(vist_build_options INTERFACE -static)

# The resource is compiled by windres directly rather than as an RC source,
# so that the C++ warning options never reach it.
set(VIST_MANIFEST ${PROJECT_SOURCE_DIR}/src/os/windows/vist.manifest)
configure_file(${PROJECT_SOURCE_DIR}/src/os/windows/vist.rc.in
               ${PROJECT_BINARY_DIR}/vist.rc @ONLY)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/vist_rc.o
  COMMAND ${CMAKE_RC_COMPILER} -O coff -i ${PROJECT_BINARY_DIR}/vist.rc -o ${PROJECT_BINARY_DIR}/vist_rc.o
  DEPENDS ${PROJECT_BINARY_DIR}/vist.rc ${VIST_MANIFEST}
  COMMENT "Version resource of vist.exe")
set_source_files_properties(${PROJECT_BINARY_DIR}/vist_rc.o PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
target_sources(vist PRIVATE ${PROJECT_BINARY_DIR}/vist_rc.o)
