// SPDX-License-Identifier: MIT
#include "history/history_sink.h"

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <utility>

#include "alarms/alarm_facts.h"
#include "settings/profile_names.h"

namespace {

// How long the writer waits before trying a store that could not be written again.
constexpr std::chrono::seconds kRetryInterval(1);

// A store that failed so that opening it again may help: permissions changed, a folder removed.
bool ReopenAfter(StoreFault fault) {
    return fault != StoreFault::kFull && fault != StoreFault::kLocked;
}

}  // namespace

CHistorySink::CHistorySink(std::string path, MessageHandler onMessage, HistoryRetention retention)
    : path_(std::move(path)), onMessage_(std::move(onMessage)), retention_(std::move(retention)) {
    if (!retention_.nowMs) {
        retention_.nowMs = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                .count();
        };
    }
    writer_ = std::thread([this] { RunWriter(); });
}

CHistorySink::~CHistorySink() {
    Close();
}

HistoryBatch& CHistorySink::BatchFor(const MeterIdentity* meter) {
    static const MeterIdentity kNoMeter;
    const MeterIdentity& identity = meter != nullptr ? *meter : kNoMeter;
    if (pending_.empty() || pending_.back().meter.name != identity.name ||
        pending_.back().meter.device != identity.device) {
        pending_.push_back({identity, {}, {}, {}, {}, 0});
    }
    return pending_.back();
}

void CHistorySink::NoteMeter(const MeterIdentity* meter) {
    if (energy_ != nullptr && meter != nullptr &&
        (!lastMeter_ || lastMeter_->name != meter->name || lastMeter_->device != meter->device)) {
        lastMeter_ = *meter;
    }
}

void CHistorySink::OnReading(const StampedReading& reading) {
    NoteMeter(reading.meter);
    BatchFor(reading.meter)
        .readings.push_back({WallMs(reading.stamp), MonotonicMs(reading.stamp), reading.reading,
                             reading.calibrated});
}

void CHistorySink::OnStateChange(const StateChange& change) {
    // Totals set to zero before the meter sends again are kept all the same.
    NoteMeter(change.meter);
    BatchFor(change.meter)
        .events.push_back(
            {WallMs(change.stamp), MonotonicMs(change.stamp), change.event,
             change.event == SessionEvent::kPortNotReady ? change.reason : change.detail});
}

void CHistorySink::OnAlarm(const AlarmNotice& notice) {
    const LimitSetting& limit = *notice.limit;
    BatchFor(notice.meter)
        .alarms.push_back({WallMs(notice.stamp), MonotonicMs(notice.stamp),
                           EventName(notice.event.kind), ChannelName(limit.channel),
                           SideName(limit.side), limit.threshold, notice.event.value, notice.unit});
    // Into the store at once with the readings before it, rather than at the end of the tick: an
    // alarm is rare, and who looks for it should find it while it is news.
    HandOver();
}

void CHistorySink::OnStatusTick(const Stamp& stamp) {
    if (energy_ != nullptr && lastMeter_ && energy_->Totals().readings != energyReadings_) {
        HistoryBatch& batch = BatchFor(&*lastMeter_);
        batch.energy = energy_->Totals();
        batch.energyWallMs = WallMs(stamp);
        energyReadings_ = energy_->Totals().readings;
    }
    for (KeptEnergy& kept : keptEnergy_) {
        WriteEnergy(kept, stamp);
    }
    HandOver();
    DeliverMessages();
}

void CHistorySink::KeepEnergyOf(const MeterIdentity& meter, const CEnergySink& energy) {
    // The totals as they are count as written: a meter that never answers leaves no trace.
    keptEnergy_.push_back({meter, &energy, energy.Totals().readings});
}

void CHistorySink::ForgetEnergy(const CEnergySink& energy, const Stamp& stamp) {
    for (KeptEnergy& kept : keptEnergy_) {
        if (kept.energy == &energy) {
            WriteEnergy(kept, stamp);
        }
    }
    std::erase_if(keptEnergy_, [&](const KeptEnergy& kept) { return kept.energy == &energy; });
}

void CHistorySink::WriteEnergy(KeptEnergy& kept, const Stamp& stamp) {
    const EnergyTotals& totals = kept.energy->Totals();
    if (totals.readings == kept.readings) {
        return;
    }
    HistoryBatch& batch = BatchFor(&kept.meter);
    batch.energy = totals;
    batch.energyWallMs = WallMs(stamp);
    kept.readings = totals.readings;
}

void CHistorySink::HandOver() {
    if (pending_.empty()) {
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        queue_.insert(queue_.end(), std::make_move_iterator(pending_.begin()),
                      std::make_move_iterator(pending_.end()));
        ++handed_;
    }
    pending_.clear();
    wake_.notify_one();
}

void CHistorySink::DeliverMessages() {
    std::vector<std::string> messages;
    {
        const std::lock_guard lock(mutex_);
        messages.swap(messages_);
    }
    if (onMessage_) {
        for (const std::string& message : messages) {
            onMessage_(message);
        }
    }
}

bool CHistorySink::Sync() {
    HandOver();
    std::unique_lock lock(mutex_);
    const std::uint64_t target = handed_;
    ++handed_;  // asks for one attempt even when nothing new came
    wake_.notify_one();
    idle_.wait(lock, [&] { return tried_ > target || !writer_.joinable(); });
    const bool allWritten = counts_.held == 0;
    lock.unlock();
    DeliverMessages();
    return allWritten;
}

void CHistorySink::Close() {
    if (!writer_.joinable()) {
        return;
    }
    HandOver();
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    writer_.join();
    DeliverMessages();
}

std::uint64_t CHistorySink::HandedOver() const {
    const std::lock_guard lock(mutex_);
    return handed_;
}

