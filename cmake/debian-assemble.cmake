# SPDX-License-Identifier: MIT
# Run by cpack after it has made the .deb. cpack stamps the .deb's own
# members with the time it runs and lists md5sums in the order the file
# system gives. dpkg-deb builds the package again from the same staged files
# and control data, with root as owner, in name order, and with every time
# stamp from SOURCE_DATE_EPOCH.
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

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${root}" "${root}/usr/*")
set(sums "")
foreach(file IN LISTS files)
  file(MD5 "${root}/${file}" sum)
  string(APPEND sums "${sum}  ${file}\n")
endforeach()
file(WRITE "${control}/md5sums" "${sums}")

# Whatever the umask: dpkg-deb demands it of the control folder, and the
# package's root folder becomes the system's own.
file(CHMOD "${root}" "${control}" PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(CHMOD "${control}/control" "${control}/md5sums" PERMISSIONS
  OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  file(REMOVE "${package}")
  execute_process(
    COMMAND "${DPKG_DEB}" --root-owner-group --build "${root}" "${package}"
    OUTPUT_QUIET
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
