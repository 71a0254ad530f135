# SPDX-License-Identifier: MIT
# What `cmake --install` puts where, and the Debian package that `cpack -G DEB` builds from it.

# Programs, each with its manual page; a program not configured in this build is left out.
set(TOLVEX_MAN_PAGES)
foreach(program tolvexusb tolvexusb-decode tolvexusb-logger tolvexusb-sim)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    # strip leaves the compilers' notes in .comment, which a package has no use for (lintian's
    # binary-has-unneeded-section); Debian's own tools take it out as well.
    if(CMAKE_OBJCOPY AND NOT WIN32)
      install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
          execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\"
            COMMAND_ERROR_IS_FATAL ANY)
        endif()")
    endif()
  endif()
  set(page ${PROJECT_SOURCE_DIR}/packaging/man/${program}.1)
  if(TARGET ${program} AND EXISTS ${page})
    set(packed ${PROJECT_BINARY_DIR}/man/${program}.1.gz)
    # Debian ships manual pages compressed; -n keeps the archive the same from build to build.
    add_custom_command(OUTPUT ${packed}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
      COMMAND gzip -9 -n -c ${page} > ${packed}
      DEPENDS ${page}
      VERBATIM)
    list(APPEND TOLVEX_MAN_PAGES ${packed})
  endif()
