# The Debian package of what `cmake --install` installs (bin/movetrace and
# the manual page share/man/man1/movetrace.1), under /usr, with the files
# Debian asks of every package added in the staging folder by
# cmake/deb-files.cmake: the manual page compressed, the copyright file made
# from LICENSE and the compressed changelog (cmake/changelog).
#   cpack -G DEB --config BUILD_DIR/CPackConfig.cmake
# makes movetrace_VERSION_ARCH.deb from a build directory (best a Release
# build; scripts/check-package builds and checks one).

# The maintainer: the packager's own name and address where Debian's tools
# find them (DEBFULLNAME and DEBEMAIL when configuring), else the project's.
if(NOT "$ENV{DEBFULLNAME}" STREQUAL "" AND NOT "$ENV{DEBEMAIL}" STREQUAL "")
  set(movetrace_default_maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
else()
  set(movetrace_default_maintainer "The movetrace developers <maintainers@users.noreply.c-seed-5ccab5b8.example>")
endif()
set(MOVETRACE_PACKAGE_MAINTAINER "${movetrace_default_maintainer}"
    CACHE STRING "Maintainer field of the Debian package ('Name <address>')")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME movetrace)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "print the positions of the games of a PGN file as FEN or EPD lines")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "movetrace reads the chess games of a PGN file and writes, for the positions"
    "of each game, one FEN line or one EPD line that also names the moves played"
    "from the position in SAN. Every move is checked against the rules of chess"
    "while the game is read. Files of any size and pipes, also compressed"
    "(zstd, gzip, bzip2, xz), are read in memory bounded by the largest game.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MOVETRACE_PACKAGE_MAINTAINER}")
# Not "games": Debian keeps that section for programs in /usr/games.
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The binary links the C and C++ runtime, and the libraries of the
# compressed formats it reads (cmake/compression.cmake). dpkg-shlibdeps
# (Debian package dpkg-dev) names them with the versions the binary needs;
# without it they are named without versions.
find_program(MOVETRACE_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(MOVETRACE_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  string(JOIN ", " CPACK_DEBIAN_PACKAGE_DEPENDS libc6 libgcc-s1 libstdc++6 ${MOVETRACE_RUNTIME_PACKAGES})
endif()

# Read by cmake/deb-files.cmake, which runs in the staging folder.
set(CPACK_MOVETRACE_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
set(CPACK_MOVETRACE_MAN_PAGE "share/man/man1/movetrace.1")
set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/deb-files.cmake")

include(CPack)
