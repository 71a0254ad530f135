// SPDX-License-Identifier: MIT
#pragma once
// The serial devices present, to tell which adapter is the meter's and which port opens it.

#include <string>
#include <vector>

struct SerialDevice {
    std::string path;        // the device, e.g. /dev/ttyUSB0
    std::string stableName;  // its /dev/serial/by-id name, which stays the same in any USB socket
    std::string description;
    std::string manufacturer;
    int vendorId = -1;  // USB identifiers, -1 when not a USB device
    int productId = -1;
    std::string serialNumber;
    std::vector<int> ports;  // the port numbers (1..9) that open it
};

// The serial ports the system lists (path as listed, and what the system tells of each), with
// each path made the device itself, the stable names and the port numbers that lead to each,
// sorted by path. A listed path that leads nowhere or to no terminal is left out; a terminal that
// a port number leads to but the system does not list as a serial port (a simulator's
// pseudo-terminal) is included.
std::vector<SerialDevice> CompleteSerialDevices(std::vector<SerialDevice> listed);
// Fills in the port numbers and adds the terminals only a port number leads to; used by the above.
void AddPortNumbers(std::vector<SerialDevice>& devices);
// One line for each port number whose path leads to something there that is no terminal, such
// as a folder or a named pipe: "port 6: /home/me/.config/Halvorn/com6 leads to /, which is not a
// serial device".
std::vector<std::string> PortsLeadingToNoSerialDevice();
// One line: the path, then what is known of it.
std::string FormatSerialDevice(const SerialDevice& device);
