// SPDX-License-Identifier: MIT
#pragma once
// The sink that keeps every reading and event in the history store. The session's thread only
// appends to a list and, at each status tick, hands the list over; a thread of the sink's own
// opens the store and writes each handed-over list in one transaction. What cannot be written
// (a full disk, a locked or read-only store) is held and written once it can be; the user is told
// once when writing stops and once when it resumes, through the handler, on the session's thread.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "alarms/limit_watch.h"
#include "energy/energy_sink.h"
#include "history/history_store.h"
#include "history/history_types.h"
#include "sinks/reading_sink.h"

// How long the store keeps what it holds: readings, summaries and events older than `days` are
// deleted when the writer starts and once a day, a few thousand rows per transaction so that the
// other writers of the store are never held up for long.
struct HistoryRetention {
    int days = 0;                         // 0: everything is kept
    std::function<std::int64_t()> nowMs;  // the wall clock in UTC ms; empty: the system's
};

class CHistorySink final : public IReadingSink, public IAlarmListener {
  public:
    using MessageHandler = std::function<void(const std::string&)>;

    // Rows deleted per table and transaction, and transactions per turn of the writer.
    static constexpr int kPruneRows = 2000;
    static constexpr int kPruneSlice = 8;

    // Readings held while the store cannot be written: a day at the meter's pace. Beyond it the
    // oldest go, and the user is told how many.
    static constexpr std::size_t kHeldReadingsLimit = std::size_t{24} * 3600 * 5;

    // Starts the writer, which opens `path`; nothing here waits for the disk.
    CHistorySink(std::string path, MessageHandler onMessage, HistoryRetention retention = {});
    // Close.
    ~CHistorySink() override;
    CHistorySink(const CHistorySink&) = delete;
    CHistorySink& operator=(const CHistorySink&) = delete;

    void OnReading(const StampedReading& reading) override;
    void OnStateChange(const StateChange& change) override;
    // Hands the readings and events since the last tick to the writer, and shows its news.
    void OnStatusTick(const Stamp& stamp) override;

    // An alarm's rise, clear or acknowledgement, handed to the writer at once with the readings
    // before it.
    void OnAlarm(const AlarmNotice& notice) override;
    // The totals of `energy` (a sink of the same session, which outlives this) written at each
    // status tick where they changed, as the totals of the meter its readings came from.
    void KeepEnergy(const CEnergySink& energy) { energy_ = &energy; }
    // The same for a store that several meters share: the totals of `energy` are `meter`'s,
    // whichever meter's readings came last. `energy` outlives this, or sees ForgetEnergy first.
    void KeepEnergyOf(const MeterIdentity& meter, const CEnergySink& energy);
    // `energy` kept no more; its totals written first if they changed since the last tick.
    void ForgetEnergy(const CEnergySink& energy, const Stamp& stamp);

    // Hands over what is left and waits until the writer has written it or failed a last time.
    void Close();
    // Hands over what is pending and waits until the writer has tried it once; true when nothing
    // is held unwritten.
    bool Sync();
    // A mark of what has been handed to the writer so far, and whether the writer has tried all
    // of it since: for a reader of the store who must find those readings there and may not wait.
    std::uint64_t HandedOver() const;
    bool Tried(std::uint64_t mark) const;

    struct Counts {
        std::int64_t written = 0;  // readings in the store
        std::int64_t held = 0;     // readings waiting for the store
        std::int64_t dropped = 0;  // readings given up beyond kHeldReadingsLimit
        std::int64_t prunes = 0;   // deletions of what is older than the retention, finished
    };
    Counts GetCounts() const;

  private:
    void HandOver();
    // The meter whose totals are kept: the last one a reading or a change of state came from.
    void NoteMeter(const MeterIdentity* meter);
    void DeliverMessages();
    struct KeptEnergy {
        MeterIdentity meter;
        const CEnergySink* energy = nullptr;
        std::int64_t readings = 0;  // of the totals last written
    };
    // `kept`'s totals into the store with what is pending, if they changed.
    void WriteEnergy(KeptEnergy& kept, const Stamp& stamp);
    HistoryBatch& BatchFor(const MeterIdentity* meter);
    void RunWriter();
    // One attempt: open the store if it is not, and write what is held.
    void Attempt();
    void Report(const StoreStatus& status);
    // A few transactions of the deletion that is due; true while more is left to delete.
    bool Prune();

    std::string path_;
    MessageHandler onMessage_;

    std::vector<HistoryBatch> pending_;  // the session's thread's alone
    const CEnergySink* energy_ = nullptr;
    std::optional<MeterIdentity> lastMeter_;
    std::int64_t energyReadings_ = -1;  // the readings of the totals last written
    std::vector<KeptEnergy> keptEnergy_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::vector<HistoryBatch> queue_;  // handed over, not yet taken by the writer
    std::vector<std::string> messages_;
    bool stopping_ = false;
    std::uint64_t handed_ = 0;  // hand-overs so far, and how many the writer has tried
    std::uint64_t tried_ = 0;
    Counts counts_;

    // The writer's alone.
    CHistoryStore store_;
    std::vector<HistoryBatch> held_;
    std::size_t heldReadings_ = 0;
    StoreFault lastFault_ = StoreFault::kNone;
    bool everFailed_ = false;
    std::int64_t droppedSinceReport_ = 0;
    HistoryRetention retention_;
    std::chrono::steady_clock::time_point nextPrune_;  // the first one at once
    bool pruning_ = false;
    std::int64_t pruneBeforeMs_ = 0;

    std::thread writer_;
};

// $XDG_DATA_HOME/Halvorn/tolvexusb/history.sqlite, or under ~/.local/share without it.
std::string DefaultHistoryPath();
