# The compressed formats that movetrace reads itself, each decoded by the
# library made for it, where the library is found at build time:
#   zstd   libzstd (Debian: libzstd-dev)
#   gzip   ISA-L's igzip (libisal-dev), several times faster than zlib,
#          else zlib (zlib1g-dev); zlib's inflater is built in beside
#          ISA-L's where both are found, for the tests to try
#   bzip2  libbz2 (libbz2-dev)
#   xz     liblzma (liblzma-dev)
# Each can be left out (-DMOVETRACE_WITH_ZSTD=OFF, ...). A format left out,
# or whose library is missing, is not read: such input gets the line that
# names the command to decompress it, as a zip archive does.
#
# Sets MOVETRACE_LEFT_OUT_SOURCES, the sources of platform/ that are not
# built; movetrace_compression_setup(target) links the libraries to the
# target and tells its sources which formats are built in
# (MOVETRACE_WITH_ZSTD, _GZIP, _ISAL, _ZLIB, _BZIP2, _XZ, each 0 or 1), and
# movetrace_compression_definitions(target) only tells them.

option(MOVETRACE_WITH_ZSTD "Read zstd-compressed input (libzstd)" ON)
option(MOVETRACE_WITH_GZIP "Read gzip-compressed input (ISA-L's igzip, else zlib)" ON)
option(MOVETRACE_WITH_ISAL "Inflate gzip with ISA-L where it is found (else zlib)" ON)
option(MOVETRACE_WITH_BZIP2 "Read bzip2-compressed input (libbz2)" ON)
option(MOVETRACE_WITH_XZ "Read xz-compressed input (liblzma)" ON)

set(movetrace_zstd FALSE)
set(movetrace_isal FALSE)
set(movetrace_zlib FALSE)
set(movetrace_bzip2 FALSE)
set(movetrace_xz FALSE)
set(movetrace_compression_libraries)
set(movetrace_compression_includes)

if(MOVETRACE_WITH_ZSTD)
  find_path(MOVETRACE_ZSTD_INCLUDE_DIR zstd.h)
  find_library(MOVETRACE_ZSTD_LIBRARY zstd)
  if(MOVETRACE_ZSTD_INCLUDE_DIR AND MOVETRACE_ZSTD_LIBRARY)
    set(movetrace_zstd TRUE)
    list(APPEND movetrace_compression_libraries ${MOVETRACE_ZSTD_LIBRARY})
    list(APPEND movetrace_compression_includes ${MOVETRACE_ZSTD_INCLUDE_DIR})
  endif()
endif()
if(MOVETRACE_WITH_GZIP)
  if(MOVETRACE_WITH_ISAL)
    find_path(MOVETRACE_ISAL_INCLUDE_DIR isa-l/igzip_lib.h)
    find_library(MOVETRACE_ISAL_LIBRARY isal)
    if(MOVETRACE_ISAL_INCLUDE_DIR AND MOVETRACE_ISAL_LIBRARY)
      set(movetrace_isal TRUE)
      list(APPEND movetrace_compression_libraries ${MOVETRACE_ISAL_LIBRARY})
      list(APPEND movetrace_compression_includes ${MOVETRACE_ISAL_INCLUDE_DIR})
    endif()
  endif()
  find_package(ZLIB QUIET)
  if(ZLIB_FOUND)
    set(movetrace_zlib TRUE)
    list(APPEND movetrace_compression_libraries ZLIB::ZLIB)
  endif()
endif()
if(MOVETRACE_WITH_BZIP2)
  find_package(BZip2 QUIET)
  if(BZIP2_FOUND)
    set(movetrace_bzip2 TRUE)
    list(APPEND movetrace_compression_libraries BZip2::BZip2)
  endif()
endif()
if(MOVETRACE_WITH_XZ)
  find_package(LibLZMA QUIET)
  if(LIBLZMA_FOUND)
    set(movetrace_xz TRUE)
    list(APPEND movetrace_compression_libraries LibLZMA::LibLZMA)
  endif()
endif()

set(MOVETRACE_LEFT_OUT_SOURCES)
if(NOT movetrace_zstd)
  list(APPEND MOVETRACE_LEFT_OUT_SOURCES zstd_codec.cpp zstd_frames_source.cpp)
