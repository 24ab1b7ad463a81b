# SPDX-License-Identifier: MIT
# Reads cmake/architectures.txt, the Linux architectures' one table, for the
# cross toolchain file and the build alike, through its one reader,
# packaging/architecture, which names its columns.
get_filename_component(STRING_SWAP_DEMO_ARCHITECTURES "${CMAKE_CURRENT_LIST_DIR}/../architectures.txt" ABSOLUTE)
get_filename_component(STRING_SWAP_DEMO_ARCHITECTURE_READER "${CMAKE_CURRENT_LIST_DIR}/../../packaging/architecture" ABSOLUTE)

# string_swap_demo_architecture(KEY VALUE PREFIX): the row whose KEY
# (DEBIAN, UNAME or TRIPLE) is VALUE, as PREFIX_DEBIAN, PREFIX_UNAME and so
# on, each empty where no row has VALUE there or the cell is "-"; and,
# where none has, PREFIX_KNOWN, every row's KEY. A table the reader refuses
# stops the configure with its line.
function(string_swap_demo_architecture key value prefix)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${STRING_SWAP_DEMO_ARCHITECTURES}" "${STRING_SWAP_DEMO_ARCHITECTURE_READER}")
  set(reader "${STRING_SWAP_DEMO_ARCHITECTURE_READER}")
  execute_process(COMMAND "${reader}" "${key}" "${value}"
    OUTPUT_VARIABLE row ERROR_VARIABLE error RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(known "")
  if(status EQUAL 0 AND row MATCHES "(^|\n)${key}=(\n|$)")
    execute_process(COMMAND "${reader}" "${key}"
      OUTPUT_VARIABLE known ERROR_VARIABLE error RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  if(NOT status EQUAL 0)
    string(STRIP "${error}" error)
    if(error STREQUAL "")
      set(error "${reader}: ${status}")
    endif()
    message(FATAL_ERROR "${error}")
  endif()
  string(REPLACE "\n" ";" row "${row}")
  string(REPLACE "\n" ";" known "${known}")
  foreach(cell IN LISTS row)
    string(REGEX MATCH "^([A-Z_]+)=(.*)$" cell "${cell}")
    set(${prefix}_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}" PARENT_SCOPE)
  endforeach()
  set(${prefix}_KNOWN "${known}" PARENT_SCOPE)
endfunction()
