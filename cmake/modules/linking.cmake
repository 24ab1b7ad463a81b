# SPDX-License-Identifier: MIT
# How the program is linked. A static program starts in a small fraction of
# the time the dynamic loader needs to relocate the C++ runtime, so it is
# linked statically wherever a static C++ program links. Fedora and RHEL do
# not install the static C and C++ libraries by default, and macOS has no
# static C library at all: there the program links against the shared
# runtimes. Windows builds are always static, so that the .exe runs where no
# MinGW or Visual C++ runtime is installed.
set(STRING_SWAP_DEMO_STATIC AUTO CACHE STRING
  "Link the program statically: AUTO where a static C++ program links, ON always, OFF never")
set_property(CACHE STRING_SWAP_DEMO_STATIC PROPERTY STRINGS AUTO ON OFF)

# string_swap_demo_link(TARGET): links TARGET as asked, and sets
# STRING_SWAP_DEMO_PROGRAM_IS_STATIC to whether it is linked statically, and
# STRING_SWAP_DEMO_MUST_BE_STATIC to whether the build's word requires it:
# ON always asks for it, AUTO wherever the static libraries are installed
# (so that a probe broken for another reason fails the package check),
# OFF and the sanitizers never.
function(string_swap_demo_link target)
  # A static program carries the whole of every runtime object it touches;
  # sections nothing refers to are dropped.
  include(CheckLinkerFlag)
  check_linker_flag(CXX -Wl,--gc-sections STRING_SWAP_DEMO_HAVE_GC_SECTIONS)
  if(STRING_SWAP_DEMO_HAVE_GC_SECTIONS)
    target_compile_options(${target} PRIVATE -ffunction-sections -fdata-sections)
    target_link_options(${target} PRIVATE -Wl,--gc-sections)
  endif()

  set(STRING_SWAP_DEMO_PROGRAM_IS_STATIC OFF)
  set(STRING_SWAP_DEMO_MUST_BE_STATIC ON)
  if(STRING_SWAP_DEMO_STATIC STREQUAL "AUTO")
    if(NOT STRING_SWAP_DEMO_SANITIZERS STREQUAL "")
      set(STRING_SWAP_DEMO_MUST_BE_STATIC OFF)
    endif()
  elseif(NOT STRING_SWAP_DEMO_STATIC)
    set(STRING_SWAP_DEMO_MUST_BE_STATIC OFF)
  endif()
  if(WIN32)
    set(STRING_SWAP_DEMO_PROGRAM_IS_STATIC ON)
    if(MSVC)
      set_target_properties(${target} PROPERTIES
        MSVC_RUNTIME_LIBRARY MultiThreaded$<$<CONFIG:Debug>:Debug>)
    endif()
  elseif(STRING_SWAP_DEMO_STATIC STREQUAL "AUTO" AND NOT STRING_SWAP_DEMO_SANITIZERS STREQUAL "")
    message(STATUS "Linking against the shared runtimes: sanitizers need them")
  elseif(STRING_SWAP_DEMO_STATIC STREQUAL "AUTO" OR STRING_SWAP_DEMO_STATIC)
    # The probe keeps the compiler's own words, so that a failure for any
    # reason but missing static libraries is shown, not taken for them.
    try_compile(static_links SOURCE_FROM_CONTENT static-probe.cpp [[
#include <iostream>
#include <string>
int main() { std::cout << std::string("x") << std::endl; }
]]
      LINK_OPTIONS -static
      OUTPUT_VARIABLE probe_output)
    if(static_links)
      set(STRING_SWAP_DEMO_PROGRAM_IS_STATIC ON)
    elseif(probe_output MATCHES "(cannot find|unable to find library|library not found for) -l")
      set(reason "no static C or C++ library")
      set(STRING_SWAP_DEMO_MUST_BE_STATIC OFF)
    else()
      string(REGEX MATCHALL "[^\n]*(error|Error|undefined reference)[^\n]*" errors "${probe_output}")
      list(JOIN errors "\n" errors)
      set(reason "a static C++ program does not link here, though the static libraries may be installed:\n${errors}")
    endif()
    if(static_links)
      # Linked as asked.
    elseif(STRING_SWAP_DEMO_STATIC STREQUAL "AUTO" AND reason MATCHES "^no static")
      message(STATUS "Linking against the shared runtimes: ${reason} (glibc-static and "
                     "libstdc++-static on Fedora)")
    elseif(STRING_SWAP_DEMO_STATIC STREQUAL "AUTO")
      message(WARNING "Linking against the shared runtimes: ${reason}")
    else()
      message(FATAL_ERROR "STRING_SWAP_DEMO_STATIC is ON, but ${reason}\nInstall the static C "
                          "and C++ libraries (glibc-static and libstdc++-static on Fedora), or "
                          "configure with -DSTRING_SWAP_DEMO_STATIC=AUTO")
    endif()
  endif()
  if(STRING_SWAP_DEMO_PROGRAM_IS_STATIC AND NOT MSVC)
    target_link_options(${target} PRIVATE -static)
  endif()
  set(STRING_SWAP_DEMO_PROGRAM_IS_STATIC ${STRING_SWAP_DEMO_PROGRAM_IS_STATIC} PARENT_SCOPE)
  set(STRING_SWAP_DEMO_MUST_BE_STATIC ${STRING_SWAP_DEMO_MUST_BE_STATIC} PARENT_SCOPE)
endfunction()
