# The MinGW build runs its programs under Wine (the stencil writer at build
# time, the tests): one prefix in the build folder, no display, no Mono or
# Gecko installers, no menu entries.
set(TW_WINEPREFIX ${PROJECT_BINARY_DIR}/wineprefix)
set(TW_WINE_ENV
  "WINEPREFIX=${TW_WINEPREFIX}" "WINEDEBUG=-all"
  "WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=")
set(TW_WINE_ENV_MOD "DISPLAY=unset:" "WAYLAND_DISPLAY=unset:")
set(TW_WINE_SH ${PROJECT_SOURCE_DIR}/scripts/wine.sh)
# A command line that runs one program under Wine and waits for Wine's end.
set(TW_WINE_RUN ${CMAKE_COMMAND} -E env ${TW_WINE_ENV} --unset=DISPLAY --unset=WAYLAND_DISPLAY
  bash ${TW_WINE_SH} run)
