# pugixml::pugixml and libzip::zip for the drawing-file code, its tests and
# tools; found once here so that every folder below sees the same targets.
find_package(pugixml CONFIG REQUIRED)
if(NOT WIN32)
  # Debian's libzip CMake package names the zip tools, which libzip-dev does
  # not bring; its pkg-config file is complete.
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET GLOBAL libzip)
  add_library(libzip::zip ALIAS PkgConfig::LIBZIP)
  return()
endif()

find_package(libzip CONFIG REQUIRED)
get_target_property(_tw_libzip_type libzip::zip TYPE)
if(_tw_libzip_type STREQUAL "STATIC_LIBRARY")
  # A static libzip (the MinGW build's) names zlib without finding it, and its
  # header declares every function as imported from a DLL unless told otherwise.
  find_package(ZLIB REQUIRED)
  set_property(TARGET libzip::zip APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS ZIP_STATIC)
endif()
unset(_tw_libzip_type)
