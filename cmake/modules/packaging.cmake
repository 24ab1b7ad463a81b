# SPDX-License-Identifier: MIT
# The packages: a .zip of the flat folder on Windows, a .tar.gz elsewhere,
# each with a stripped program, and a SHA-256 file and a .buildinfo beside it. (The Debian
# package is Debian's tools' work: see packaging/deb.sh.)
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_VENDOR "the string-swap-demo authors")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)
# Each archive names the machine it is for: win32, or Linux and what uname -m
# says there, so that one architecture's does not overwrite another's.
if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR TGZ)
  set(CPACK_SYSTEM_NAME "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")
endif()
# The source release is `dist`'s (git archive of the commit). CPack's own
# package_source target stays harmless: it packs the tree without the build
# folders, whose Wine prefix links to /, and without git's.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/" "/build/" "^${CMAKE_BINARY_DIR}/")
set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/cpack/sorted-archive.cmake")
if(DEFINED STRING_SWAP_DEMO_NOTICES)
  list(APPEND CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/cpack/buildinfo.cmake")
endif()
# Beside the zip, a Windows Installer package of its files, where wixl and
# msitools are here; the presets' releases always have it.
if(WIN32)
  # Signed with Authenticode when a certificate is given (packaging/authenticode.cmake).
  set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/packaging/authenticode.cmake")
  find_program(STRING_SWAP_DEMO_WIXL wixl)
  find_program(STRING_SWAP_DEMO_MSIBUILD msibuild)
  if(STRING_SWAP_DEMO_WIXL AND STRING_SWAP_DEMO_MSIBUILD)
    list(APPEND CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/cpack/msi.cmake")
  elseif(STRING_SWAP_DEMO_REQUIRE_TEST_TOOLS)
    message(FATAL_ERROR "wixl or msibuild is missing, for the .msi: apt-get install wixl msitools")
  else()
    message(STATUS "No .msi beside the zip: wixl or msibuild is missing (Debian packages wixl, msitools)")
  endif()
endif()

# cpack runs in a process of its own, after the configure step: the time
# stamps it writes have to be handed to it here.
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_BINARY_DIR}/cpack-project-config.cmake")
file(CONFIGURE OUTPUT "${CPACK_PROJECT_CONFIG_FILE}" @ONLY CONTENT [[
# Written by CMake when the build was configured; cpack reads it before each
# package it makes.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "@STRING_SWAP_DEMO_SOURCE_DATE_EPOCH@" STREQUAL "")
  set(ENV{SOURCE_DATE_EPOCH} "@STRING_SWAP_DEMO_SOURCE_DATE_EPOCH@")
endif()
# A program whose notices the build could not make is not packed: it
# carries the runtimes' code, whose licences ask for them. (The leading
# space keeps CMake from wrapping the line.)
if(NOT "@STRING_SWAP_DEMO_NO_NOTICES@" STREQUAL "")
  message(FATAL_ERROR " No package without THIRD-PARTY-NOTICES, which this build could not make: @STRING_SWAP_DEMO_NO_NOTICES@")
endif()
# A zip stores its members' times as local time: in UTC they are the same
# wherever the package is made.
set(ENV{TZ} UTC)
# What cmake/cpack/buildinfo.cmake records.
set(STRING_SWAP_DEMO_SOURCE_DIR "@PROJECT_SOURCE_DIR@")
set(STRING_SWAP_DEMO_NOTICES "@STRING_SWAP_DEMO_NOTICES@")
set(STRING_SWAP_DEMO_CXX_COMPILER "@CMAKE_CXX_COMPILER@")
# What cmake/cpack/msi.cmake runs packaging/msi.cmake with.
set(STRING_SWAP_DEMO_CMAKE_COMMAND "@CMAKE_COMMAND@")
]])

include(CPack)
