# SPDX-License-Identifier: MIT
# What the Windows build hands out, in build-windows/: TolvexUSB-<version>-setup.exe (NSIS,
# packaging/windows/tolvexusb.nsi) and TolvexUSB-<version>-windows.zip, both with the programs,
# README.md and LICENSE.txt.
find_program(TOLVEX_MAKENSIS makensis REQUIRED)
find_program(TOLVEX_ZIP zip REQUIRED)

set(TOLVEX_PUBLISHER Halvorn)
set(package_dir ${CMAKE_BINARY_DIR}/package)
set(stage_name TolvexUSB-${PROJECT_VERSION})
set(stage ${package_dir}/${stage_name})
set(setup ${CMAKE_BINARY_DIR}/TolvexUSB-${PROJECT_VERSION}-setup.exe)
set(zip ${CMAKE_BINARY_DIR}/TolvexUSB-${PROJECT_VERSION}-windows.zip)

set(programs tolvexusb-decode)
if(TARGET tolvexusb)
  list(PREPEND programs tolvexusb)
endif()
set(texts README.md LICENSE.txt)

set(staging COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}
            COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/README.md ${stage}/README.md
            COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/LICENSE ${stage}/LICENSE.txt)
set(staged)
foreach(program ${programs})
  list(APPEND staging COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${program}> ${stage}/)
  list(APPEND staged ${program}.exe)
endforeach()
list(APPEND staged ${texts})

# The installer's part of the build: what it installs, and what its uninstaller removes.
set(install_lines)
set(remove_lines)
set(zipped)
foreach(file ${staged})
  list(APPEND zipped ${stage_name}/${file})
  string(APPEND install_lines "  File \"${stage}/${file}\"\n")
  string(APPEND remove_lines "  Delete \"$INSTDIR\\${file}\"\n")
endforeach()
set(window_line)
if(TARGET tolvexusb)
  set(window_line "!define TOLVEX_WINDOW tolvexusb.exe\n")
endif()
set(setup_build ${package_dir}/build.nsh)
file(GENERATE OUTPUT ${setup_build} CONTENT
"!define TOLVEX_VERSION \"${PROJECT_VERSION}\"
!define TOLVEX_PUBLISHER \"${TOLVEX_PUBLISHER}\"
!define TOLVEX_OUTFILE \"${setup}\"
!define TOLVEX_STAGE \"${stage}\"
${window_line}!macro TolvexInstallFiles
${install_lines}!macroend
!macro TolvexRemoveFiles
${remove_lines}!macroend
")

set(nsi ${PROJECT_SOURCE_DIR}/packaging/windows/tolvexusb.nsi)
add_custom_command(OUTPUT ${setup} ${zip}
  ${staging}
  COMMAND ${TOLVEX_MAKENSIS} -V2 -DTOLVEX_BUILD=${setup_build} ${nsi}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${zip}
  COMMAND ${CMAKE_COMMAND} -E chdir ${package_dir} ${TOLVEX_ZIP} -q -X ${zip} ${zipped}
  DEPENDS ${programs} ${nsi} ${setup_build} ${PROJECT_SOURCE_DIR}/README.md
          ${PROJECT_SOURCE_DIR}/LICENSE
  COMMENT "Windows installer and zip"
  VERBATIM)
add_custom_target(tolvex_windows_package ALL DEPENDS ${setup} ${zip})

if(TOLVEX_BUILD_TESTS)
  string(REPLACE ";" " " program_words "${programs}")
  add_test(NAME Packaging.WindowsInstaller
           COMMAND bash ${PROJECT_SOURCE_DIR}/packaging/windows/installer_test.sh ${setup} ${zip}
                   ${PROJECT_VERSION} ${CMAKE_OBJDUMP} ${program_words}
                   ${CMAKE_CROSSCOMPILING_EMULATOR})
  # It opens the installed window on the screen the window tests use and presses Escape there:
  # never while one of theirs is open, whose dialog would take the key.
  set_tests_properties(Packaging.WindowsInstaller PROPERTIES RESOURCE_LOCK tolvex_windows_tests)
endif()
