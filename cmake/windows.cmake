# The Windows build (WIN32: mingw-w64, see cmake/toolchains/): one
# self-contained console program, vist.exe, with a version resource and an
# application manifest; every program linked statically, so that neither
# vist.exe nor the tests need the compiler's DLLs (libstdc++, libgcc,
# libwinpthread) beside them.

add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
add_link_options(-static)
target_link_options(vist PRIVATE -static)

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
