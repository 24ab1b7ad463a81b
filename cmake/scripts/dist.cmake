# SPDX-License-Identifier: MIT
# Makes the source release, as `make dist` does: the committed files of HEAD
# under one top folder, owned by 0/0, modes 0644 and 0755, times from the
# commit, with the commit's time stamped into packaging/source-date-epoch.
# git archive writes all of that itself; gzip -n keeps its own name and time
# out. A SHA-256 file is written beside it.
#
# usage: cmake -D GIT=git -D GZIP=gzip -D SOURCE_DIR=... -D OUTPUT_DIR=... -D NAME=... -P dist.cmake
# exit status: 0 made, 1 refused (FATAL_ERROR: misuse, no git or gzip, not a clone,
#   or NEWS.md's first entry is not the version's).
foreach(variable SOURCE_DIR OUTPUT_DIR NAME)
  if(NOT DEFINED ${variable})
    # As it stands: a FATAL_ERROR's text is reflowed.
    message(NOTICE "usage: cmake -D GIT=git -D GZIP=gzip -D SOURCE_DIR=... -D OUTPUT_DIR=... -D NAME=... -P dist.cmake")
    message(FATAL_ERROR "dist.cmake: ${variable} is not set")
  endif()
endforeach()
# Unset, or a find_program that found nothing (…-NOTFOUND).
foreach(tool GIT GZIP)
  if(NOT ${tool})
    string(TOLOWER ${tool} name)
    message(FATAL_ERROR "The source release needs ${name}, which was not found when this build "
                        "was configured")
  endif()
endforeach()

execute_process(
  COMMAND "${GIT}" -C "${SOURCE_DIR}" rev-parse --verify --quiet HEAD
  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "The source release is made from a git clone of the project with at "
                      "least one commit, and ${SOURCE_DIR} is none. In an unpacked source "
                      "release, put its tarball beside its folder and configure again: dist, "
                      "distcheck and deb then use it.")
endif()
execute_process(
  COMMAND "${GIT}" -C "${SOURCE_DIR}" status --porcelain --untracked-files=no
  OUTPUT_VARIABLE changes
  COMMAND_ERROR_IS_FATAL ANY)
if(NOT changes STREQUAL "")
  message(WARNING "The tree has uncommitted changes: ${NAME}.tar.gz holds commit ${commit} "
                  "as committed, without them.")
endif()

# As in GNU's Gnits mode: the news of a release come with it, so that no two
# commits make tarballs of one name with different news.
string(REGEX REPLACE "^.*-" "" version "${NAME}")
execute_process(
  COMMAND "${GIT}" -C "${SOURCE_DIR}" show "${commit}:NEWS.md"
  OUTPUT_VARIABLE news
  COMMAND_ERROR_IS_FATAL ANY)
# Its first line, with nothing above it.
string(REGEX MATCH "^[^\n]*" heading "${news}")
if(NOT heading STREQUAL "## ${version}")
  message(FATAL_ERROR "NEWS.md's first line is '${heading}', not '## ${version}': "
                      "write the news of ${version} at its top before its release")
endif()

set(tarball "${OUTPUT_DIR}/${NAME}.tar.gz")
file(MAKE_DIRECTORY "${OUTPUT_DIR}")
# git archive's default umask, 002, would give 0664 and 0775.
execute_process(
  COMMAND "${GIT}" -C "${SOURCE_DIR}" -c tar.umask=022 archive --format=tar "--prefix=${NAME}/" "${commit}"
  COMMAND "${GZIP}" -9n
  OUTPUT_FILE "${tarball}.part"
  COMMAND_ERROR_IS_FATAL ANY)
file(RENAME "${tarball}.part" "${tarball}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E sha256sum "${NAME}.tar.gz"
  WORKING_DIRECTORY "${OUTPUT_DIR}"
  OUTPUT_FILE "${tarball}.sha256"
  COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "Source release of ${commit}: ${tarball}")
