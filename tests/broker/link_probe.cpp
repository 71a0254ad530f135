// SPDX-License-Identifier: MIT
// A program that holds a broker link and nothing else, for the tests that end it as a crash
// would: link_probe URL STATUS_TOPIC prints "connected" once the broker has it, then waits.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <variant>

#include "broker/broker_link.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    const auto url = ParseBrokerUrl(argv[1]);
    if (!std::holds_alternative<BrokerUrl>(url)) {
        return 2;
    }
    BrokerSettings settings;
    settings.url = std::get<BrokerUrl>(url);
    CBrokerLink link(settings, argv[2], {});
    if (!link.Start().empty()) {
        return 1;
    }
    while (!link.Connected()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::printf("connected\n");
    std::fflush(stdout);
    for (;;) {
        ::pause();
    }
}
