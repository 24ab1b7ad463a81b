# SPDX-License-Identifier: MIT
# Makes the Windows Installer package of the Windows zip's files, with
# packaging/windows/string-swap-demo.wxs, and its SHA-256 file beside it.
#
# usage: cmake -D ZIP=FILE -D VERSION=X.Y.Z -D VENDOR=TEXT -D DESCRIPTION=TEXT -D OUTPUT=FILE.msi -P packaging/msi.cmake
#   run in a folder it may work in (msi/, which stays only on a failure); the times come
#   from SOURCE_DATE_EPOCH, where it is set. VERSION is the product's, so
#   that one zip gives the packages of two versions; VENDOR and DESCRIPTION
#   are what Add/Remove Programs shows as its contact and comments. Signed
#   as packaging/authenticode.cmake says, when a certificate is given.
# exit status: 0 made, 1 refused (FATAL_ERROR: misuse, a tool missing, a zip
#   without one top folder, a file of the zip that the .wxs lacks, an exe
#   without a version resource, or a certificate that cannot sign).
cmake_minimum_required(VERSION 3.25)
foreach(name ZIP VERSION VENDOR DESCRIPTION OUTPUT)
  if(NOT DEFINED ${name})
    # As it stands: a FATAL_ERROR's text is reflowed.
    message(NOTICE "usage: cmake -D ZIP=FILE -D VERSION=X.Y.Z -D VENDOR=TEXT -D DESCRIPTION=TEXT -D OUTPUT=FILE.msi -P packaging/msi.cmake")
    message(FATAL_ERROR "msi.cmake: ${name} is not set")
  endif()
endforeach()
find_program(WIXL wixl REQUIRED)
find_program(MSIBUILD msibuild REQUIRED)
find_program(MSIDUMP msidump REQUIRED)
find_program(UNZIP unzip REQUIRED)
# The summary information's times and the cabinet's are read and written
# as local time.
set(ENV{TZ} UTC)
set(wxs "${CMAKE_CURRENT_LIST_DIR}/windows/string-swap-demo.wxs")
set(work "${CMAKE_CURRENT_BINARY_DIR}/msi")
# No package of an earlier run may stay, should this one fail.
file(REMOVE_RECURSE "${work}" "${OUTPUT}" "${OUTPUT}.sha256")
# Not file(ARCHIVE_EXTRACT): in the C locale it opens no path with a
# non-ASCII letter, and says nothing.
file(MAKE_DIRECTORY "${work}/files")
execute_process(COMMAND "${UNZIP}" -q "${ZIP}" -d "${work}/files" COMMAND_ERROR_IS_FATAL ANY)
file(GLOB top LIST_DIRECTORIES true "${work}/files/*")
list(LENGTH top folders)
if(NOT folders EQUAL 1 OR NOT IS_DIRECTORY "${top}")
  message(FATAL_ERROR "${ZIP} holds no one top folder: ${top}")
endif()

