# SPDX-License-Identifier: MIT
# What developers ask of their own builds, added to the project's targets
# only, beside whatever CXXFLAGS and LDFLAGS bring: strict warnings, and
# sanitizers. Neither is on in a plain build.
option(STRING_SWAP_DEMO_WARNINGS "Compile the project's own code with strict warnings" OFF)
set(STRING_SWAP_DEMO_SANITIZERS "" CACHE STRING
  "Sanitizers to build the program with, as -fsanitize= names them (for example address,undefined)")

# Kept in the cache, where checks of the build read them.
set(STRING_SWAP_DEMO_WARNING_FLAGS -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow
  -Wold-style-cast -Wformat=2 -Wnull-dereference CACHE INTERNAL
  "The strict warnings of GCC and Clang that STRING_SWAP_DEMO_WARNINGS adds")

# string_swap_demo_warnings(TARGET): TARGET gets the warnings asked for.
function(string_swap_demo_warnings target)
  if(NOT STRING_SWAP_DEMO_WARNINGS)
    return()
  endif()
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /permissive-)
  else()
    target_compile_options(${target} PRIVATE ${STRING_SWAP_DEMO_WARNING_FLAGS})
  endif()
endfunction()

# string_swap_demo_sanitizers(TARGET): TARGET is compiled and linked with the
# sanitizers asked for.
function(string_swap_demo_sanitizers target)
  if(STRING_SWAP_DEMO_SANITIZERS STREQUAL "")
    return()
  endif()
  if(MSVC)
    message(FATAL_ERROR "STRING_SWAP_DEMO_SANITIZERS is for GCC and Clang")
  endif()
  set(sanitizer_flags "-fsanitize=${STRING_SWAP_DEMO_SANITIZERS}" -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
  target_compile_options(${target} PRIVATE ${sanitizer_flags})
  target_link_options(${target} PRIVATE ${sanitizer_flags})
endfunction()
