# SPDX-License-Identifier: MIT
# tolvex_add_test(<name> <source>... LINK <library>... [RUNS <MACRO>=<target>...]
#                 [DEFINES <definition>...] [ENVIRONMENT <NAME>=<value>] [OFFSCREEN]
#                 [ONE_AT_A_TIME])
#
# One GoogleTest program in build/tests/, each of its cases a CTest test. RUNS names the programs
# (or the preloaded module) the test starts: MACRO holds the path to the target's file, and the
# target is built first. DEFINES are further compile definitions; ENVIRONMENT is one variable set
# for every case when it runs. ONE_AT_A_TIME runs the program's cases one after the other, for
# cases that share something of the machine's (Wine's registry and ports). OFFSCREEN is for Qt
# widget tests: their cases are listed when CTest runs rather than at build time, and run on the
# offscreen platform. Cross-built test programs are listed when CTest runs too, under the
# emulator (Wine), which the build itself does not need.
function(tolvex_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "OFFSCREEN;ONE_AT_A_TIME" "" "LINK;RUNS;DEFINES;ENVIRONMENT")
  # gtest_discover_tests splits a list given as one property's value, so a second variable would
  # be taken for a property's name and the properties after it (the lock) would be lost unseen.
  list(LENGTH arg_ENVIRONMENT environment_count)
  if(environment_count GREATER 1 OR (arg_OFFSCREEN AND environment_count GREATER 0))
    message(FATAL_ERROR "tolvex_add_test(${name}): one ENVIRONMENT variable at most, none with "
                        "OFFSCREEN; pass the others as DEFINES")
  endif()
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  # A test program's files share most of what they include and instantiate (GoogleTest's above
  # all): compiled as one batch, that is done once instead of once per file. clang-tidy checks
  # the batches too (scripts/lint.sh), each file's findings shown as its own; a batch names its
  # files by #include, which is meant here. A file whose helpers are named as another's of the
  # same program stays out of the batch (SKIP_UNITY_BUILD_INCLUSION in its folder's list).
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${TOLVEX_UNITY_TESTS}
    UNITY_BUILD_CODE_BEFORE_INCLUDE "// NOLINTNEXTLINE(bugprone-suspicious-include)")
  target_link_libraries(${name} PRIVATE ${arg_LINK})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE ${arg_DEFINES})
  foreach(run ${arg_RUNS})
    string(REPLACE "=" ";" run ${run})
    list(GET run 0 macro)
    list(GET run 1 target)
    target_compile_definitions(${name} PRIVATE ${macro}="$<TARGET_FILE:${target}>")
    add_dependencies(${name} ${target})
  endforeach()
  # A parameterised case is named by its suite's name generator alone: CMake would otherwise add
  # the printed parameter, hundreds of characters of it.
  if(arg_OFFSCREEN)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
                         PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  elseif(CMAKE_CROSSCOMPILING)
    set(lock "")
    if(arg_ONE_AT_A_TIME)
      set(lock RESOURCE_LOCK ${name})
    endif()
    # A fresh Wine prefix takes a while to start.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES
                         PROPERTIES ENVIRONMENT "${arg_ENVIRONMENT}" ${lock})
  elseif(arg_ENVIRONMENT)
    gtest_discover_tests(${name} NO_PRETTY_VALUES PROPERTIES ENVIRONMENT "${arg_ENVIRONMENT}")
  else()
    gtest_discover_tests(${name} NO_PRETTY_VALUES)
  endif()
endfunction()
