// SPDX-License-Identifier: MIT
#include "logger/logger_service.h"

#include <algorithm>
#include <chrono>

#include "calibration/calibration_file.h"
#include "logger/broker_setup.h"

namespace {

long long WallNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

std::string StorePathOf(const LoggerConfig& config) {
    if (config.noHistory) {
        return {};
    }
    return config.historyFile.empty() ? DefaultHistoryPath() : config.historyFile;
}

CLoggerService::CLoggerService(Say say) : say_(std::move(say)) {}

CLoggerService::~CLoggerService() {
    Close();
}

std::string CLoggerService::ReadCalibrations(const LoggerConfig& config, Calibrations& tables) {
    for (const MeterConfig& meter : config.meters) {
        CalibrationTable table;
        if (!meter.calibrationFile.empty()) {
            LoadCalibration(table, meter.calibrationFile);
            if (!table.valid) {
                return "meter \"" + meter.name + "\": the calibration " + meter.calibrationFile +
                       " cannot be read or is not a calibration file.";
            }
        }
        tables[meter.name] = table;
    }
    return {};
}

std::string CLoggerService::Apply(const LoggerConfig& config) {
    if (std::string failure = CheckLoggerConfig(config); !failure.empty()) {
        return failure;
    }
    Calibrations tables;
    if (std::string failure = ReadCalibrations(config, tables); !failure.empty()) {
        return failure;
    }
    Brokers made;
    if (std::string failure = MakeBrokers(config, made); !failure.empty()) {
        return failure;
    }
    ApplyStore(config);
    ApplyMeters(config, tables);
    ApplyBrokers(config, made);
    config_ = config;
    applied_ = true;
    return {};
}

void CLoggerService::ApplyStore(const LoggerConfig& config) {
    const std::string path = StorePathOf(config);
    if (applied_ && path == storePath_ && config.retentionDays == config_.retentionDays) {
        return;
    }
    std::unique_ptr<CHistorySink> fresh;
    if (!path.empty()) {
        fresh =
            std::make_unique<CHistorySink>(path, say_, HistoryRetention{config.retentionDays, {}});
        say_("Readings go into " + path + ", kept for " + std::to_string(config.retentionDays) +
             " days.");
    } else {
        say_("No store: readings are not kept.");
    }
    for (const auto& meter : meters_) {
        meter->SetStore(fresh.get());
    }
    // Off every session now: what it was handed is written before it goes.
    if (store_) {
        store_->Close();
    }
    store_ = std::move(fresh);
    storePath_ = path;
}

void CLoggerService::ApplyMeters(const LoggerConfig& config, const Calibrations& tables) {
    std::vector<std::unique_ptr<CLoggedMeter>> kept;
    std::vector<CLoggedMeter*> fresh;
    for (const MeterConfig& wanted : config.meters) {
        const auto found = std::find_if(meters_.begin(), meters_.end(), [&](const auto& meter) {
            return meter && meter->Config().name == wanted.name;
        });
        const CalibrationTable& table = tables.at(wanted.name);
        if (found != meters_.end() && (*found)->Config().port == wanted.port) {
            // The same meter on the same port: its port stays open, its readings go on.
            (*found)->Change(wanted, table);
            kept.push_back(std::move(*found));
            continue;
        }
        if (found != meters_.end()) {
            say_(wanted.name + ": moved to port " + std::to_string(wanted.port) + ".");
            found->reset();
        } else if (applied_) {
            say_(wanted.name + ": added on port " + std::to_string(wanted.port) + ".");
        }
        kept.push_back(std::make_unique<CLoggedMeter>(wanted, table, store_.get(), say_));
        fresh.push_back(kept.back().get());
    }
    for (const auto& meter : meters_) {
        if (meter) {
            say_(meter->Config().name + ": no longer logged.");
        }
    }
    // The meters that are gone close their ports before the new ones open theirs: a meter moved
    // to another's port finds it free.
    meters_ = std::move(kept);
    for (CLoggedMeter* meter : fresh) {
        meter->Recall(storePath_);
        meter->Start();
    }
}

std::string CLoggerService::MakeBrokers(const LoggerConfig& config, Brokers& made) {
    if (config.mqtt.url.empty()) {
        return {};
    }
    BrokerSinkSettings settings;
    if (std::string failure = MakeBrokerSettings(config.mqtt, settings); !failure.empty()) {
        return failure;
    }
    settings.version = TOLVEX_VERSION;
    const bool sameBroker = applied_ && config.mqtt == config_.mqtt;
    for (const MeterConfig& meter : config.meters) {
        const auto kept = brokers_.find(meter.name);
        if (sameBroker && kept != brokers_.end()) {
            const auto stays = std::find_if(meters_.begin(), meters_.end(), [&](const auto& m) {
                return m.get() == kept->second.meter && m->Config().port == meter.port;
            });
            if (stays != meters_.end()) {
                continue;  // ApplyBrokers keeps it
            }
        }
        const MeterIdentity identity{meter.name, CMeterPort::DevicePathFor(meter.port)};
        MeterBroker broker;
        broker.sink = std::make_unique<CBrokerSink>(
            settings, identity,
            [this, name = meter.name](const std::string& text) { say_(name + ": " + text); });
        if (std::string failure = broker.sink->Start(); !failure.empty()) {
            return failure;
        }
        const std::string store = StorePathOf(config);
        if (config.mqtt.replayLate && !store.empty()) {
            broker.replay =
                std::make_unique<CLateReplay>(store, identity, config.mqtt.everyReading);
        }
        made[meter.name] = std::move(broker);
    }
    return {};
}

void CLoggerService::ApplyBrokers(const LoggerConfig& config, Brokers& made) {
    Brokers next;
    for (const auto& meter : meters_) {
        const std::string& name = meter->Config().name;
        MeterBroker broker;
        if (auto fresh = made.find(name); fresh != made.end()) {
            broker = std::move(fresh->second);
        } else if (auto kept = brokers_.find(name);
                   !config.mqtt.url.empty() && kept != brokers_.end()) {
            broker = std::move(kept->second);
            // The readings missed from now on are in the store that takes over now.
            if (broker.replay) {
                broker.replay->UseStore(storePath_, WallNowMs());
            } else if (config.mqtt.replayLate && !storePath_.empty()) {
                broker.replay = std::make_unique<CLateReplay>(storePath_, meter->Identity(),
                                                              config.mqtt.everyReading);
            }
        }
        broker.meter = meter.get();
        if (broker.sink) {
            broker.sink->SetEnergy(&meter->Energy());
        }
        meter->SetExtraSink(broker.sink.get(), broker.sink.get());
        if (broker.sink) {
            next[name] = std::move(broker);
        }
    }
    // What is left of the old ones is off every session: their links end here.
    brokers_ = std::move(next);
}

void CLoggerService::TakeOutages() {
    bool any = false;
    for (auto& [name, broker] : brokers_) {
        if (const auto outage = broker.sink->TakeOutage(); outage && broker.replay) {
            broker.replay->Add(*outage);
            any = true;
        }
    }
    // The readings missed were handed to the store at this tick: they are read back from it.
    if (any && store_) {
        store_->Sync();
    }
}

void CLoggerService::PollTick() {
    for (const auto& meter : meters_) {
        meter->PollTick();
    }
    for (auto& [name, broker] : brokers_) {
        if (broker.replay && broker.replay->Pending()) {
            broker.replay->Step(*broker.sink);
        }
    }
}

void CLoggerService::StatusTick() {
    for (const auto& meter : meters_) {
        meter->StatusTick();
    }
    TakeOutages();
}

std::vector<std::string> CLoggerService::StatusLines() const {
    std::vector<std::string> lines;
    for (const auto& meter : meters_) {
        std::string line = meter->StatusLine();
        if (const auto broker = brokers_.find(meter->Config().name); broker != brokers_.end()) {
            line += std::string(", MQTT ") +
                    (broker->second.sink->Connected() ? "connected" : "not connected");
        }
        lines.push_back(line);
    }
    if (store_) {
        const CHistorySink::Counts counts = store_->GetCounts();
        lines.push_back("store " + storePath_ + ": " + std::to_string(counts.written) +
                        " readings written, " + std::to_string(counts.held) + " waiting");
    }
    return lines;
}

long long CLoggerService::Close() {
    for (const auto& meter : meters_) {
        meter->SetExtraSink(nullptr, nullptr);
    }
    brokers_.clear();
    if (!store_) {
        return 0;
    }
    for (const auto& meter : meters_) {
        meter->SetStore(nullptr);
    }
    store_->Close();
    const CHistorySink::Counts counts = store_->GetCounts();
    store_.reset();
    return counts.held + counts.dropped;
}
