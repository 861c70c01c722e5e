# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package of the suite (cpack -G DEB, see scripts/package.sh): what
# `cmake --install` puts in place, under /usr, with the libraries the
# programs link found by dpkg-shlibdeps.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ostrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The Debian revision comes from the newest entry of doc/debian/changelog,
# whose upstream version must be the project's.
file(STRINGS ${PROJECT_SOURCE_DIR}/doc/debian/changelog OSTREL_CHANGELOG_HEAD LIMIT_COUNT 1)
if(NOT OSTREL_CHANGELOG_HEAD MATCHES "^ostrel \\(([^-)]+)-([^)]+)\\) ")
  message(FATAL_ERROR "doc/debian/changelog: the first line is not \"ostrel (VERSION-REVISION) ...\"")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "doc/debian/changelog's newest entry is ${CMAKE_MATCH_1}, the project is ${PROJECT_VERSION}")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CMAKE_MATCH_2})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/compress-package-docs.cmake)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "DVD subtitle tools for .sup and VobSub streams")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Five console programs for DVD sub-picture subtitles:\n"
  "OstrelEncode turns timed subtitle text or SubRip files into a .sup\n"
  "stream, OstrelDecode turns a stream back into text and bitmaps,\n"
  "OstrelHTML describes every block of a stream in an HTML page,\n"
  "OstrelVobSub converts between .sup and VobSub (.idx and .sub), and\n"
  "OstrelOCR reads the text of the pictures and writes it as SubRip.")
string(JOIN "" CPACK_DEBIAN_PACKAGE_DESCRIPTION ${CPACK_DEBIAN_PACKAGE_DESCRIPTION})

set(OSTREL_PACKAGE_MAINTAINER "Ostrel developers <developers@ostrel.invalid>"
  CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${OSTREL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${OSTREL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VENDOR "Ostrel developers")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from dpkg-shlibdeps. OstrelOCR reads English unless told
# otherwise; OstrelEncode draws with the faces fontconfig finds for Arial
# and for what that face lacks.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "tesseract-ocr-eng")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2 | fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "mkvtoolnix")

# cpack builds the "preinstall" target before it installs; without this it
# would build everything (tests, benchmarks) first. `cmake --install` never
# builds: build the programs before installing.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

include(CPack)
