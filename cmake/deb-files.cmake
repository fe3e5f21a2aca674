# Run by CPack (CPACK_PRE_BUILD_SCRIPTS, set in cmake/packaging.cmake) on the
# staging folder, after the install and before the package is made. Adds what
# Debian asks of a package beyond `cmake --install`:
#   share/man/man1/movetrace.1.gz       the manual page, gzip -9n (no name,
#                                        no time stamp), in place of the page
#   share/doc/movetrace/copyright       LICENSE in the machine-readable form
#   share/doc/movetrace/changelog.gz    cmake/changelog, gzip -9n
# Nothing else of the staging folder is changed.

set(source "${CPACK_MOVETRACE_SOURCE_DIR}")
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${root}/share/doc/${CPACK_PACKAGE_NAME}")

# gzip -9n SOURCE into TARGET.
function(movetrace_gzip source target)
  execute_process(COMMAND gzip -9nc "${source}" OUTPUT_FILE "${target}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip -9nc ${source} failed: ${status}")
  endif()
  file(CHMOD "${target}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

set(page "${root}/${CPACK_MOVETRACE_MAN_PAGE}")
if(NOT EXISTS "${page}")
  message(FATAL_ERROR "the staging folder holds no ${CPACK_MOVETRACE_MAN_PAGE}")
endif()
movetrace_gzip("${page}" "${page}.gz")
file(REMOVE "${page}")

file(MAKE_DIRECTORY "${doc}")
movetrace_gzip("${source}/cmake/changelog" "${doc}/changelog.gz")

# LICENSE: "MIT License", a blank line, "Copyright (c) YEARS HOLDER", a
# blank line, then the licence text, which the copyright file holds with each
# line indented by one blank and each empty line written as " .".
file(READ "${source}/LICENSE" license)
if(NOT license MATCHES "^MIT License\n\nCopyright \\(c\\) ([^\n]+)\n\n(.+[^\n])\n*$")
  message(FATAL_ERROR "LICENSE does not begin with \"MIT License\" and a line \"Copyright (c) ...\"")
endif()
set(holder "${CMAKE_MATCH_1}")
string(REGEX REPLACE "\n\n" "\n.\n" text "${CMAKE_MATCH_2}")
string(REGEX REPLACE "\n" "\n " text " ${text}\n")
string(REGEX REPLACE " $" "" text "${text}")
file(WRITE "${doc}/copyright"
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: ${CPACK_PACKAGE_NAME}\n"
  "\n"
  "Files: *\n"
  "Copyright: ${holder}\n"
  "License: Expat\n"
  "${text}")
file(CHMOD "${doc}/copyright" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
