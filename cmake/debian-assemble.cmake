# SPDX-License-Identifier: MIT
# Run by cpack after it has made the .deb. cpack stamps the .deb's own
# members with the time it runs, and its md5sums and installed size depend
# on the file system it staged the files on. dpkg-deb builds the package
# again from the same staged files and control data, with root as owner, in
# name order, and with every time stamp from SOURCE_DATE_EPOCH.
find_program(DPKG_DEB dpkg-deb REQUIRED)
set(root "${CPACK_TEMPORARY_DIRECTORY}")
set(control "${root}/DEBIAN")
file(MAKE_DIRECTORY "${control}")
file(RENAME "${root}/control" "${control}/control")
file(REMOVE "${root}/md5sums" "${root}/debian-binary" "${root}/control.tar.gz" "${root}/data.tar.gz")

# Stripped as Debian strips its own programs: the compiler's version notes
# too, which a plain strip keeps.
file(GLOB programs "${root}/usr/bin/*")
foreach(program IN LISTS programs)
  execute_process(
    COMMAND "${CPACK_STRING_SWAP_DEMO_STRIP}" --remove-section=.comment --remove-section=.note "${program}"
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# Modes as Debian sets them whatever the umask was (dpkg-deb insists on the
# control folder's); md5sums in name order; the installed size as
# dpkg-gencontrol counts it: each file's size in KiB rounded up, one KiB a
# folder. cpack counts the file system's own folder sizes, which differ
# between file systems.
set(dir_mode OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(file_mode OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${root}" "${root}/usr" "${root}/usr/*")
set(sums "")
set(kib 0)
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${root}/${entry}")
    file(CHMOD "${root}/${entry}" PERMISSIONS ${dir_mode})
    math(EXPR kib "${kib} + 1")
    continue()
  endif()
  if(entry MATCHES "^usr/bin/")
    file(CHMOD "${root}/${entry}" PERMISSIONS ${dir_mode})
  else()
    file(CHMOD "${root}/${entry}" PERMISSIONS ${file_mode})
  endif()
  file(MD5 "${root}/${entry}" sum)
  string(APPEND sums "${sum}  ${entry}\n")
  file(SIZE "${root}/${entry}" bytes)
  math(EXPR kib "${kib} + (${bytes} + 1023) / 1024")
endforeach()
file(WRITE "${control}/md5sums" "${sums}")
file(READ "${control}/control" fields)
string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${kib}\n" fields "${fields}")
file(WRITE "${control}/control" "${fields}")
file(CHMOD "${root}" "${control}" PERMISSIONS ${dir_mode})
file(CHMOD "${control}/control" "${control}/md5sums" PERMISSIONS ${file_mode})

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  file(REMOVE "${package}")
  execute_process(
    COMMAND "${DPKG_DEB}" --root-owner-group --build "${root}" "${package}"
    OUTPUT_QUIET
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
