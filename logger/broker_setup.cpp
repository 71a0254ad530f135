// SPDX-License-Identifier: MIT
#include "logger/broker_setup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <variant>

#include "broker/topic.h"

namespace {

// A password file holds one line; anything much larger is not one.
constexpr off_t kLargestPasswordFile = 4096;

// The first line of `path`, a regular file; empty `failure` when it could be read.
std::string ReadPassword(const std::string& path, std::string& failure) {
    // Without waiting: a pipe with no writer is refused, not waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        failure =
            "cannot read the broker's password file " + path + ": " + std::strerror(errno) + ".";
        return {};
    }
    struct stat st {};
    std::string text;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kLargestPasswordFile) {
        failure = "the broker's password file " + path + " is not a small regular file.";
    } else {
        char chunk[512];
        ssize_t n = 0;
        while ((n = ::read(fd, chunk, sizeof chunk)) > 0) {
            text.append(chunk, static_cast<std::size_t>(n));
        }
        if (n < 0) {
            failure = "cannot read the broker's password file " + path + ": " +
                      std::strerror(errno) + ".";
        }
    }
    ::close(fd);
    text = text.substr(0, text.find_first_of("\r\n"));
    return failure.empty() ? text : std::string();
}

}  // namespace

std::string MakeBrokerSettings(const MqttConfig& config, BrokerSinkSettings& settings) {
    auto url = ParseBrokerUrl(config.url);
    if (const auto* why = std::get_if<std::string>(&url)) {
        return *why;
    }
    settings.link.url = std::get<BrokerUrl>(url);
    settings.base = config.base.empty() ? std::string(kDefaultTopicBase) : config.base;
    if (std::string why = CheckTopicBase(settings.base); !why.empty()) {
        return why;
    }
    settings.link.user = config.user;
    settings.link.caFile = config.caFile;
    settings.everyReading = config.everyReading;
    if (!config.passwordFile.empty()) {
        std::string failure;
        settings.link.password = ReadPassword(config.passwordFile, failure);
        if (!failure.empty()) {
            return failure;
        }
    } else if (const char* password = std::getenv(kPasswordVariable); password != nullptr) {
        settings.link.password = password;
    }
    if (!settings.link.password.empty() && settings.link.user.empty()) {
        return "a broker password without a user name: name the user too.";
    }
    if (!config.caFile.empty() && !settings.link.url.tls) {
        return "a certificate authority for the broker at an mqtt:// address: TLS needs mqtts://.";
    }
    return {};
}
