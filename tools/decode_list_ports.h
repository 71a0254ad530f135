// SPDX-License-Identifier: MIT
#pragma once
// tolvexusb-decode --list-ports: which adapter is which, and which port number opens it.

// Prints one line per serial device present; returns the exit status.
int ListPorts();