# The .wxs names each file: none of the zip's may be left out.
file(READ "${wxs}" source)
file(GLOB_RECURSE members LIST_DIRECTORIES false RELATIVE "${top}" "${top}/*")
foreach(member IN LISTS members)
  string(FIND "${source}" "Source=\"$(var.SourceDir)/${member}\"" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${wxs} has no File for ${member}, which ${ZIP} holds")
  endif()
endforeach()

# Windows Installer replaces a versioned file by its version, the one in
# its VS_FIXEDFILEINFO, which wixl does not read: the File table is given
# it below. VS_VERSIONINFO's key, L"VS_VERSION_INFO", padded to 32 bits,
# then the fixed part's signature and structure version; the file version
# follows, major.minor and build.revision, 16-bit little-endian halves.
file(READ "${top}/string-swap-demo.exe" exe HEX)
string(REGEX MATCH "560053005f00560045005200530049004f004e005f0049004e0046004f0000000000bd04effe00000100(..)(..)(..)(..)(..)(..)(..)(..)"
  fixed "${exe}")
if(fixed STREQUAL "")
  message(FATAL_ERROR "string-swap-demo.exe in ${ZIP} has no version resource, without which Windows Installer cannot tell a newer one")
endif()
math(EXPR major "0x${CMAKE_MATCH_4}${CMAKE_MATCH_3}")
math(EXPR minor "0x${CMAKE_MATCH_2}${CMAKE_MATCH_1}")
math(EXPR build "0x${CMAKE_MATCH_8}${CMAKE_MATCH_7}")
math(EXPR revision "0x${CMAKE_MATCH_6}${CMAKE_MATCH_5}")

# The product code follows the version, the package code the inputs; both
# are name-based, in the upgrade code's namespace.
string(REGEX MATCH "UpgradeCode=\"([-0-9a-f]+)\"" _ "${source}")
set(upgrade_code "${CMAKE_MATCH_1}")
string(UUID product_code NAMESPACE "${upgrade_code}" NAME "string-swap-demo ${VERSION}" TYPE SHA1 UPPER)
file(SHA256 "${ZIP}" zip_sum)
file(SHA256 "${wxs}" wxs_sum)
string(UUID package_code NAMESPACE "${upgrade_code}" NAME "${VERSION} ${VENDOR} ${DESCRIPTION} ${zip_sum} ${wxs_sum}" TYPE SHA1 UPPER)
# SOURCE_DATE_EPOCH's, where it is set.
string(TIMESTAMP saved "%Y/%m/%d %H:%M:%S" UTC)

# wixl finds a File's Source only by a relative path.
get_filename_component(folder "${top}" NAME)
execute_process(
  COMMAND "${WIXL}" --arch x86 -D "Version=${VERSION}" -D "ProductCode=${product_code}"
          -D "Vendor=${VENDOR}" -D "Description=${DESCRIPTION}" -D "SourceDir=files/${folder}" -o package.msi "${wxs}"
  WORKING_DIRECTORY "${work}"
  COMMAND_ERROR_IS_FATAL ANY)

# wixl 0.101 crashes on <Environment>, so the PATH entry is added here, with
# the actions that write and remove it, at their usual places in the
# sequence. [~]; appends the folder to the system's PATH; the - removes it
# at uninstall. Wine's msiexec leaves the ; it had added, one more after
# each upgrade: an empty entry finds nothing and harms no lookup, which is
# no reason to leave the program off PATH, so the Wine case holds PATH's
# folders, not its bytes.
file(MAKE_DIRECTORY "${work}/tables")
execute_process(COMMAND "${MSIDUMP}" -d "${work}/tables" "${work}/package.msi"
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(WRITE "${work}/tables/Environment.idt"
  "Environment\tName\tValue\tComponent_\r\ns72\tl255\tL255\ts72\r\nEnvironment\tEnvironment\r\n"
  "Path\t=-*PATH\t[~];[INSTALLDIR]\tProgram\r\n")
file(APPEND "${work}/tables/InstallExecuteSequence.idt"
  "RemoveEnvironmentStrings\t\t3300\r\nWriteEnvironmentStrings\t\t5200\r\n")
# wixl writes a random package code and the time it ran.
file(READ "${work}/tables/_SummaryInformation.idt" summary)
string(REGEX REPLACE "\n9\t[^\r\n]*" "\n9\t{${package_code}}" summary "${summary}")
string(REGEX REPLACE "\n(12|13)\t[^\r\n]*" "\n\\1\t${saved}" summary "${summary}")
file(WRITE "${work}/tables/_SummaryInformation.idt" "${summary}")
# The program's version in its row (Version is the fifth column), and no
# hash, which only an unversioned file has.
file(READ "${work}/tables/File.idt" files)
string(REGEX REPLACE "\nProgram\t([^\t]*\t[^\t]*\t[^\t]*)\t[^\t]*\t" "\nProgram\t\\1\t${major}.${minor}.${build}.${revision}\t"
  files "${files}")
file(WRITE "${work}/tables/File.idt" "${files}")
file(READ "${work}/tables/MsiFileHash.idt" hashes)
string(REGEX REPLACE "\nProgram\t[^\n]*" "" hashes "${hashes}")
file(WRITE "${work}/tables/MsiFileHash.idt" "${hashes}")
execute_process(
  COMMAND "${MSIBUILD}" "${work}/package.msi" -i Environment.idt -i InstallExecuteSequence.idt
          -i _SummaryInformation.idt -i File.idt -i MsiFileHash.idt
  WORKING_DIRECTORY "${work}/tables"
  COMMAND_ERROR_IS_FATAL ANY)

# Signed, where the zip's exe was, before its checksum.
include("${CMAKE_CURRENT_LIST_DIR}/authenticode.cmake")
authenticode_sign("${work}/package.msi")
# In the form cpack gives the zip's.
get_filename_component(name "${OUTPUT}" NAME)
file(RENAME "${work}/package.msi" "${OUTPUT}")
file(SHA256 "${OUTPUT}" sum)
file(WRITE "${OUTPUT}.sha256" "${sum}  ${name}\n")
file(REMOVE_RECURSE "${work}")
