# `cmake --build <dir> --target package`: the Debian package
# jostl_<version>-<revision>_amd64.deb,
# installing /usr/games/jostl, its manual page jostl(6), the desktop entry, the
# Debian changelog and the licence in the machine-readable format. The
# libraries it needs come from dpkg-shlibdeps.
#
# The same commit gives the same .deb byte for byte: file dates are the last
# commit's (SOURCE_DATE_EPOCH), CPack writes the files in sorted order as root
# with fixed modes, and the compressed documents carry no name or date.

# The changelog's top entry names the package's version: the project's
# version and the Debian revision. Its date stands in for the last commit's
# where the source has no history (an unpacked archive).
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_LIST_DIR}/changelog.Debian
             ${CMAKE_CURRENT_LIST_DIR}/jostl.metainfo.xml)
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/changelog.Debian _jostl_changelog)
list(GET _jostl_changelog 0 _jostl_changelog_top)
if(NOT _jostl_changelog_top MATCHES "^jostl \\(([^-]+)-([0-9]+)\\) ")
  message(FATAL_ERROR "cmake/changelog.Debian: the top line names no version: ${_jostl_changelog_top}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "cmake/changelog.Debian's top entry is for ${CMAKE_MATCH_1}, the project is ${PROJECT_VERSION}: "
                      "add an entry for the new version")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CMAKE_MATCH_2})
list(FILTER _jostl_changelog INCLUDE REGEX "^ -- ")
list(GET _jostl_changelog 0 _jostl_signature)
string(REGEX REPLACE "^.*>  " "" _jostl_changelog_date "${_jostl_signature}")
execute_process(COMMAND date -u -d "${_jostl_changelog_date}" +%s
                OUTPUT_VARIABLE _jostl_changelog_epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND date -u -d "${_jostl_changelog_date}" +%Y-%m-%d
                OUTPUT_VARIABLE JOSTL_RELEASE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

# The licence as the machine-readable copyright file: LICENSE's notice and
# text under the format's fields, the text indented, its blank lines as " .".
string(REGEX REPLACE "\n\n" "\n.\n" _jostl_licence_text "${JOSTL_LICENCE_TEXT}")
string(REGEX REPLACE "\n" "\n " _jostl_licence_text " ${_jostl_licence_text}")
set(_jostl_copyright_holder "${JOSTL_COPYRIGHT_HOLDER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The JOSTL developers <${JOSTL_CONTACT}>")
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/debian/copyright CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: JOSTL
Upstream-Contact: ${CPACK_DEBIAN_PACKAGE_MAINTAINER}

Files: *
Copyright: ${_jostl_copyright_holder}
License: Expat
${_jostl_licence_text}
")

configure_file(${CMAKE_CURRENT_LIST_DIR}/jostl.6 ${PROJECT_BINARY_DIR}/debian/jostl.6 @ONLY)

# The software centres' entry, its releases one per changelog entry, newest
# first: the version, the date and the entry's items.
set(JOSTL_APPSTREAM_ID org.example.jostl)
set(JOSTL_RELEASES "")
set(_release_items "")
file(READ ${CMAKE_CURRENT_LIST_DIR}/changelog.Debian _jostl_changelog_lines)
string(REPLACE ";" "\\;" _jostl_changelog_lines "${_jostl_changelog_lines}")
string(REPLACE "\n" ";" _jostl_changelog_lines "${_jostl_changelog_lines}")
foreach(_line IN LISTS _jostl_changelog_lines)
  string(REPLACE "&" "&amp;" _text "${_line}")
  string(REPLACE "<" "&lt;" _text "${_text}")
  string(REPLACE ">" "&gt;" _text "${_text}")
  if(_line MATCHES "^jostl \\(([^-]+)-[0-9]+\\) ")
    set(_release_version ${CMAKE_MATCH_1})
    set(_release_items "")
  elseif(_text MATCHES "^  \\* (.*)$")
    string(APPEND _release_items "</li>\n          <li>${CMAKE_MATCH_1}")
  elseif(_text MATCHES "^    +(.*)$")
    string(APPEND _release_items " ${CMAKE_MATCH_1}")
  elseif(_line MATCHES "^ -- .*>  (.*)$")
    execute_process(COMMAND date -u -d "${CMAKE_MATCH_1}" +%Y-%m-%d
                    OUTPUT_VARIABLE _release_date OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX REPLACE "^</li>\n *" "" _release_items "${_release_items}")
    string(APPEND JOSTL_RELEASES "    <release version=\"${_release_version}\" date=\"${_release_date}\">\n"
                                 "      <description>\n        <ul>\n          ${_release_items}</li>\n"
                                 "        </ul>\n      </description>\n    </release>\n")
  endif()
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/jostl.metainfo.xml
               ${PROJECT_BINARY_DIR}/debian/${JOSTL_APPSTREAM_ID}.metainfo.xml @ONLY)

