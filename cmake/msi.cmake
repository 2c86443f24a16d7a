# The installer for planners: tarnwick-<version>-x64.msi, made with wixl
# (Debian's wixl and msitools) from cmake/windows/tarnwick.wxs.in: the
# program, the stencil and the settings file's template, installed for the
# installing user under %LOCALAPPDATA%\Programs\Tarnwick. The program itself
# adds its folder to Visio's add-on and stencil paths (tarnwick --register)
# and takes it out again (--unregister): Windows Installer can only set a
# registry value whole, not append to one. `cmake --build ... --target tw_msi`.
find_program(TW_WIXL wixl)
find_program(TW_MSIBUILD msibuild)
if(NOT TW_WIXL OR NOT TW_MSIBUILD)
  message(STATUS "wixl or msibuild missing: no MSI (install wixl and msitools)")
  return()
endif()

set(TW_MSI ${PROJECT_BINARY_DIR}/tarnwick-${PROJECT_VERSION}-x64.msi)
# One product code per version, the same in every build of it: installing
# the same version again repairs it instead of adding a second product over
# the same files; another version replaces it (the upgrade code ties them).
string(UUID TW_MSI_PRODUCT_CODE NAMESPACE 6E9A3C10-5B2D-4C8E-9F41-2A7D0E5B1A00
  NAME "tarnwick ${PROJECT_VERSION}" TYPE SHA1 UPPER)
set(msi_dir ${PROJECT_BINARY_DIR}/msi)
configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/tarnwick.wxs.in ${msi_dir}/tarnwick.wxs @ONLY)
add_custom_command(OUTPUT ${TW_MSI}
  # The program as shipped: without its symbols.
  COMMAND ${CMAKE_STRIP} -o ${msi_dir}/tarnwick.exe $<TARGET_FILE:tarnwick>
  COMMAND ${CMAKE_COMMAND} -E copy ${TW_STENCIL_FILE} ${TW_SETTINGS_TEMPLATE} ${msi_dir}
  COMMAND ${TW_WIXL} -a x64 -o ${TW_MSI} ${msi_dir}/tarnwick.wxs
  # What wixl cannot say: the settings file is never overwritten and never
  # removed by Windows Installer (the program removes it while unchanged),
  # and an upgrade removes the older version before it installs, so that
  # the older one's --unregister runs before the newer one's --register.
  COMMAND ${TW_MSIBUILD} ${TW_MSI} -q
    "UPDATE `Component` SET `Attributes` = 400 WHERE `Component` = 'Settings'"
  COMMAND ${TW_MSIBUILD} ${TW_MSI} -q
    "UPDATE `InstallExecuteSequence` SET `Sequence` = 1401 WHERE `Action` = 'RemoveExistingProducts'"
  WORKING_DIRECTORY ${msi_dir}
  # The settings template is made with the program (src/app).
  DEPENDS tarnwick tw_stencil_file ${msi_dir}/tarnwick.wxs
  COMMENT "Making the installer tarnwick-${PROJECT_VERSION}-x64.msi"
  VERBATIM)
add_custom_target(tw_msi ALL DEPENDS ${TW_MSI})
