# SPDX-License-Identifier: MIT
# Reads cmake/architectures.txt, the Linux architectures' one table, for the
# cross toolchain file and the build alike.
get_filename_component(STRING_SWAP_DEMO_ARCHITECTURES "${CMAKE_CURRENT_LIST_DIR}/../architectures.txt" ABSOLUTE)

# string_swap_demo_architecture(FIELD VALUE PREFIX): the row whose FIELD
# (DEBIAN, UNAME, ...) is VALUE, as PREFIX_DEBIAN, PREFIX_UNAME and so on,
# each empty where no row has VALUE there or the cell is "-"; and
# PREFIX_KNOWN, every row's FIELD. A row of the wrong shape stops the
# configure.
function(string_swap_demo_architecture field value prefix)
  set(table "${STRING_SWAP_DEMO_ARCHITECTURES}")
  set(columns DEBIAN UNAME QEMU TRIPLE ELF CF_FLAG CF_NOTE)
  list(LENGTH columns count)
  list(FIND columns ${field} at)
  if(at LESS 0)
    message(FATAL_ERROR "${table} has no column ${field}: its columns are ${columns}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${table}")
  file(STRINGS "${table}" rows REGEX "^[^#]")
  set(known "")
  set(found "")
  foreach(row IN LISTS rows)
    string(REPLACE " | " ";" cells "${row}")
    list(LENGTH cells length)
    if(NOT length EQUAL count)
      message(FATAL_ERROR "${table}: the row '${row}' has ${length} cells, not ${count} (${columns})")
    endif()
    list(GET cells ${at} key)
    list(APPEND known "${key}")
    if(key STREQUAL value AND found STREQUAL "")
      set(found "${cells}")
    endif()
  endforeach()
  foreach(column cell IN ZIP_LISTS columns found)
    if(cell STREQUAL "-")
      set(cell "")
    endif()
    set(${prefix}_${column} "${cell}" PARENT_SCOPE)
  endforeach()
  set(${prefix}_KNOWN "${known}" PARENT_SCOPE)
endfunction()
