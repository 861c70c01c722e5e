# SPDX-License-Identifier: GPL-3.0-or-later
# Run by cpack on the staged files before it packs them
# (CPACK_PRE_BUILD_SCRIPTS): a Debian package ships its manual pages and its
# changelog.Debian compressed with gzip -9n (no name, no time stamp).
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file IN LISTS staged)
  if(file MATCHES "/share/man/man1/[^/]+\\.1$" OR file MATCHES "/share/doc/ostrel/changelog\\.Debian$")
    execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "gzip could not compress ${file}")
    endif()
  endif()
endforeach()
