# SPDX-License-Identifier: MIT
# Cross-compiles for another Linux architecture with Debian's cross
# compilers (g++-TRIPLE), and runs the program under qemu-user for the
# tests. The preset names the target:
#   STRING_SWAP_DEMO_TRIPLE  the GNU triple, such as aarch64-linux-gnu
#   CMAKE_SYSTEM_PROCESSOR   what uname -m says there, such as aarch64
#   STRING_SWAP_DEMO_QEMU    qemu-user's name for it, such as aarch64
set(CMAKE_SYSTEM_NAME Linux)
if(NOT STRING_SWAP_DEMO_TRIPLE OR NOT STRING_SWAP_DEMO_QEMU)
  message(FATAL_ERROR "linux-cross.cmake needs STRING_SWAP_DEMO_TRIPLE and STRING_SWAP_DEMO_QEMU")
endif()
# The checks' own test projects read this file again, and need them too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES STRING_SWAP_DEMO_TRIPLE STRING_SWAP_DEMO_QEMU)

set(CMAKE_CXX_COMPILER ${STRING_SWAP_DEMO_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${STRING_SWAP_DEMO_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# qemu-user (Debian 13 on), or qemu-user-static (its -static names). -L
# finds the target's dynamic loader and libraries, for a dynamic build.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(STRING_SWAP_DEMO_QEMU_EXECUTABLE
    NAMES qemu-${STRING_SWAP_DEMO_QEMU} qemu-${STRING_SWAP_DEMO_QEMU}-static)
  if(STRING_SWAP_DEMO_QEMU_EXECUTABLE)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${STRING_SWAP_DEMO_QEMU_EXECUTABLE};-L;/usr/${STRING_SWAP_DEMO_TRIPLE}")
  endif()
endif()
