# SPDX-License-Identifier: MIT
# Linux Release builds, the package's among them, carry Debian's hardening flags as a Debian
# package build would: stack protector, fortified functions, read-only relocations, immediate
# binding.
if(CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT WIN32)
  find_program(TOLVEX_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${TOLVEX_DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
      COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    # The build type keeps choosing optimisation and debug information.
    list(FILTER flags EXCLUDE REGEX "^-(O.*|g)$")
    set(hardening_${kind} ${flags})
  endforeach()
  # Bookworm's dpkg-buildflags does not hand these two out yet; its compiler knows them.
  add_compile_options(${hardening_CPPFLAGS} ${hardening_CXXFLAGS}
                      -fstack-clash-protection -fcf-protection)
  add_link_options(${hardening_LDFLAGS})
endif()
