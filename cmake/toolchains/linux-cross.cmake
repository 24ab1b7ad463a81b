# SPDX-License-Identifier: MIT
# Cross-compiles for another Linux architecture with Debian's cross
# compilers (g++-TRIPLE), and runs the program under qemu-user for the
# tests. The preset names the target by Debian's name,
# STRING_SWAP_DEMO_ARCH (arm64, ...), whose row of cmake/architectures.txt
# gives the rest.
set(CMAKE_SYSTEM_NAME Linux)
# The checks' own test projects read this file again, and need it too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES STRING_SWAP_DEMO_ARCH)

include("${CMAKE_CURRENT_LIST_DIR}/../modules/architectures.cmake")
string_swap_demo_architecture(DEBIAN "${STRING_SWAP_DEMO_ARCH}" cross)
if(NOT cross_TRIPLE)
  list(JOIN cross_KNOWN ", " known)
  message(FATAL_ERROR "STRING_SWAP_DEMO_ARCH is '${STRING_SWAP_DEMO_ARCH}', which "
                      "${STRING_SWAP_DEMO_ARCHITECTURES} has no row for: it knows ${known}")
endif()
# What uname -m says there, which names the archive.
set(CMAKE_SYSTEM_PROCESSOR ${cross_UNAME})
set(CMAKE_CXX_COMPILER ${cross_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${cross_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# qemu-user (Debian 13 on), or qemu-user-static (its -static names), as
# the row's CPU where qemu's default is another machine. -L finds the
# target's dynamic loader and libraries, for a dynamic build.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(STRING_SWAP_DEMO_QEMU_EXECUTABLE NAMES qemu-${cross_QEMU} qemu-${cross_QEMU}-static)
  if(STRING_SWAP_DEMO_QEMU_EXECUTABLE)
    set(cpu "")
    if(cross_QEMU_CPU)
      set(cpu "-cpu;${cross_QEMU_CPU};")
    endif()
    set(CMAKE_CROSSCOMPILING_EMULATOR "${STRING_SWAP_DEMO_QEMU_EXECUTABLE};${cpu}-L;/usr/${cross_TRIPLE}")
  elseif(STRING_SWAP_DEMO_REQUIRE_TEST_TOOLS AND (NOT DEFINED BUILD_TESTING OR BUILD_TESTING))
    # The tests run the program under it, and must all run (the presets):
    # a misspelt row would otherwise leave them nothing to run it with. A
    # build without tests needs none.
    message(FATAL_ERROR "No CMAKE_CROSSCOMPILING_EMULATOR to run the cross-built program: no qemu-${cross_QEMU} "
                        "or qemu-${cross_QEMU}-static on PATH, as the row ${STRING_SWAP_DEMO_ARCH} of "
                        "${STRING_SWAP_DEMO_ARCHITECTURES}, column QEMU, names it: install the emulator "
                        "(Debian package qemu-user), or mend the row")
  endif()
endif()
