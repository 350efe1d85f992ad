# `cmake --build <dir> --target package`: a Debian package installing
# /usr/bin/jostl and its licence. The libraries it needs come from
# dpkg-shlibdeps; Wine's fonts give the windows their designed face.
install(TARGETS jostl RUNTIME DESTINATION bin)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION share/doc/jostl RENAME copyright)
# KWin photographs the screen only for an executable that an installed
# .desktop file names and grants its screenshot interface; a joke is a link to
# /usr/bin/jostl, and KWin judges the executable the process runs.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/jostl.desktop DESTINATION share/applications)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME jostl)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configurable practical joke: a frozen screen and buttons that dodge the mouse")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Freezes the look of the screen and shows a small dialog whose joke buttons jump away from the mouse. "
       "Only Quit works. One INI file named after the executable holds the joke.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The JOSTL developers <jostl-feedback@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-wine)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
