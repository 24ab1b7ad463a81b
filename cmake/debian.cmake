# SPDX-License-Identifier: MIT
# The Debian package (STRING_SWAP_DEMO_DEBIAN_PACKAGE, the deb preset): the
# program linked against the system's shared runtimes and hardened as Debian
# builds its own packages, installed as Debian policy lays a package out.
if(STRING_SWAP_DEMO_LINKS_STATICALLY)
  message(FATAL_ERROR "A Debian package links against the system's runtimes: "
                      "configure it with -DSTRING_SWAP_DEMO_STATIC=OFF")
endif()
find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
find_program(GZIP_EXECUTABLE gzip REQUIRED)

set(STRING_SWAP_DEMO_DEBIAN_MAINTAINER "string-swap-demo maintainers <maintainers@string-swap-demo.invalid>"
  CACHE STRING "Maintainer field of the Debian package: Name <address>")
set(STRING_SWAP_DEMO_DEBIAN_REVISION 1 CACHE STRING "Debian revision of the package")

# Debian's hardening set, as its own packages get it.
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            "${DPKG_BUILDFLAGS}" --get ${kind}
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}"
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(debian_${kind} UNIX_COMMAND "${flags}")
endforeach()
# dpkg before 1.22 leaves control-flow protection out of hardening=+all.
if(NOT debian_CXXFLAGS MATCHES "-fcf-protection|-mbranch-protection")
  include(CheckCXXCompilerFlag)
  check_cxx_compiler_flag(-fcf-protection STRING_SWAP_DEMO_HAVE_CF_PROTECTION)
  check_cxx_compiler_flag(-mbranch-protection=standard STRING_SWAP_DEMO_HAVE_BRANCH_PROTECTION)
  if(STRING_SWAP_DEMO_HAVE_CF_PROTECTION)
    list(APPEND debian_CXXFLAGS -fcf-protection)
  elseif(STRING_SWAP_DEMO_HAVE_BRANCH_PROTECTION)
    list(APPEND debian_CXXFLAGS -mbranch-protection=standard)
  endif()
endif()
message(STATUS "Debian hardening: ${debian_CPPFLAGS} ${debian_CXXFLAGS} ${debian_LDFLAGS}")
target_compile_options(string-swap-demo PRIVATE ${debian_CPPFLAGS} ${debian_CXXFLAGS})
target_link_options(string-swap-demo PRIVATE ${debian_LDFLAGS})
include(CheckPIESupported)
check_pie_supported()
set_target_properties(string-swap-demo PROPERTIES POSITION_INDEPENDENT_CODE ON)

# The copyright file in Debian's machine-readable format: the licence's
# copyright line, and the text below it indented, blank lines written as " .".
string(REGEX REPLACE "^Copyright \\(c\\) " "" debian_copyright "${STRING_SWAP_DEMO_COPYRIGHT}")
file(READ LICENSE debian_license)
string(REGEX REPLACE "^.*\nCopyright [^\n]*\n" "" debian_license "${debian_license}")
string(STRIP "${debian_license}" debian_license)
string(REPLACE "\n\n" "\n.\n" debian_license "${debian_license}")
string(REPLACE "\n" "\n " debian_license " ${debian_license}")

set(debian_dir "${CMAKE_CURRENT_BINARY_DIR}/debian")
configure_file(packaging/debian/copyright.in "${debian_dir}/copyright" @ONLY)
string(TIMESTAMP STRING_SWAP_DEMO_DEBIAN_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(packaging/debian/changelog.in "${debian_dir}/changelog.Debian" @ONLY)

# Policy wants these compressed; -n keeps gzip's own name and time stamp out.
set(compressed "")
foreach(pair IN ITEMS
    "${debian_dir}/changelog.Debian|changelog.Debian"
    "${CMAKE_SOURCE_DIR}/NEWS.md|changelog"
    "${CMAKE_SOURCE_DIR}/README.md|README.md"
    "${STRING_SWAP_DEMO_MANUAL}|string-swap-demo.1")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 input)
  list(GET pair 1 name)
  set(output "${debian_dir}/gz/${name}")
  add_custom_command(OUTPUT "${output}.gz"
    COMMAND "${CMAKE_COMMAND}" -E copy "${input}" "${output}"
    COMMAND "${GZIP_EXECUTABLE}" -9nf "${output}"
    DEPENDS "${input}"
    VERBATIM)
  list(APPEND compressed "${output}.gz")
endforeach()
add_custom_target(debian-files ALL DEPENDS ${compressed})

install(FILES "${debian_dir}/copyright" "${debian_dir}/gz/changelog.Debian.gz"
              "${debian_dir}/gz/changelog.gz" "${debian_dir}/gz/README.md.gz"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}")
install(FILES "${debian_dir}/gz/string-swap-demo.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES packaging/debian/lintian-overrides
        DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides" RENAME ${PROJECT_NAME})

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE "${STRING_SWAP_DEMO_DEBIAN_REVISION}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${STRING_SWAP_DEMO_DEBIAN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "exchange two strings with std::string::swap and print them")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "string-swap-demo is a small console program that shows the C++ standard
library's string type exchanging the whole contents of two strings of
different lengths through its own member swap. It builds the strings
\"give me\" and \"a cup\", exchanges them, and prints \"a cup\" and
\"give me\" on two lines. It ignores its arguments and environment, never
reads standard input, and reports a failed write with exit status 1.")
# cpack's own .deb stamps its ar members with the time it is made:
# dpkg-deb builds it again from the same files and control data.
set(CPACK_POST_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/debian-assemble.cmake")
set(CPACK_STRING_SWAP_DEMO_STRIP "${CMAKE_STRIP}")
