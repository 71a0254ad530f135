// SPDX-License-Identifier: MIT
#pragma once
// The service's meters and the store they share, made from a configuration and changed to a new
// one without losing a reading: meters that stay keep their open ports, a new store takes over
// only once the old one has written everything it was handed.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "broker/broker_sink.h"
#include "history/history_sink.h"
#include "logger/late_replay.h"
#include "logger/logged_meter.h"
#include "logger/logger_config.h"

class CLoggerService {
  public:
    using Say = std::function<void(const std::string&)>;
    explicit CLoggerService(Say say);
    ~CLoggerService();
    CLoggerService(const CLoggerService&) = delete;
    CLoggerService& operator=(const CLoggerService&) = delete;

    // The first configuration, or a new one. Empty when it is in force; otherwise why not, and
    // the one before stays in force.
    std::string Apply(const LoggerConfig& config);

    void PollTick();
    void StatusTick();
    std::vector<std::string> StatusLines() const;
    // Every reading handed to the store written, or given up on with the reason told; returns
    // how many readings are not in the store.
    long long Close();

  private:
    using Calibrations = std::map<std::string, CalibrationTable>;
    // Each meter's calibration from its file; empty when all could be read.
    static std::string ReadCalibrations(const LoggerConfig& config, Calibrations& tables);
    void ApplyStore(const LoggerConfig& config);
    void ApplyMeters(const LoggerConfig& config, const Calibrations& tables);
    // One broker sink per meter; the meters that kept theirs keep their connections.
    struct MeterBroker {
        const CLoggedMeter* meter = nullptr;  // the one it was made for
        std::unique_ptr<CBrokerSink> sink;
        std::unique_ptr<CLateReplay> replay;  // null when late readings are not sent
    };
    using Brokers = std::map<std::string, MeterBroker>;
    // The broker sinks `config` asks for, each started, in `made`; empty when all started.
    std::string MakeBrokers(const LoggerConfig& config, Brokers& made);
    void ApplyBrokers(const LoggerConfig& config, Brokers& made);
    void TakeOutages();

    Say say_;
    LoggerConfig config_;
    bool applied_ = false;
    std::unique_ptr<CHistorySink> store_;
    std::string storePath_;
    std::vector<std::unique_ptr<CLoggedMeter>> meters_;
    Brokers brokers_;
};

// Where the readings go: the configured file, the default store, or none.
std::string StorePathOf(const LoggerConfig& config);