endif()
if(NOT movetrace_isal)
  list(APPEND MOVETRACE_LEFT_OUT_SOURCES isal_gzip_codec.cpp)
endif()
if(NOT movetrace_zlib)
  list(APPEND MOVETRACE_LEFT_OUT_SOURCES zlib_gzip_codec.cpp)
endif()
if(NOT movetrace_isal AND NOT movetrace_zlib)
  list(APPEND MOVETRACE_LEFT_OUT_SOURCES gzip_codec.cpp)
endif()
if(NOT movetrace_bzip2)
  list(APPEND MOVETRACE_LEFT_OUT_SOURCES bzip2_codec.cpp)
endif()
if(NOT movetrace_xz)
  list(APPEND MOVETRACE_LEFT_OUT_SOURCES xz_codec.cpp)
endif()

# What the configuration says about it.
set(movetrace_formats)
set(movetrace_missing)
foreach(format zstd bzip2 xz)
  if(movetrace_${format})
    list(APPEND movetrace_formats ${format})
  else()
    list(APPEND movetrace_missing ${format})
  endif()
endforeach()
if(movetrace_isal)
  list(INSERT movetrace_formats 1 "gzip (ISA-L)")
elseif(movetrace_zlib)
  list(INSERT movetrace_formats 1 "gzip (zlib)")
else()
  list(APPEND movetrace_missing gzip)
endif()
string(JOIN ", " movetrace_formats_text ${movetrace_formats})
string(JOIN ", " movetrace_missing_text ${movetrace_missing})
if(NOT movetrace_formats_text)
  set(movetrace_formats_text "none")
endif()
message(STATUS "movetrace reads compressed input: ${movetrace_formats_text}")
# For scripts/check-package: the formats, and the Debian packages of their
# runtime libraries.
set(movetrace_format_names)
set(movetrace_runtime_packages)
if(movetrace_zstd)
  list(APPEND movetrace_format_names zstd)
  list(APPEND movetrace_runtime_packages libzstd1)
endif()
if(movetrace_isal OR movetrace_zlib)
  list(APPEND movetrace_format_names gzip)
endif()
if(movetrace_isal)
  list(APPEND movetrace_runtime_packages libisal2)
endif()
if(movetrace_zlib)
  list(APPEND movetrace_runtime_packages zlib1g)
endif()
if(movetrace_bzip2)
  list(APPEND movetrace_format_names bzip2)
  list(APPEND movetrace_runtime_packages libbz2-1.0)
endif()
if(movetrace_xz)
  list(APPEND movetrace_format_names xz)
  list(APPEND movetrace_runtime_packages liblzma5)
endif()
set(MOVETRACE_FORMATS "${movetrace_format_names}" CACHE INTERNAL "the compressed formats that the build reads")
set(MOVETRACE_RUNTIME_PACKAGES "${movetrace_runtime_packages}" CACHE INTERNAL
    "the Debian packages of the libraries of the compressed formats")
if(movetrace_missing_text)
  message(STATUS "movetrace leaves compressed input with a hint (library missing or turned off): ${movetrace_missing_text}")
endif()

# Tells the target's sources which formats are built in.
function(movetrace_compression_definitions target)
  set(gzip FALSE)
  if(movetrace_isal OR movetrace_zlib)
    set(gzip TRUE)
  endif()
  target_compile_definitions(${target} PRIVATE
    MOVETRACE_WITH_ZSTD=$<BOOL:${movetrace_zstd}>
    MOVETRACE_WITH_GZIP=$<BOOL:${gzip}>
    MOVETRACE_WITH_ISAL=$<BOOL:${movetrace_isal}>
    MOVETRACE_WITH_ZLIB=$<BOOL:${movetrace_zlib}>
    MOVETRACE_WITH_BZIP2=$<BOOL:${movetrace_bzip2}>
    MOVETRACE_WITH_XZ=$<BOOL:${movetrace_xz}>)
endfunction()

# Links the libraries to the target, which is told the formats too.
function(movetrace_compression_setup target)
  target_link_libraries(${target} PRIVATE ${movetrace_compression_libraries})
  target_include_directories(${target} PRIVATE ${movetrace_compression_includes})
  movetrace_compression_definitions(${target})
endfunction()
