# SPDX-License-Identifier: MIT
# What `cmake --install` puts where, and the Debian package that `cpack -G DEB` builds from it.

# Programs, each with its manual page; a program not configured in this build is left out.
set(TOLVEX_MAN_PAGES)
foreach(program tolvexusb tolvexusb-decode tolvexusb-sim)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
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

if(TARGET tolvexusb)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/tolvexusb.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/tolvexusb.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

# The installed texts are checked like code: the desktop entry by the freedesktop validator, each
# manual page against its program's --help.
if(TOLVEX_BUILD_TESTS)
  find_program(TOLVEX_DESKTOP_FILE_VALIDATE desktop-file-validate REQUIRED)
  add_test(NAME Packaging.DesktopEntryIsValid
           COMMAND ${TOLVEX_DESKTOP_FILE_VALIDATE} ${PROJECT_SOURCE_DIR}/packaging/tolvexusb.desktop)
  foreach(program tolvexusb tolvexusb-decode tolvexusb-sim)
    if(TARGET ${program} AND EXISTS ${PROJECT_SOURCE_DIR}/packaging/man/${program}.1)
      add_test(NAME Packaging.ManPage.${program}
               COMMAND bash ${PROJECT_SOURCE_DIR}/packaging/check_man_page.sh
                       ${PROJECT_SOURCE_DIR}/packaging/man/${program}.1 ${PROJECT_VERSION}
                       $<TARGET_FILE:${program}>)
    endif()
  endforeach()
endif()

set(TOLVEX_PACKAGE_MAINTAINER "TolvexUSB maintainers <maintainers@tolvexusb.invalid>"
    CACHE STRING "Maintainer field of the Debian package")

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
or logs the live port without a screen, and tolvexusb-sim, a meter simulator
on a pseudo-terminal.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded as plugins at run time, so dpkg-shlibdeps cannot see it: draws the SVG window icon.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
