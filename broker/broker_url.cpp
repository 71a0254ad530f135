// SPDX-License-Identifier: MIT
#include "broker/broker_url.h"

#include <charconv>

namespace {

struct Scheme {
    std::string_view prefix;
    bool tls;
    int defaultPort;
};

constexpr Scheme kSchemes[] = {
    {"mqtt://", false, 1883},
    {"mqtts://", true, 8883},
};

std::string Quoted(std::string_view text) {
    std::string quoted(1, '"');
    quoted.append(text).push_back('"');
    return quoted;
}

bool PlainHost(std::string_view host) {
    for (const char c : host) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= ' ' || u == 0x7F || c == '/' || c == '?' || c == '#' || c == '[' || c == ']') {
            return false;
        }
    }
    return !host.empty();
}

}  // namespace

std::variant<BrokerUrl, std::string> ParseBrokerUrl(std::string_view text) {
    const Scheme* scheme = nullptr;
    for (const Scheme& each : kSchemes) {
        if (text.substr(0, each.prefix.size()) == each.prefix) {
            scheme = &each;
        }
    }
    if (scheme == nullptr) {
        return "The broker address " + Quoted(text) +
               " is neither mqtt://HOST[:PORT] nor mqtts://HOST[:PORT].";
    }
    std::string_view rest = text.substr(scheme->prefix.size());
    if (!rest.empty() && rest.back() == '/') {
        rest.remove_suffix(1);
    }
    if (rest.find('@') != std::string_view::npos) {
        return "The broker address holds a user name or password: give the user with --mqtt-user "
               "and the password in a file or the environment instead.";
    }
    BrokerUrl url;
    url.tls = scheme->tls;
    url.port = scheme->defaultPort;
    std::string_view host = rest;
    std::string_view port;
    bool portGiven = false;
    const bool bracketed = !rest.empty() && rest.front() == '[';
    if (bracketed) {
        // [IPv6]:PORT
        const std::size_t close = rest.find(']');
        if (close == std::string_view::npos) {
            return "The broker address " + Quoted(text) + " opens a [ it does not close.";
        }
        host = rest.substr(1, close - 1);
        const std::string_view after = rest.substr(close + 1);
        if (!after.empty() && after.front() != ':') {
            return "The broker address " + Quoted(text) + " has something after its host.";
        }
        portGiven = !after.empty();
        port = portGiven ? after.substr(1) : after;
        if (host.empty() || host.find_first_not_of("0123456789abcdefABCDEF:.") != host.npos) {
            return "The broker address " + Quoted(text) + " has no host.";
        }
    } else if (const std::size_t colon = rest.rfind(':'); colon != std::string_view::npos) {
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
        portGiven = true;
    }
    if (!bracketed && !PlainHost(host)) {
        return "The broker address " + Quoted(text) + " has no host, or one with a path.";
    }
    url.host = std::string(host);
    if (portGiven) {
        int number = 0;
        const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
        if (error != std::errc() || end != port.data() + port.size() || number < 1 ||
            number > 65535) {
            return "The broker's port " + Quoted(port) + " is not a number from 1 to 65535.";
        }
        url.port = number;
    }
    return url;
}
