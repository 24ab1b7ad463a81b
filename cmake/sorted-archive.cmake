# SPDX-License-Identifier: MIT
# Run by cpack after it has made the archive. cpack adds the staged files in
# the order the file system lists them, which is creation order on ext4 and
# the reverse on tmpfs, so the same files could give two archives. This makes
# the archive again from the same staged files in name order. Member times
# come from SOURCE_DATE_EPOCH, as in cpack's own archive.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.zip$")
    set(flags cf)
    set(format zip)
  elseif(package MATCHES "\\.tar\\.gz$")
    set(flags czf)
    set(format paxr)
  else()
    message(FATAL_ERROR "No sorted form for ${package}")
  endif()
  # Folders are not listed: an archiver given one adds its entries in the
  # file system's order again. Extracting makes them as it needs them.
  file(GLOB_RECURSE members LIST_DIRECTORIES false RELATIVE "${CPACK_TOPLEVEL_DIRECTORY}"
    "${CPACK_TEMPORARY_DIRECTORY}/*")
  list(SORT members)
  list(JOIN members "\n" listing)
  set(listing_file "${CPACK_TOPLEVEL_DIRECTORY}/sorted-members.txt")
  file(WRITE "${listing_file}" "${listing}\n")
  file(REMOVE "${package}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E tar ${flags} "${package}" --format=${format}
            "--files-from=${listing_file}"
    WORKING_DIRECTORY "${CPACK_TOPLEVEL_DIRECTORY}"
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
