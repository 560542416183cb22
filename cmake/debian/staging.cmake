# Run by CPack once the files are staged, before each package is made. For
# the Debian package it adds what Debian asks of every package: the
# copyright file, the changelog and the manual page compressed (gzip -9n,
# so that the same sources give the same bytes), and the lintian override
# with its reason.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(debian "${CMAKE_CURRENT_LIST_DIR}")
set(doc "${root}/share/doc/vist")

function(gzip_in_place file)
  execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${file}")
  endif()
endfunction()

# Copied, not installed: file(INSTALL) would add the DESTDIR that CPack sets.
function(add_file source destination)
  get_filename_component(folder "${destination}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  file(COPY_FILE "${source}" "${destination}")
  file(CHMOD "${destination}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

add_file("${debian}/copyright" "${doc}/copyright")
# Debian keeps the licence in the copyright file alone.
file(REMOVE "${doc}/LICENSE")
add_file("${debian}/changelog" "${doc}/changelog")
gzip_in_place("${doc}/changelog")
gzip_in_place("${root}/share/man/man1/vist.1")
add_file("${debian}/lintian-overrides" "${root}/share/lintian/overrides/vist")

# As Debian strips: the compiler's notes go too, not only the symbols.
find_program(strip_program strip)
if(strip_program)
  execute_process(COMMAND "${strip_program}" --remove-section=.comment --remove-section=.note
                          "${root}/bin/vist" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "strip failed on ${root}/bin/vist")
  endif()
endif()
