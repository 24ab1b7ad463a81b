# SPDX-License-Identifier: MIT
# Every time stamp the build writes (the manual page's date, the times of the
# packages' members) comes from SOURCE_DATE_EPOCH, so that two builds of one
# commit give the same bytes. When it is not set and the source is a git
# checkout, it defaults to the time of the checkout's last commit. Otherwise
# the time stamps are those of the build.
set(STRING_SWAP_DEMO_SOURCE_DATE_EPOCH "")
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(STRING_SWAP_DEMO_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
elseif(EXISTS "${CMAKE_SOURCE_DIR}/.git")
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(
      COMMAND "${GIT_EXECUTABLE}" -C "${CMAKE_SOURCE_DIR}" log -1 --format=%ct
      OUTPUT_VARIABLE STRING_SWAP_DEMO_SOURCE_DATE_EPOCH
      OUTPUT_STRIP_TRAILING_WHITESPACE
      ERROR_QUIET)
  endif()
endif()
if(NOT STRING_SWAP_DEMO_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(STATUS "SOURCE_DATE_EPOCH is not set and there is no git history: "
                 "the packages carry this build's time")
  set(STRING_SWAP_DEMO_SOURCE_DATE_EPOCH "")
else()
  # string(TIMESTAMP) reads it from here.
  set(ENV{SOURCE_DATE_EPOCH} "${STRING_SWAP_DEMO_SOURCE_DATE_EPOCH}")
endif()
