// SPDX-License-Identifier: MIT
// Opens one port in a process of its own and prints the state, for the exclusive-open test.
#include <cstdio>
#include <cstdlib>

#include "port/meter_port.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    CMeterPort port;
    port.OpenPort(std::atoi(argv[1]));
    std::printf("%d\n", static_cast<int>(port.GetState()));
    return 0;
}
