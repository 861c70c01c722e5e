# Run by cpack on the staged files before it packs them
# (CPACK_PRE_BUILD_SCRIPTS): a Debian package ships its manual pages
# compressed with gzip -9n.
file(GLOB_RECURSE pages "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*.1")
foreach(page IN LISTS pages)
  if(page MATCHES "/share/man/man1/[^/]+\\.1$")
    execute_process(COMMAND gzip -9nf "${page}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "gzip could not compress ${page}")
    endif()
  endif()
endforeach()
