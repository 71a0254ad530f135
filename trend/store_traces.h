// SPDX-License-Identifier: MIT
#pragma once
// The history store as the trend chart draws it: the readings of a range on the chart's pixel
// columns, from the readings themselves where a column holds a few minutes or less, from the
// store's minute or hour summaries where it holds more, so a range of a month reads some
// thousands of rows, not millions. Gaps stay gaps: readings further apart than a status period,
// and a summary bucket without readings, break the traces.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "history/history_store.h"
#include "trend/trend_store.h"
#include "trend/trend_traces.h"

class CStoreTraces final : public ITrendStore {
  public:
    // Read only; the store may be written by another program meanwhile.
    StoreStatus Open(const std::string& path);
    bool IsOpen() const { return store_.IsOpen(); }
    const std::string& Path() const { return store_.Path(); }
    // Whose readings every read below returns: those of the meters with these ids in the store
    // (one meter by its name, on whichever device it was), of none for none; every meter's
    // until this is called.
    void SetMeters(std::vector<int> ids);
    std::vector<StoredMeter> Meters() { return store_.Meters(); }
    // The meters read, each id a bit (1 << id); every bit for every meter.
    std::int64_t MeterMask() const;
    // The meters' rises, clears and acknowledgements up to `toMs`, in time order.
    std::vector<StoredAlarm> Alarms(std::int64_t toMs);

    // The first and last reading's time; none without readings.
    std::optional<std::pair<std::int64_t, std::int64_t>> Extent() override;
    // The range from `beginMs` to `endMs` (the store's times) on `columns` columns, x in `axis`
    // units from `endMs`. A store of version 2 or before read as it is keeps no power in its
    // summaries: the power of a long range is not traced there.
    TrendTraces Traces(std::int64_t beginMs, std::int64_t endMs, int columns, const TimeAxis& axis,
                       bool withPower) override;
    // The summary span a range of `spanMs` on `columns` columns is drawn from; 0 for readings.
    std::optional<TimedReading> ReadingNear(std::int64_t atMs, std::int64_t withinMs) override;
    // Exact up to an hour; beyond, the channels from the summaries' whole buckets and the readings
    // at the ends, charge and energy estimated from the buckets (store_summary.cpp).
    RangeFigures Summary(std::int64_t beginMs, std::int64_t endMs) override;
    static std::int64_t TierFor(std::int64_t spanMs, int columns);
    // Every reading from `beginMs` to `endMs`, oldest first; false from `visit` stops.
    StoreStatus Readings(std::int64_t beginMs, std::int64_t endMs,
                         const CHistoryStore::ReadingVisitor& visit);
    void VisitReadings(std::int64_t beginMs, std::int64_t endMs,
                       const TrendReadingVisitor& visit) override;

  private:
    // The store's id to read by: one meter's, or every meter's where `Wanted` picks them.
    int ReadId() const;
    bool Wanted(int meter) const;
    std::vector<TierRow> Tier(std::int64_t tier, std::int64_t beginMs, std::int64_t endMs);

    CHistoryStore store_;
    bool every_ = true;
    std::vector<int> ids_;
};
