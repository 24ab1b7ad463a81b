# SPDX-License-Identifier: MIT
# The protections a distribution compiles its programs with (Debian's
# hardening=+all), for the program every build ships: each one where the
# toolchain and the target have it. A protection the packager's own
# CXXFLAGS or LDFLAGS already mention, on or off, is theirs: it is left out
# here, so that their word wins and nothing is given twice.
include(${CMAKE_CURRENT_LIST_DIR}/architectures.cmake)
option(STRING_SWAP_DEMO_HARDENING
  "Compile and link the program with a distribution's protections (stack protector, fortified calls, full RELRO, ...)" ON)

# string_swap_demo_harden(TARGET): TARGET gets the protections, and
# STRING_SWAP_DEMO_HARDENING_FLAGS (in the cache, where the checks of the
# package read it) the list of those it got.
function(string_swap_demo_harden target)
  set(given "")
  # A dynamic program is position-independent, so that it too is loaded at
  # a new address each run, whatever the compiler's default.
  if(STRING_SWAP_DEMO_HARDENING AND NOT WIN32 AND NOT STRING_SWAP_DEMO_PROGRAM_IS_STATIC)
    include(CheckPIESupported)
    check_pie_supported(OUTPUT_VARIABLE pie_output LANGUAGES CXX)
    if(CMAKE_CXX_LINK_PIE_SUPPORTED)
      set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
      list(APPEND given -fPIE -pie)
    endif()
  endif()
  if(STRING_SWAP_DEMO_HARDENING AND NOT MSVC)
    include(CheckCXXCompilerFlag)
    include(CheckCXXSourceCompiles)
    include(CheckLinkerFlag)
    string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
    set(theirs "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}} ${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${config}}")

    # Each entry: compile or link, what marks the protection in the
    # packager's flags, then the flag. Control-flow protection is the
    # architecture's own, as cmake/architectures.txt gives it (Clang takes
    # any such flag anywhere, unused), and Windows has no use for it; there
    # a new address each run (the .exe keeps its relocations for it), and no
    # code run from data.
    set(entries
      "compile@stack-protector@-fstack-protector-strong"
      "compile@stack-clash-protection@-fstack-clash-protection")
    if(WIN32)
      list(APPEND entries "link@dynamicbase@-Wl,--dynamicbase" "link@nxcompat@-Wl,--nxcompat")
    else()
      string_swap_demo_architecture(UNAME "${CMAKE_SYSTEM_PROCESSOR}" arch)
      if(arch_CF_FLAG)
        # -fcf-protection is marked by cf-protection, and so on.
        string(REGEX REPLACE "^-[fm]([^=]+).*$" "\\1" mark "${arch_CF_FLAG}")
        list(APPEND entries "compile@${mark}@${arch_CF_FLAG}")
      endif()
      list(APPEND entries "link@relro@-Wl,-z,relro" "link@-z.(now|lazy)@-Wl,-z,now"
        "link@execstack@-Wl,-z,noexecstack")
    endif()
    foreach(entry IN LISTS entries)
      string(REPLACE "@" ";" entry "${entry}")
      list(GET entry 0 kind)
      list(GET entry 1 mark)
      list(GET entry 2 flag)
      if(theirs MATCHES "${mark}")
        continue()
      endif()
      if(kind STREQUAL "compile")
        string(MAKE_C_IDENTIFIER "STRING_SWAP_DEMO_HAS${flag}" has)
        check_cxx_compiler_flag("${flag}" ${has})
      else()
        string(MAKE_C_IDENTIFIER "STRING_SWAP_DEMO_LINKS${flag}" has)
        check_linker_flag(CXX "${flag}" ${has})
      endif()
      if(NOT ${has})
        continue()
      endif()
      if(kind STREQUAL "compile")
        target_compile_options(${target} PRIVATE "${flag}")
      endif()
      # Where the C library has no stack protector of its own (MinGW-w64),
      # the flag at the link brings GCC's libssp.
      if(kind STREQUAL "link" OR flag MATCHES "^-fstack-protector")
        target_link_options(${target} PRIVATE "${flag}")
      endif()
      list(APPEND given "${flag}")
    endforeach()

    # The highest level of fortified calls the C library gives, which needs
    # an optimized build (glibc warns otherwise).
    if(NOT theirs MATCHES "_FORTIFY_SOURCE")
      foreach(level 3 2 1)
        set(CMAKE_REQUIRED_FLAGS "-O2 -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=${level}")
        set(CMAKE_REQUIRED_QUIET ON)
        string(CONCAT probe [[
#include <cstdio>
#if defined(__USE_FORTIFY_LEVEL)
#define LEVEL __USE_FORTIFY_LEVEL
#elif defined(__MINGW_FORTIFY_LEVEL)
#define LEVEL __MINGW_FORTIFY_LEVEL
#else
#define LEVEL 0
#endif
]] "#if LEVEL < ${level}\n#error this level is not given\n#endif\nint main() { return 0; }\n")
        check_cxx_source_compiles("${probe}" STRING_SWAP_DEMO_FORTIFY_${level})
        if(STRING_SWAP_DEMO_FORTIFY_${level})
          target_compile_options(${target} PRIVATE
            "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=${level}>")
          list(APPEND given "-D_FORTIFY_SOURCE=${level}")
          break()
        endif()
      endforeach()
    endif()
  endif()
  list(JOIN given " " shown)
  if(shown STREQUAL "")
    set(shown "none")
  endif()
  message(STATUS "Protections: ${shown}")
  set(STRING_SWAP_DEMO_HARDENING_FLAGS "${given}" CACHE INTERNAL "The protections the program is built with")
endfunction()