bool CHistorySink::Tried(std::uint64_t mark) const {
    const std::lock_guard lock(mutex_);
    return tried_ >= mark;
}

CHistorySink::Counts CHistorySink::GetCounts() const {
    const std::lock_guard lock(mutex_);
    return counts_;
}

void CHistorySink::RunWriter() {
    std::unique_lock lock(mutex_);
    for (;;) {
        const std::uint64_t seen = handed_;
        std::vector<HistoryBatch> taken;
        taken.swap(queue_);
        const bool stopping = stopping_;
        lock.unlock();

        for (HistoryBatch& batch : taken) {
            heldReadings_ += batch.readings.size();
            held_.push_back(std::move(batch));
        }
        Attempt();
        const bool morePruning = Prune();

        lock.lock();
        tried_ = seen;
        counts_.held = static_cast<std::int64_t>(heldReadings_);
        idle_.notify_all();
        if (stopping) {
            if (!held_.empty()) {
                messages_.push_back("history store " + path_ + ": " +
                                    std::to_string(heldReadings_) +
                                    " readings could not be written before the end");
            }
            break;
        }
        const auto more = [this, seen] { return stopping_ || handed_ != seen; };
        if (morePruning) {
            continue;  // the next slice after what came meanwhile
        }
        if (held_.empty() && lastFault_ == StoreFault::kNone) {
            if (retention_.days > 0) {
                wake_.wait_until(lock, nextPrune_, more);
            } else {
                wake_.wait(lock, more);
            }
        } else {
            wake_.wait_for(lock, kRetryInterval, more);
        }
    }
}

void CHistorySink::Attempt() {
    if (!store_.IsOpen()) {
        // A store's folder may not exist yet (the first run); the file itself is SQLite's.
        std::error_code error;
        const auto folder = std::filesystem::path(path_).parent_path();
        if (!folder.empty()) {
            std::filesystem::create_directories(folder, error);
        }
        const StoreStatus opened = store_.Open(path_);
        if (!store_.IsOpen()) {
            Report(opened);
            return;
        }
        if (opened.fault == StoreFault::kDamaged) {
            // Said once, though the fresh store works.
            const std::lock_guard lock(mutex_);
            messages_.push_back(opened.message);
        }
    }
    if (held_.empty()) {
        Report({});
        return;
    }
    const StoreStatus written = store_.Write(held_);
    if (written.ok()) {
        const std::lock_guard lock(mutex_);
        counts_.written += static_cast<std::int64_t>(heldReadings_);
        held_.clear();
        heldReadings_ = 0;
    } else if (written.fault == StoreFault::kDamaged) {
        const std::lock_guard lock(mutex_);
        messages_.push_back(written.message);
    }
    Report(written);
    if (!written.ok() && ReopenAfter(written.fault)) {
        store_.Close();
    }
    while (heldReadings_ > kHeldReadingsLimit && held_.size() > 1) {
        const std::size_t lost = held_.front().readings.size();
        heldReadings_ -= lost;
        droppedSinceReport_ += static_cast<std::int64_t>(lost);
        held_.erase(held_.begin());
        const std::lock_guard lock(mutex_);
        counts_.dropped += static_cast<std::int64_t>(lost);
    }
}

bool CHistorySink::Prune() {
    const auto now = std::chrono::steady_clock::now();
    if (retention_.days <= 0 || !store_.IsOpen() || (!pruning_ && now < nextPrune_)) {
        return false;
    }
    if (!pruning_) {
        pruning_ = true;
        pruneBeforeMs_ = retention_.nowMs() - std::int64_t{retention_.days} * 86'400'000;
    }
    bool more = true;
    for (int n = 0; n < kPruneSlice && more; ++n) {
        // A store that cannot be changed now is pruned at the next turn of the day.
        if (!store_.DeleteBefore(pruneBeforeMs_, kPruneRows, more).ok()) {
            more = false;
        }
    }
    if (more) {
        return true;
    }
    pruning_ = false;
    nextPrune_ = now + std::chrono::hours(24);
    const std::lock_guard lock(mutex_);
    ++counts_.prunes;
    return false;
}

void CHistorySink::Report(const StoreStatus& status) {
    // A damaged store was told where it went; its fresh successor works.
    const StoreFault fault =
        status.fault == StoreFault::kDamaged && store_.IsOpen() ? StoreFault::kNone : status.fault;
    if (fault == lastFault_ && droppedSinceReport_ == 0) {
        return;
    }
    std::string message;
    if (fault == StoreFault::kNone) {
        message = "history store " + path_ + " is written again";
        message += droppedSinceReport_ > 0 ? "; " + std::to_string(droppedSinceReport_) +
                                                 " of the readings held meanwhile could not be kept"
                                           : "; no reading was lost";
        droppedSinceReport_ = 0;
    } else if (fault != lastFault_) {
        message = status.message +
                  "; measuring goes on and readings are held until it can be "
                  "written";
    }
    if (fault == StoreFault::kNone && !everFailed_) {
        message.clear();  // the first open that works is no news
    }
    everFailed_ = everFailed_ || fault != StoreFault::kNone;
    lastFault_ = fault;
    if (!message.empty()) {
        const std::lock_guard lock(mutex_);
        messages_.push_back(message);
    }
}

std::string DefaultHistoryPath() {
    namespace fs = std::filesystem;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    fs::path base;
    if (dataHome != nullptr && *dataHome != '\0' && fs::path(dataHome).is_absolute()) {
        base = dataHome;
    } else {
        const char* home = std::getenv("HOME");
        base = fs::path(home != nullptr ? home : ".") / ".local" / "share";
    }
    return (base / kProfileCompany / "tolvexusb" / "history.sqlite").string();
}
