# SPDX-License-Identifier: MIT
# What developers ask of their own builds, added to the project's targets
# only, beside whatever CXXFLAGS and LDFLAGS bring: strict warnings, and
# sanitizers. Neither is on in a plain build.
option(STRING_SWAP_DEMO_WARNINGS "Compile the project's own code with strict warnings" OFF)
set(STRING_SWAP_DEMO_SANITIZERS "" CACHE STRING
  "Sanitizers to build the program with, as -fsanitize= names them (for example address,undefined)")

# string_swap_demo_developer_flags(TARGET): TARGET gets the warnings asked for.
function(string_swap_demo_developer_flags target)
  if(NOT STRING_SWAP_DEMO_WARNINGS)
    return()
  endif()
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /permissive-)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wconversion
      -Wsign-conversion -Wshadow -Wold-style-cast -Wformat=2 -Wnull-dereference)
  endif()
endfunction()

if(NOT STRING_SWAP_DEMO_SANITIZERS STREQUAL "")
  if(MSVC)
    message(FATAL_ERROR "STRING_SWAP_DEMO_SANITIZERS is for GCC and Clang")
  endif()
  set(sanitizer_flags "-fsanitize=${STRING_SWAP_DEMO_SANITIZERS}" -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
  target_compile_options(string-swap-demo PRIVATE ${sanitizer_flags})
  target_link_options(string-swap-demo PRIVATE ${sanitizer_flags})
endif()
