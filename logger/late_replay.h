// SPDX-License-Identifier: MIT
#pragma once
// What a meter's broker missed while it was down, sent from the store once it is back: the same
// messages as would have gone (one a reading, or one a second), in order, marked "late", at most
// a few dozen each poll tick so that the live readings and the broker keep their pace.

#include <cstdint>
#include <optional>
#include <string>

#include "broker/broker_sink.h"
#include "history/history_store.h"

class CLateReplay {
  public:
    // Late messages per poll tick: 500 a second, so that ten minutes of readings at the meter's
    // pace go in about six seconds.
    static constexpr int kPerTick = 50;

    CLateReplay(std::string storePath, MeterIdentity meter, bool everyReading)
        : storePath_(std::move(storePath)), meter_(std::move(meter)), everyReading_(everyReading) {}

    // A span to send, merged with what is still to be sent.
    void Add(const CBrokerSink::Outage& outage);
    bool Pending() const { return pending_.has_value(); }
    // Sends up to kPerTick messages through `sink`; stops at the first the link refuses, to go
    // on from there.
    void Step(CBrokerSink& sink);
    long long Sent() const { return sent_; }

  private:
    bool OpenStore();

    std::string storePath_;
    MeterIdentity meter_;
    bool everyReading_;
    CHistoryStore store_;
    int meterId_ = 0;
    // Still to send: readings after `afterTimeMs` on the store's timeline whose wall time is
    // within [fromMs, toMs].
    struct Span {
        long long fromMs = 0;
        long long toMs = 0;
        std::optional<std::int64_t> afterTimeMs;
    };
    std::optional<Span> pending_;
    long long sent_ = 0;
};
