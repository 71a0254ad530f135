# SPDX-License-Identifier: MIT
# The Linux decoder and simulator, built from the same sources with the host's compiler in
# host/ of the Windows build: the Windows tests compare the Windows decoder with the first and
# feed the Windows programs from the second. Built every time, as the sources may have changed.
include(ExternalProject)
set(TOLVEX_HOST_DIR ${CMAKE_BINARY_DIR}/host)
set(TOLVEX_HOST_DECODER ${TOLVEX_HOST_DIR}/tolvexusb-decode)
set(TOLVEX_HOST_SIM ${TOLVEX_HOST_DIR}/tolvexusb-sim)
ExternalProject_Add(tolvex_host_tools
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${TOLVEX_HOST_DIR}
  CMAKE_GENERATOR Ninja
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVEX_WERROR=ON -DTOLVEX_BUILD_APP=OFF
             -DTOLVEX_BUILD_TESTS=OFF -DTOLVEX_BUILD_BENCH=OFF
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${TOLVEX_HOST_DIR} --target tolvexusb-decode tolvexusb-sim
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${TOLVEX_HOST_DECODER} ${TOLVEX_HOST_SIM}
  INSTALL_COMMAND ""
  USES_TERMINAL_BUILD ON)
