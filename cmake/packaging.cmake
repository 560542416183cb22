# Installing and packaging vist.
#
#   cmake --install build [--prefix P]   bin/vist, share/man/man1/vist.1,
#                                        share/doc/vist/ (README, the guide,
#                                        LICENSE, examples/)
#   cd build && cpack -G DEB             vist_<version>_amd64.deb
#   cd build && cpack -G TGZ             vist-<version>-Linux.tar.gz
#
# The Debian package adds what Debian asks of every package: the copyright
# file, a changelog and the manual page compressed, and the lintian
# override for the static binary (see cmake/debian/).
include(GNUInstallDirs)

install(TARGETS vist RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES docs/vist.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The user's documents only; the development notes stay with the source.
install(FILES README.md docs/GUIDE.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# A vist started in a folder without tables says where those are: from the
# folder of the binary as installed, whatever prefix the install is given.
file(RELATIVE_PATH VIST_DEMO_TABLES_FROM_BINARY
     "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_DOCDIR}/examples")
target_compile_definitions(vist_core PRIVATE
  VIST_DEMO_TABLES_FROM_BINARY="${VIST_DEMO_TABLES_FROM_BINARY}")

# Folders as Debian has them whatever the umask of the one who packs.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(VIST_PACKAGE_MAINTAINER "vist maintainers <maintainers@users.noreply.c-seed-ba263240.example>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_PACKAGE_NAME vist)
set(CPACK_PACKAGE_VENDOR "the vist authors")
set(CPACK_PACKAGE_CONTACT "${VIST_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "whist calculator for the card game Preferans")
set(CPACK_PACKAGE_DESCRIPTION
    "vist asks for p(n), p(n+2) and the coefficient KKK, a scoring system\n"
    "(Sochi/Leningrad, Rostov or Sochi with NDG) and a contract from 7 to 10.\n"
    "It reads the two table files of that system, for four and for three\n"
    "players, and shows on one 80x25 colour screen, for responsible and\n"
    "half-responsible whist, the expected value MO(n+1) of every contract and,\n"
    "for the entered one, the break-even whist coefficient, p'(n+2) and MO(n).\n"
    "\n"
    "It also works over pipes, writing the final screen as text, and with\n"
    "--json gives every figure of both passes as one JSON document.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_RESOURCE_FILE_README "${PROJECT_SOURCE_DIR}/README.md")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/")

set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A static vist needs no shared library, and dpkg-shlibdeps would need the
# `file` program, which a minimal Debian lacks; only a shared build asks.
if(VIST_STATIC AND NOT VIST_SANITIZE)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
else()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The Debian files go into the staging folder of the DEB generator only.
set(VIST_DEBIAN_DIR "${PROJECT_SOURCE_DIR}/cmake/debian")
set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/debian/staging.cmake")

include(CPack)
