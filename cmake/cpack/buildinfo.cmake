# SPDX-License-Identifier: MIT
# Run by cpack after sorted-archive.cmake, when each archive has its final
# bytes: writes NAME.buildinfo where NAME.tar.gz or NAME.zip goes
# (packaging/buildinfo.sh), naming the source release and the toolchain the
# archive was built from.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(archive "${package}" NAME)
  string(REGEX REPLACE "\\.(tar\\.gz|zip)$" ".buildinfo" buildinfo "${archive}")
  if(buildinfo STREQUAL archive)
    continue()
  endif()
  # cpack then copies the archive, unchanged, to where the buildinfo goes.
  set(buildinfo "${CPACK_PACKAGE_DIRECTORY}/${buildinfo}")
  execute_process(
    COMMAND bash "${STRING_SWAP_DEMO_SOURCE_DIR}/packaging/buildinfo.sh" "${package}" "${buildinfo}"
            "${STRING_SWAP_DEMO_NOTICES}" "${STRING_SWAP_DEMO_CXX_COMPILER}" "${STRING_SWAP_DEMO_SOURCE_DIR}"
            "${CPACK_PACKAGE_NAME}" "${CPACK_PACKAGE_VERSION}" "$ENV{SOURCE_DATE_EPOCH}"
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
