# SPDX-License-Identifier: MIT
# tolvexusb-sim: the meter simulator on a pseudo-terminal. Plain C++ and POSIX, no Qt.
add_library(tolvex_sim STATIC
  frame_encoder.h frame_encoder.cpp
  sim_options.h sim_options.cpp
  sim_line.h sim_line.cpp
  sim_source.h sim_source.cpp
  sim_sender.h sim_sender.cpp
)
target_include_directories(tolvex_sim PUBLIC ${PROJECT_SOURCE_DIR})
# The port links sit in the program's configuration folder.
target_link_libraries(tolvex_sim PUBLIC tolvex_meter tolvex_port tolvex_cli util)

add_executable(tolvexusb-sim sim_main.cpp)
target_link_libraries(tolvexusb-sim PRIVATE tolvex_sim tolvex_files)
