# SPDX-License-Identifier: MIT
# Run by cpack after sorted-archive.cmake, when the zip has its final bytes:
# makes NAME.msi of its files, and NAME.msi.sha256, where NAME.zip goes
# (packaging/msi.cmake), with CPack's vendor and the project's description.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.zip$")
    continue()
  endif()
  get_filename_component(name "${package}" NAME)
  string(REGEX REPLACE "\\.zip$" ".msi" name "${name}")
  execute_process(
    COMMAND "${STRING_SWAP_DEMO_CMAKE_COMMAND}" -D "ZIP=${package}" -D "VERSION=${CPACK_PACKAGE_VERSION}"
            -D "VENDOR=${CPACK_PACKAGE_VENDOR}" -D "DESCRIPTION=${CPACK_PACKAGE_DESCRIPTION_SUMMARY}"
            -D "OUTPUT=${CPACK_PACKAGE_DIRECTORY}/${name}" -P "${STRING_SWAP_DEMO_SOURCE_DIR}/packaging/msi.cmake"
    WORKING_DIRECTORY "${CPACK_TOPLEVEL_DIRECTORY}"
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
