# SPDX-License-Identifier: MIT
# tolvexusb-decode: files and the live port; with the Linux application also --list-ports and
# --plot.
add_executable(tolvexusb-decode
  decode_main.cpp
  decode_options.h decode_options.cpp
  decode_output.h decode_output.cpp
  decode_writer.h decode_writer.cpp
)
target_include_directories(tolvexusb-decode PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(tolvexusb-decode PRIVATE tolvex_calibration tolvex_meter tolvex_energy tolvex_cli
                      tolvex_history_time)
if(WIN32)
  # Its manifest: UTF-8 as its code page, so that any file name works.
  target_sources(tolvexusb-decode PRIVATE tolvexusb-decode.rc)
  set_source_files_properties(tolvexusb-decode.rc PROPERTIES
    OBJECT_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tolvexusb-decode.exe.manifest)
else()
  target_link_libraries(tolvexusb-decode PRIVATE tolvex_files)
  # The history store: Linux only for now.
  target_sources(tolvexusb-decode PRIVATE decode_history.h decode_history.cpp)
  target_link_libraries(tolvexusb-decode PRIVATE tolvex_history)
  target_compile_definitions(tolvexusb-decode PRIVATE TOLVEX_DECODE_HISTORY)
endif()

# The live port, on the meter session: plain C++, on both systems.
target_sources(tolvexusb-decode PRIVATE
  decode_live.h decode_live.cpp
  decode_live_log.h decode_live_log.cpp
  decode_clock.h decode_clock.cpp
  decode_alarm_log.h decode_alarm_log.cpp
)
target_link_libraries(tolvexusb-decode PRIVATE tolvex_session tolvex_alarms)
target_compile_definitions(tolvexusb-decode PRIVATE TOLVEX_DECODE_PORT)
# The list of serial devices and --plot come from Qt.
if(TOLVEX_BUILD_APP AND NOT WIN32)
  target_sources(tolvexusb-decode PRIVATE
    decode_list_ports.h decode_list_ports.cpp
    # --plot draws with the trend window's chart.
    decode_plot.h decode_plot.cpp
    decode_history_plot.h decode_history_plot.cpp
  )
  target_link_libraries(tolvexusb-decode PRIVATE tolvex_qt_settings tolvex_trend)
  target_compile_definitions(tolvexusb-decode PRIVATE TOLVEX_DECODE_LIST_PORTS TOLVEX_DECODE_PLOT)
endif()
