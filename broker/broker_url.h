// SPDX-License-Identifier: MIT
#pragma once
// Where the broker is: mqtt://HOST[:PORT] in the clear, mqtts://HOST[:PORT] over TLS. A user
// name or password in the address is refused: a command line and a journal are read by others.

#include <string>
#include <string_view>
#include <variant>

struct BrokerUrl {
    std::string host;
    int port = 1883;
    bool tls = false;

    bool operator==(const BrokerUrl&) const = default;
};

// The address, or why it is not one (one sentence).
std::variant<BrokerUrl, std::string> ParseBrokerUrl(std::string_view text);
