# SPDX-License-Identifier: MIT
# What the Windows build hands out: the programs.
install(TARGETS tolvexusb-decode RUNTIME DESTINATION .)
