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
set(STRING_SWAP_DEMO_PIE AUTO CACHE STRING
  "Link a static program as a static PIE: AUTO where one links and runs, ON always, OFF never")
set_property(CACHE STRING_SWAP_DEMO_PIE PROPERTY STRINGS AUTO ON OFF)

# What the link probes build: a C++ program that prints with the runtimes the
# program uses, std::string and std::cout.
set(string_swap_demo_probe [[
#include <iostream>
#include <string>
int main() { std::cout << std::string("x") << std::endl; }
]])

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
    # In the C locale, whose words the output is matched against.
    set(user_lc_all "$ENV{LC_ALL}")
    set(ENV{LC_ALL} C)
    try_compile(static_links SOURCE_FROM_CONTENT static-probe.cpp "${string_swap_demo_probe}"
      LINK_OPTIONS -static
      OUTPUT_VARIABLE probe_output)
    set(ENV{LC_ALL} "${user_lc_all}")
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
  set(STRING_SWAP_DEMO_PROGRAM_IS_PIE "")
  if(STRING_SWAP_DEMO_PROGRAM_IS_STATIC AND NOT WIN32)
    string_swap_demo_static_pie(link_options)
    target_link_options(${target} PRIVATE ${link_options})
    if(STRING_SWAP_DEMO_PROGRAM_IS_PIE)
      set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    endif()
  elseif(STRING_SWAP_DEMO_PROGRAM_IS_STATIC AND NOT MSVC)
    target_link_options(${target} PRIVATE -static)
  endif()
  foreach(variable STRING_SWAP_DEMO_PROGRAM_IS_STATIC STRING_SWAP_DEMO_MUST_BE_STATIC STRING_SWAP_DEMO_PROGRAM_IS_PIE)
    set(${variable} ${${variable}} PARENT_SCOPE)
  endforeach()
endfunction()

# string_swap_demo_static_pie(OPTIONS): the link options of a static program,
# in OPTIONS, and STRING_SWAP_DEMO_PROGRAM_IS_PIE. A static PIE starts at a
# new address each run (ASLR), and registers no frame tables at start-up as
# -static's crtbeginT.o does, which newer libgcc (GCC 13 on) makes slow;
# packed relative relocations halve what it relocates instead. Each is kept
# only where a probe links and runs, a cross build's under its emulator.
function(string_swap_demo_static_pie options)
  set(chosen -static)
  set(pie OFF)
  set(reason "")
  # A static PIE starts from the C library's rcrt1.o: without it, none links.
  if(STRING_SWAP_DEMO_PIE)
    separate_arguments(flags UNIX_COMMAND "${CMAKE_CXX_FLAGS}")
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} ${flags} -print-file-name=rcrt1.o
      OUTPUT_VARIABLE rcrt1 OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT STRING_SWAP_DEMO_PIE)
    # OFF: asked for -static.
  elseif(NOT IS_ABSOLUTE "${rcrt1}")
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} ${flags} -dumpmachine
      OUTPUT_VARIABLE triple OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    set(reason "no rcrt1.o in ${triple}'s C library")
  elseif(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(reason "no CMAKE_CROSSCOMPILING_EMULATOR to run a static PIE probe")
  else()
    foreach(candidate "-static-pie;-Wl,-z,pack-relative-relocs" "-static-pie")
      string(MAKE_C_IDENTIFIER "STRING_SWAP_DEMO_RUNS_${candidate}" cached)
      if(NOT DEFINED ${cached})
        # A linker that ignores an option says so, in the C locale's words
        # (aarch64's binutils 2.40 ignores -z pack-relative-relocs).
        set(user_lc_all "$ENV{LC_ALL}")
        set(ENV{LC_ALL} C)
        try_run(runs links SOURCE_FROM_CONTENT static-pie-probe.cpp "${string_swap_demo_probe}"
          COMPILE_DEFINITIONS -fPIE
          LINK_OPTIONS ${candidate}
          COMPILE_OUTPUT_VARIABLE compile_output
          RUN_OUTPUT_VARIABLE run_output)
        set(ENV{LC_ALL} "${user_lc_all}")
        set(works OFF)
        if(links AND runs EQUAL 0 AND run_output STREQUAL "x\n" AND NOT compile_output MATCHES "warning: -z [^ ]+ ignored")
          set(works ON)
        endif()
        set(${cached} ${works} CACHE INTERNAL "Whether a static C++ program linked with ${candidate} runs")
      endif()
      if(${cached})
        set(chosen ${candidate})
        set(pie ON)
        break()
      endif()
    endforeach()
    if(NOT pie)
      set(reason "no static PIE probe links and runs")
    endif()
  endif()
  if(reason STREQUAL "")
    list(JOIN chosen " " shown)
    message(STATUS "Linking statically for ${CMAKE_SYSTEM_PROCESSOR}: ${shown}")
  elseif(STRING_SWAP_DEMO_PIE STREQUAL "AUTO")
    message(STATUS "Linking statically for ${CMAKE_SYSTEM_PROCESSOR}: ${reason}: linking with -static")
  else()
    message(FATAL_ERROR "STRING_SWAP_DEMO_PIE is ON, but ${reason} for ${CMAKE_SYSTEM_PROCESSOR}: "
                        "configure with -DSTRING_SWAP_DEMO_PIE=AUTO to link with -static")
  endif()
  set(${options} ${chosen} PARENT_SCOPE)
  set(STRING_SWAP_DEMO_PROGRAM_IS_PIE ${pie} PARENT_SCOPE)
endfunction()
