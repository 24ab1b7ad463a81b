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
# STRING_SWAP_DEMO_PROGRAM_IS_STATIC to whether it is linked statically.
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
  if(WIN32)
    set(STRING_SWAP_DEMO_PROGRAM_IS_STATIC ON)
    if(MSVC)
      set_target_properties(${target} PROPERTIES
        MSVC_RUNTIME_LIBRARY MultiThreaded$<$<CONFIG:Debug>:Debug>)
    endif()
  elseif(STRING_SWAP_DEMO_STATIC STREQUAL "AUTO" AND NOT STRING_SWAP_DEMO_SANITIZERS STREQUAL "")
    message(STATUS "Linking against the shared runtimes: sanitizers need them")
  elseif(STRING_SWAP_DEMO_STATIC STREQUAL "AUTO" OR STRING_SWAP_DEMO_STATIC)
    include(CheckCXXSourceCompiles)
    set(CMAKE_REQUIRED_LINK_OPTIONS -static)
    set(CMAKE_REQUIRED_QUIET ON)
    check_cxx_source_compiles([[
#include <iostream>
#include <string>
int main() { std::cout << std::string("x") << std::endl; }
]] STRING_SWAP_DEMO_CAN_LINK_STATIC)
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
    unset(CMAKE_REQUIRED_QUIET)
    if(STRING_SWAP_DEMO_CAN_LINK_STATIC)
      set(STRING_SWAP_DEMO_PROGRAM_IS_STATIC ON)
    elseif(STRING_SWAP_DEMO_STATIC STREQUAL "AUTO")
      message(STATUS "Linking against the shared runtimes: a static C++ program does not link "
                     "here (no static C or C++ library)")
    else()
      message(FATAL_ERROR "STRING_SWAP_DEMO_STATIC is ON, but a static C++ program does not link "
                          "here: install the static C and C++ libraries (glibc-static and "
                          "libstdc++-static on Fedora), or configure with -DSTRING_SWAP_DEMO_STATIC=AUTO")
    endif()
  endif()
  if(STRING_SWAP_DEMO_PROGRAM_IS_STATIC AND NOT MSVC)
    target_link_options(${target} PRIVATE -static)
  endif()
  set(STRING_SWAP_DEMO_PROGRAM_IS_STATIC ${STRING_SWAP_DEMO_PROGRAM_IS_STATIC} PARENT_SCOPE)
endfunction()
