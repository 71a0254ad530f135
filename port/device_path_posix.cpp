// SPDX-License-Identifier: MIT
#include <sys/stat.h>

#include "port/config_folder.h"
#include "port/meter_port.h"

std::string CMeterPort::DevicePathFor(int portNumber) {
    if (portNumber < 1 || portNumber > 9) {
        return {};
    }
    std::string link = PortLinkPath(portNumber);
    // A link whose device is unplugged still decides: falling back to ttyUSB would open whatever
    // other device happens to sit there.
    struct stat st {};
    if (::lstat(link.c_str(), &st) == 0) {
        return link;
    }
    return "/dev/ttyUSB" + std::to_string(portNumber - 1);
}
