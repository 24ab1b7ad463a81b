# SPDX-License-Identifier: MIT
# Run by cpack after it has made the archive, which names the builder as the
# owner of every member and lists the staged files in the order the file
# system does (creation order on ext4, the reverse on tmpfs). This makes the
# archive again from the same staged files: in name order (the order of the
# list given to the archiver, which is told not to recurse), without folder
# entries, owned by 0/0 (so that `sudo tar x` leaves no stranger's uid) and
# with every time from SOURCE_DATE_EPOCH. GNU tar and Info-ZIP's zip do that
# themselves; where they are missing, cpack's own archive stays.
file(GLOB_RECURSE members LIST_DIRECTORIES false RELATIVE "${CPACK_TOPLEVEL_DIRECTORY}"
  "${CPACK_TEMPORARY_DIRECTORY}/*")
list(SORT members)
list(JOIN members "\n" listing)
set(listing_file "${CPACK_TOPLEVEL_DIRECTORY}/sorted-members.txt")
file(WRITE "${listing_file}" "${listing}\n")

find_program(GNU_TAR NAMES gtar gnutar tar)
find_program(GZIP_EXECUTABLE gzip)
find_program(ZIP_EXECUTABLE zip)
find_program(TOUCH_EXECUTABLE touch)
if(GNU_TAR)
  execute_process(COMMAND "${GNU_TAR}" --version OUTPUT_VARIABLE tar_version ERROR_QUIET)
  if(NOT tar_version MATCHES "GNU tar")
    set(GNU_TAR "")
  endif()
endif()

set(epoch "$ENV{SOURCE_DATE_EPOCH}")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.tar\\.gz$" AND GNU_TAR AND GZIP_EXECUTABLE)
    set(mtime "")
    if(NOT epoch STREQUAL "")
      set(mtime "--mtime=@${epoch}")
    endif()
    execute_process(
      COMMAND "${GNU_TAR}" --create --format=gnu --no-recursion
              --owner=0 --group=0 --numeric-owner ${mtime} "--files-from=${listing_file}"
      COMMAND "${GZIP_EXECUTABLE}" -9n
      WORKING_DIRECTORY "${CPACK_TOPLEVEL_DIRECTORY}"
      OUTPUT_FILE "${package}.part"
      COMMAND_ERROR_IS_FATAL ANY)
  elseif(package MATCHES "\\.zip$" AND ZIP_EXECUTABLE AND (epoch STREQUAL "" OR TOUCH_EXECUTABLE))
    # A zip member's time is the file's own, in local time (TZ is UTC here);
    # -X leaves out the Unix owner and the extra time fields.
    if(NOT epoch STREQUAL "")
      execute_process(COMMAND "${TOUCH_EXECUTABLE}" -d "@${epoch}" ${members}
        WORKING_DIRECTORY "${CPACK_TOPLEVEL_DIRECTORY}" COMMAND_ERROR_IS_FATAL ANY)
    endif()
    file(REMOVE "${package}.part")
    execute_process(
      COMMAND "${ZIP_EXECUTABLE}" -q -X -D -9 "${package}.part" -@
      WORKING_DIRECTORY "${CPACK_TOPLEVEL_DIRECTORY}"
      INPUT_FILE "${listing_file}"
      COMMAND_ERROR_IS_FATAL ANY)
  else()
    message(WARNING "${package} stays as cpack made it: owned by the builder, in the file "
                    "system's order (GNU tar and gzip, or zip and touch, are missing)")
    continue()
  endif()
  file(RENAME "${package}.part" "${package}")
endforeach()
