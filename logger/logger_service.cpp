// SPDX-License-Identifier: MIT
#include "logger/logger_service.h"

#include <algorithm>

#include "calibration/calibration_file.h"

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
    ApplyStore(config);
    ApplyMeters(config, tables);
    config_ = config;
    applied_ = true;
    return {};
}

void CLoggerService::ApplyStore(const LoggerConfig& config) {
    const std::string path = StorePathOf(config);
    if (applied_ && path == storePath_) {
        return;
    }
    std::unique_ptr<CHistorySink> fresh;
    if (!path.empty()) {
        fresh = std::make_unique<CHistorySink>(path, say_);
        say_("Readings go into " + path + ".");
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
        meter->Start();
    }
}

void CLoggerService::PollTick() {
    for (const auto& meter : meters_) {
        meter->PollTick();
    }
}

void CLoggerService::StatusTick() {
    for (const auto& meter : meters_) {
        meter->StatusTick();
    }
}

std::vector<std::string> CLoggerService::StatusLines() const {
    std::vector<std::string> lines;
    for (const auto& meter : meters_) {
        lines.push_back(meter->StatusLine());
    }
    if (store_) {
        const CHistorySink::Counts counts = store_->GetCounts();
        lines.push_back("store " + storePath_ + ": " + std::to_string(counts.written) +
                        " readings written, " + std::to_string(counts.held) + " waiting");
    }
    return lines;
}

long long CLoggerService::Close() {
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
