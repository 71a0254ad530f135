// SPDX-License-Identifier: MIT
#include "tools/decode_list_ports.h"

#include <cstdio>

#include "app/serial_device_list.h"
#include "tools/decode_output.h"

// Prints the serial devices on standard output, while the notice of an empty list and the notes
// about ports go to standard error, so a pipe receives device lines only. An empty list is no
// failure: the status is still 0 if the flush succeeds.
int ListPorts() {
    const std::vector<SerialDevice> devices = ListSerialDevices();
    if (devices.empty()) {
        std::fputs("tolvexusb-decode: no serial devices found\n", stderr);
    }
    for (const std::string& note : PortsLeadingToNoSerialDevice()) {
        std::fprintf(stderr, "tolvexusb-decode: %s\n", note.c_str());
    }
    CStandardOutput output;
    for (const SerialDevice& device : devices) {
        if (!output.Intact()) {
            break;
        }
        std::printf("%s\n", FormatSerialDevice(device).c_str());
    }
    return output.Flush() ? 0 : output.FailureStatus();
}