endforeach()
if(TOLVEX_MAN_PAGES)
  add_custom_target(tolvex_man_pages ALL DEPENDS ${TOLVEX_MAN_PAGES})
  install(FILES ${TOLVEX_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# The logger's systemd user unit, where systemd looks for the units packages ship. Its program's
# path is the one of the install itself (cpack installs under its own prefix), so it is made then.
if(TARGET tolvexusb-logger)
  install(CODE "
    set(TOLVEX_LOGGER_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    configure_file(${PROJECT_SOURCE_DIR}/packaging/tolvexusb-logger.service.in
                   ${PROJECT_BINARY_DIR}/systemd/tolvexusb-logger.service @ONLY)")
  install(FILES ${PROJECT_BINARY_DIR}/systemd/tolvexusb-logger.service
          DESTINATION lib/systemd/user)
endif()

set(TOLVEX_PACKAGE_MAINTAINER "TolvexUSB maintainers <maintainers@tolvexusb.invalid>"
    CACHE STRING "Maintainer field of the Debian package")
set(TOLVEX_SCREENSHOT_URL "https://tolvexusb.invalid/screenshot.png"
    CACHE STRING "Where software centres fetch the screenshot (docs/screenshot.png) from")

# The menu entry and the software-centre entry share the application's id as their name.
if(TARGET tolvexusb)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/tolvexusb.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications RENAME ${TOLVEX_APP_ID}.desktop)
  # The template's fields when configuring; its releases from CHANGELOG.md when building, so that
  # a new entry needs no new configure.
  set(TOLVEX_METAINFO ${PROJECT_BINARY_DIR}/${TOLVEX_APP_ID}.metainfo.xml)
  set(metainfo_fields ${PROJECT_BINARY_DIR}/metainfo-fields.xml)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/tolvexusb.metainfo.xml.in ${metainfo_fields} @ONLY)
  add_custom_command(OUTPUT ${TOLVEX_METAINFO}
    COMMAND bash ${PROJECT_SOURCE_DIR}/packaging/metainfo_releases.sh
            ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${metainfo_fields} > ${TOLVEX_METAINFO}
    DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/packaging/metainfo_releases.sh
            ${metainfo_fields}
    VERBATIM)
  add_custom_target(tolvex_metainfo ALL DEPENDS ${TOLVEX_METAINFO})
  install(FILES ${TOLVEX_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  set(icon_svg ${PROJECT_SOURCE_DIR}/resources/icons/tolvexusb.svg)
  install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  # Bitmap sizes beside the scalable icon, for menus and themes that want them; rendered only
  # where rsvg-convert is installed (the package build checks that they are there).
  find_program(TOLVEX_RSVG_CONVERT rsvg-convert)
  if(TOLVEX_RSVG_CONVERT)
    set(icon_pngs)
    foreach(size 16 32 48 64 128 256)
      set(icon_dir ${PROJECT_BINARY_DIR}/icons/hicolor/${size}x${size}/apps)
      add_custom_command(OUTPUT ${icon_dir}/tolvexusb.png
        COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_dir}
        COMMAND ${TOLVEX_RSVG_CONVERT} -w ${size} -h ${size} -o ${icon_dir}/tolvexusb.png ${icon_svg}
        DEPENDS ${icon_svg}
        VERBATIM)
      list(APPEND icon_pngs ${icon_dir}/tolvexusb.png)
      install(FILES ${icon_dir}/tolvexusb.png
              DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
    add_custom_target(tolvex_icons ALL DEPENDS ${icon_pngs})
  else()
    message(STATUS "rsvg-convert not found: only the scalable icon is installed")
  endif()
endif()

# Licence and changes where Debian keeps them: a machine-readable copyright file made from
# LICENSE, and CHANGELOG.md as a Debian changelog.
set(TOLVEX_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/tolvexusb)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" copyright_line "${licence}")
set(TOLVEX_COPYRIGHT_HOLDERS ${CMAKE_MATCH_1})
string(REGEX REPLACE "^.*Copyright [^\n]*\n\n" "" licence_text "${licence}")
string(STRIP "${licence_text}" licence_text)
# Continuation lines start with a blank; an empty line is written as " .".
string(REGEX REPLACE "\n\n" "\n.\n" licence_text "${licence_text}")
string(REGEX REPLACE "\n" "\n " TOLVEX_LICENCE_TEXT " ${licence_text}")
# The template's own licence line is for the source tree; the file starts at "Format:".
file(READ ${PROJECT_SOURCE_DIR}/packaging/copyright.in copyright)
string(REGEX REPLACE "^#[^\n]*\n" "" copyright "${copyright}")
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/doc/copyright CONTENT "${copyright}" @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/copyright.in)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
install(FILES ${PROJECT_BINARY_DIR}/doc/copyright DESTINATION ${TOLVEX_DOC_DIR})

set(changelog_gz ${PROJECT_BINARY_DIR}/doc/changelog.gz)
add_custom_command(OUTPUT ${changelog_gz}
  COMMAND bash ${PROJECT_SOURCE_DIR}/packaging/debian_changelog.sh
          ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${TOLVEX_PACKAGE_MAINTAINER} > ${PROJECT_BINARY_DIR}/doc/changelog
  COMMAND gzip -9 -n -f ${PROJECT_BINARY_DIR}/doc/changelog
  DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/packaging/debian_changelog.sh
  VERBATIM)
add_custom_target(tolvex_changelog ALL DEPENDS ${changelog_gz})
install(FILES ${changelog_gz} DESTINATION ${TOLVEX_DOC_DIR})
# The history store's tables, for the tools that read it (the decoder's manual points here).
install(FILES ${PROJECT_SOURCE_DIR}/docs/history.md DESTINATION ${TOLVEX_DOC_DIR})

# The installed texts are checked like code: the desktop entry by the freedesktop validator, each
# manual page against its program's --help.
if(TOLVEX_BUILD_TESTS)
  find_program(TOLVEX_DESKTOP_FILE_VALIDATE desktop-file-validate REQUIRED)
  add_test(NAME Packaging.DesktopEntryIsValid
           COMMAND ${TOLVEX_DESKTOP_FILE_VALIDATE} ${PROJECT_SOURCE_DIR}/packaging/tolvexusb.desktop)
  if(TARGET tolvexusb)
    find_program(TOLVEX_APPSTREAMCLI appstreamcli REQUIRED)
    add_test(NAME Packaging.MetainfoIsValid
             COMMAND ${TOLVEX_APPSTREAMCLI} validate --no-net ${TOLVEX_METAINFO})
  endif()
  # The unit as installed, but starting the program of this build: systemd checks that it can.
  if(TARGET tolvexusb-logger)
    set(TOLVEX_LOGGER_BINDIR ${PROJECT_BINARY_DIR})
    configure_file(${PROJECT_SOURCE_DIR}/packaging/tolvexusb-logger.service.in
                   ${PROJECT_BINARY_DIR}/systemd-test/tolvexusb-logger.service @ONLY)
    add_test(NAME Packaging.LoggerUnitIsValid
             COMMAND bash ${PROJECT_SOURCE_DIR}/packaging/check_user_unit.sh
                     ${PROJECT_BINARY_DIR}/systemd-test/tolvexusb-logger.service)
    set_tests_properties(Packaging.LoggerUnitIsValid PROPERTIES SKIP_RETURN_CODE 77)
  endif()
  foreach(program tolvexusb tolvexusb-decode tolvexusb-logger tolvexusb-sim)
    if(TARGET ${program} AND EXISTS ${PROJECT_SOURCE_DIR}/packaging/man/${program}.1)
      add_test(NAME Packaging.ManPage.${program}
               COMMAND bash ${PROJECT_SOURCE_DIR}/packaging/check_man_page.sh
                       ${PROJECT_SOURCE_DIR}/packaging/man/${program}.1 ${PROJECT_VERSION}
                       $<TARGET_FILE:${program}>)
    endif()
  endforeach()
endif()

set(CPACK_PACKAGE_NAME tolvexusb)
set(CPACK_PACKAGE_VENDOR "TolvexUSB")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "display and logger for a serial volt/ampere meter")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TOLVEX_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# CPack puts the summary first and indents these lines itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "TolvexUSB shows the RMS voltage and current of a volt/ampere meter attached
to a serial port in large type, tells whether the meter is sending and which
ranges and current input it uses, logs readings to a text file at a fixed
period and applies optional calibration factors.

The package also holds tolvexusb-decode, which decodes a captured byte stream
or logs the live port without a screen, tolvexusb-logger, which logs several
meters into the history store as a user service, and tolvexusb-sim, a meter
simulator on a pseudo-terminal.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded as plugins at run time, so dpkg-shlibdeps cannot see it: draws the SVG window icon.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
