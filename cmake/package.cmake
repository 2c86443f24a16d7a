# Installation and the Debian package: `cpack -G DEB` in a release build
# folder makes tarnwick_<version>_<arch>.deb with the program, the stencil and
# the manual page; its dependencies come from the libraries the program links
# (dpkg-shlibdeps).
# The manual page, with the project's version, compressed as Debian wants it.
set(TW_MANPAGE_SRC ${PROJECT_SOURCE_DIR}/doc/tarnwick.1.in)
set(TW_MANPAGE ${PROJECT_BINARY_DIR}/tarnwick.1)
configure_file(${TW_MANPAGE_SRC} ${TW_MANPAGE} @ONLY)
add_custom_command(OUTPUT ${TW_MANPAGE}.gz
  COMMAND gzip -9nf -k ${TW_MANPAGE}
  DEPENDS ${TW_MANPAGE_SRC}
  COMMENT "Compressing the manual page")
add_custom_target(tw_manpage ALL DEPENDS ${TW_MANPAGE}.gz)
install(FILES ${TW_MANPAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Installing (and so packaging) builds only what it installs, not the
# benchmarks of the release build: scripts/package.sh builds those targets.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

set(CPACK_PACKAGE_NAME tarnwick)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "tarnwick")
set(CPACK_PACKAGE_CONTACT "tarnwick maintainers <tarnwick@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "planning network of events on a Visio page")
set(CPACK_PACKAGE_DESCRIPTION
    "tarnwick keeps a planning network of events on a drawing page: it renumbers\n"
    "the events by position and edits an event, its reference data and its\n"
    "predecessors in a dialog. It drives Visio on Windows and works on .vsdx\n"
    "files anywhere, with reference data from a Firebird database.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Windows need a platform plugin beyond the offscreen and minimal ones; the
# embedded database needs the engine beside the client library.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-qpa-plugins, libfbclient2, firebird3.0-server-core")
include(CPack)
