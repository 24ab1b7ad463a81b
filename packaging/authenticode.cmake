# SPDX-License-Identifier: MIT
# Authenticode, for a release whose maintainer has a code-signing
# certificate: given STRING_SWAP_DEMO_AUTHENTICODE_CERT (the certificate,
# with its chain, PEM or DER) and STRING_SWAP_DEMO_AUTHENTICODE_KEY (its
# private key, not encrypted) in the environment, cpack signs the exe in
# its staging folder, before the zip is made of it, and packaging/msi.cmake
# signs the .msi made of that zip; with neither set, nothing is signed. The
# signing time is SOURCE_DATE_EPOCH's, so one certificate signs one build to
# the same bytes.
#
# As one of CPACK_PRE_BUILD_SCRIPTS it signs every .exe cpack staged;
# include()d, it gives authenticode_sign(FILE). Either stops with a
# FATAL_ERROR when one variable is set and not the other, a file is
# missing, osslsigncode is not installed, or it cannot sign: the file is
# left as it was, and cpack makes no package of it.
cmake_minimum_required(VERSION 3.25)

function(authenticode_sign file)
  set(cert "$ENV{STRING_SWAP_DEMO_AUTHENTICODE_CERT}")
  set(key "$ENV{STRING_SWAP_DEMO_AUTHENTICODE_KEY}")
  if(cert STREQUAL "" AND key STREQUAL "")
    return()
  endif()
  foreach(name CERT KEY)
    string(TOLOWER "${name}" variable)
    if("${${variable}}" STREQUAL "")
      message(FATAL_ERROR " STRING_SWAP_DEMO_AUTHENTICODE_${name} is not set: signing takes a certificate and its key")
    elseif(NOT EXISTS "${${variable}}")
      message(FATAL_ERROR " STRING_SWAP_DEMO_AUTHENTICODE_${name} names ${${variable}}, which is not here")
    endif()
  endforeach()
  find_program(OSSLSIGNCODE osslsigncode)
  if(NOT OSSLSIGNCODE)
    message(FATAL_ERROR " osslsigncode is not installed (Debian package osslsigncode), and the build is asked to sign")
  endif()
  set(time)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(time -time "$ENV{SOURCE_DATE_EPOCH}")
  endif()
  # Signed beside it and put in its place only whole.
  file(REMOVE "${file}.signed")
  execute_process(
    COMMAND "${OSSLSIGNCODE}" sign -certs "${cert}" -key "${key}" -h sha256 -n string-swap-demo ${time}
            -in "${file}" -out "${file}.signed"
    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    file(REMOVE "${file}.signed")
    # Its first line says why; OpenSSL's stack follows.
    string(REGEX REPLACE "\n.*" "" out "${out}")
    get_filename_component(name "${file}" NAME)
    message(FATAL_ERROR " osslsigncode cannot sign ${name} with ${cert}: ${out}")
  endif()
  file(RENAME "${file}.signed" "${file}")
endfunction()

if(DEFINED CPACK_TEMPORARY_DIRECTORY)
  file(GLOB_RECURSE programs LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*.exe")
  foreach(program IN LISTS programs)
    authenticode_sign("${program}")
  endforeach()
endif()
