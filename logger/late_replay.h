// SPDX-License-Identifier: MIT
#pragma once
// What a meter's broker missed while it was down, sent from the store once it is back: the same
// messages as would have gone (one a reading, or one a second), in order, marked "late", at most
// a few dozen each poll tick so that the live readings and the broker keep their pace. Each
// reading is read from the store it went into: one that took over later holds only what came
// after it did.

#include <cstdint>
#include <deque>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "broker/broker_sink.h"
#include "history/history_store.h"

class CLateReplay {
  public:
    // Late messages per poll tick: 500 a second, so that ten minutes of readings at the meter's
    // pace go in about six seconds.
    static constexpr int kPerTick = 50;

    // Stores the readings go into, one after another, at most this many remembered.
    static constexpr std::size_t kStoresKept = 8;

    CLateReplay(std::string storePath, MeterIdentity meter, bool everyReading)
        : stores_{{kSinceEver, std::move(storePath)}},
          meter_(std::move(meter)),
          everyReading_(everyReading) {}

    // The readings go into the store at `path` (empty: into none) from the wall time `fromMs`
    // on; what is still to be sent from the one before is sent from it all the same.
    void UseStore(const std::string& path, long long fromMs);
    // A span to send, merged with what is still to be sent from the same store.
    void Add(const CBrokerSink::Outage& outage);
    bool Pending() const { return !pending_.empty(); }
    // Sends up to kPerTick messages through `sink`; stops at the first the link refuses, to go
    // on from there.
    void Step(CBrokerSink& sink);
    long long Sent() const { return sent_; }

  private:
    static constexpr long long kSinceEver = std::numeric_limits<long long>::min();

    // Still to send: readings in the store at `path` after `afterTimeMs` on its timeline whose
    // wall time is within [fromMs, toMs].
    struct Span {
        std::string path;
        long long fromMs = 0;
        long long toMs = 0;
        std::optional<std::int64_t> afterTimeMs;
    };
    // `span`'s store open, and the meter found in it.
    bool OpenStore(const Span& span);
    void AddSpan(Span span);

    struct StoreSince {
        long long fromMs = 0;
        std::string path;
    };
    std::vector<StoreSince> stores_;  // in time order
    MeterIdentity meter_;
    bool everyReading_;
    CHistoryStore store_;
    std::string openPath_;
    int meterId_ = 0;
    std::deque<Span> pending_;  // in time order
    long long sent_ = 0;
};