# Compressed as Debian wants its documents: the most, and without the name
# and date that gzip would otherwise write into the header.
function(jostl_gzip source compressed)
  add_custom_command(OUTPUT ${compressed} COMMAND gzip -9nc ${source} > ${compressed} DEPENDS ${source} VERBATIM)
endfunction()
jostl_gzip(${PROJECT_BINARY_DIR}/debian/jostl.6 ${PROJECT_BINARY_DIR}/debian/jostl.6.gz)
jostl_gzip(${CMAKE_CURRENT_LIST_DIR}/changelog.Debian ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz)
add_custom_target(jostl_package_docs ALL
                  DEPENDS ${PROJECT_BINARY_DIR}/debian/jostl.6.gz ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz)

# Debian puts games in /usr/games and their manual pages in section 6.
install(TARGETS jostl RUNTIME DESTINATION games)
# Stripped as Debian strips: also the compilers' names (.comment).
install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                                      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/games/jostl\" COMMAND_ERROR_IS_FATAL ANY)")
install(FILES ${PROJECT_BINARY_DIR}/debian/jostl.6.gz DESTINATION share/man/man6)
install(FILES ${PROJECT_BINARY_DIR}/debian/copyright ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz
        DESTINATION share/doc/jostl)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides DESTINATION share/lintian/overrides RENAME jostl)
# KWin photographs the screen only for an executable that an installed
# .desktop file names and grants its screenshot interface; a joke is a link to
# /usr/games/jostl, and KWin judges the executable the process runs.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/jostl.desktop DESTINATION share/applications)
install(FILES ${PROJECT_BINARY_DIR}/debian/${JOSTL_APPSTREAM_ID}.metainfo.xml DESTINATION share/metainfo)
# The icon: drawn to scale, and at the sizes menus and panels ask for.
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/jostl.svg DESTINATION share/icons/hicolor/scalable/apps)
foreach(_size 16 22 24 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/jostl-${_size}.png
          DESTINATION share/icons/hicolor/${_size}x${_size}/apps RENAME jostl.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME jostl)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Folders as Debian wants them whatever the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "practical joke: a frozen screen and buttons that dodge the mouse")
# The long description under it: lines of at most 80 characters (CPack
# indents them and writes the empty line as " .").
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
       "JOSTL freezes the look of the screen and shows a small dialog whose joke\n"
       "buttons jump away from the mouse. Only Quit works, optionally starting a\n"
       "configured command.\n"
       "\n"
       "One INI file named after the executable holds the joke: run the program\n"
       "under another name (a link) with a file of that name to make a new joke,\n"
       "and edit it with jostl /Config. Works in X11 and Wayland sessions.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Wine's fonts give the windows their designed face; Qt's Wayland platform
# runs the program natively in a Wayland session, not through Xwayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wine, qt6-wayland")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

# File dates in the package: the last commit's, read when the package is made
# (a builder's own SOURCE_DATE_EPOCH wins). Only the source's own history
# counts: a copy of it lying inside another checkout takes the changelog's.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/CPackSourceDate.cmake CONTENT [=[
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch @_jostl_changelog_epoch@)
  execute_process(COMMAND git -C "@PROJECT_SOURCE_DIR@" rev-parse --show-toplevel
                  OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  file(REAL_PATH "@PROJECT_SOURCE_DIR@" source)
  if(top STREQUAL source)
    execute_process(COMMAND git -C "@PROJECT_SOURCE_DIR@" log -1 --format=%ct
                    OUTPUT_VARIABLE last OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(last MATCHES "^[0-9]+$")
      set(epoch ${last})
    endif()
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()
]=] @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackSourceDate.cmake)
include(CPack)
