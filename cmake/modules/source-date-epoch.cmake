# SPDX-License-Identifier: MIT
# Every time stamp the build writes (the manual page's date, the times of the
# packages' members) comes from SOURCE_DATE_EPOCH, so that two builds of one
# commit give the same bytes. When it is not set, it is the time of the last
# commit: read from git in a checkout, or from packaging/source-date-epoch,
# which git archive stamps in the source tarball. Otherwise the time stamps
# are those of the build.
set(STRING_SWAP_DEMO_SOURCE_DATE_EPOCH "")
set(source_date_stamp "${PROJECT_SOURCE_DIR}/packaging/source-date-epoch")
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(STRING_SWAP_DEMO_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
elseif(EXISTS "${PROJECT_SOURCE_DIR}/.git" AND GIT_FOUND)
  execute_process(
    COMMAND "${GIT_EXECUTABLE}" -C "${PROJECT_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE STRING_SWAP_DEMO_SOURCE_DATE_EPOCH
    OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET)
  # A new commit moves HEAD's log and its branch, and then the next build
  # configures again, so its time stamps follow.
  execute_process(
    COMMAND "${GIT_EXECUTABLE}" -C "${PROJECT_SOURCE_DIR}" rev-parse --absolute-git-dir
            --symbolic-full-name HEAD
    OUTPUT_VARIABLE git_facts OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET)
  string(REPLACE "\n" ";" git_facts "${git_facts}")
  list(POP_FRONT git_facts git_dir)
  foreach(file HEAD logs/HEAD packed-refs ${git_facts})
    if(git_dir AND EXISTS "${git_dir}/${file}")
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${git_dir}/${file}")
    endif()
  endforeach()
endif()
if(STRING_SWAP_DEMO_SOURCE_DATE_EPOCH STREQUAL "" AND EXISTS "${source_date_stamp}")
  file(STRINGS "${source_date_stamp}" STRING_SWAP_DEMO_SOURCE_DATE_EPOCH LIMIT_COUNT 1)
endif()
if(NOT STRING_SWAP_DEMO_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  set(undated "neither git history nor a stamped source tarball dates the source")
  if(EXISTS "${PROJECT_SOURCE_DIR}/.git" AND NOT GIT_FOUND)
    set(undated "git, which dates a checkout's source, is not installed")
  endif()
  message(STATUS "SOURCE_DATE_EPOCH is not set, and ${undated}: the packages carry this build's time")
  set(STRING_SWAP_DEMO_SOURCE_DATE_EPOCH "")
else()
  # string(TIMESTAMP) reads it from here.
  set(ENV{SOURCE_DATE_EPOCH} "${STRING_SWAP_DEMO_SOURCE_DATE_EPOCH}")
endif()
# Recorded, for checks such as distcheck's to compare.
set(STRING_SWAP_DEMO_RECORDED_SOURCE_DATE_EPOCH "${STRING_SWAP_DEMO_SOURCE_DATE_EPOCH}" CACHE INTERNAL
  "The SOURCE_DATE_EPOCH this build dates its files by (empty: the build's time)")
