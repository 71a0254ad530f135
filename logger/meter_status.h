// SPDX-License-Identifier: MIT
#pragma once
// What one meter is doing, as a sink of its session: the port's comings and goings and the
// meter's starting and stopping told once each, and the status line asked for on demand.

#include <functional>
#include <optional>
#include <string>

#include "sinks/reading_sink.h"

class CMeterStatus final : public IReadingSink {
  public:
    using Say = std::function<void(const std::string&)>;
    explicit CMeterStatus(Say say) : say_(std::move(say)) {}

    void OnReading(const StampedReading& reading) override;
    void OnStateChange(const StateChange& change) override;

    // "NAME (port N, DEVICE): 12.345 V 0.1234 A, sending, 1234 readings" or why not.
    std::string Line(const std::string& name, int port, const std::string& device) const;

  private:
    Say say_;
    std::optional<ReadingTexts> latest_;
    long long readings_ = 0;
    bool sending_ = false;
    bool ready_ = false;
    std::string notReady_;  // the port's reason
};
