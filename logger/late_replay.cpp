// SPDX-License-Identifier: MIT
#include "logger/late_replay.h"

#include <algorithm>
#include <vector>

#include "history/history_timeline.h"

namespace {

constexpr long long kWindowMs = 1000;
// The store's timeline is the wall time less the clock's steps; a reading is looked for this far
// around its wall time.
constexpr long long kTimelineSlackMs = 3'600'000;
// Readings in one millisecond are stored a millisecond apart, up to this far past their stamp:
// the last readings missed may be stored a little after the last stamp missed.
constexpr long long kStampShiftMs = CTimeline::kStepToleranceMs;

}  // namespace

void CLateReplay::UseStore(const std::string& path, long long fromMs) {
    if (path == stores_.back().path) {
        return;
    }
    stores_.push_back({fromMs, path});
    if (stores_.size() > kStoresKept) {
        stores_.erase(stores_.begin());
        stores_.front().fromMs = kSinceEver;
    }
}

void CLateReplay::Add(const CBrokerSink::Outage& outage) {
    // The outage cut where another store took over, each piece from its own store.
    for (std::size_t i = 0; i < stores_.size(); ++i) {
        const long long from = std::max(outage.fromMs, stores_[i].fromMs);
        const long long to =
            i + 1 < stores_.size() ? std::min(outage.toMs, stores_[i + 1].fromMs - 1) : outage.toMs;
        if (from <= to && !stores_[i].path.empty()) {
            AddSpan({stores_[i].path, from, to, std::nullopt});
        }
    }
}

void CLateReplay::AddSpan(Span span) {
    if (pending_.empty() || pending_.back().path != span.path) {
        pending_.push_back(std::move(span));
        return;
    }
    Span& last = pending_.back();
    last.fromMs = std::min(last.fromMs, span.fromMs);
    last.toMs = std::max(last.toMs, span.toMs);
}

bool CLateReplay::OpenStore(const Span& span) {
    if (openPath_ != span.path) {
        store_.Close();
        meterId_ = 0;
        openPath_ = span.path;
    }
    if (meterId_ != 0) {
        return true;
    }
    if (!store_.IsOpen() && !store_.Open(span.path, CHistoryStore::Mode::kRead).ok()) {
        return false;
    }
    for (const StoredMeter& meter : store_.Meters()) {
        if (meter.name == meter_.name && meter.device == meter_.device) {
            meterId_ = meter.id;
        }
    }
    return meterId_ != 0;
}

void CLateReplay::Step(CBrokerSink& sink) {
    if (pending_.empty() || !sink.Connected() || !OpenStore(pending_.front())) {
        return;
    }
    Span& span = pending_.front();
    // One page of readings: enough for kPerTick messages.
    std::vector<StoredReading> page;
    const std::size_t wanted =
        everyReading_ ? static_cast<std::size_t>(kPerTick) : static_cast<std::size_t>(kPerTick) * 8;
    const std::int64_t from =
        span.afterTimeMs ? *span.afterTimeMs + 1 : span.fromMs - kTimelineSlackMs;
    store_.ReadReadings(
        meterId_, from, span.toMs + kTimelineSlackMs, [&](const StoredReading& reading) {
            if (reading.utcMs >= span.fromMs && reading.utcMs <= span.toMs + kStampShiftMs) {
                page.push_back(reading);
            }
            return page.size() < wanted;
        });
    const auto fields = [](const StoredReading& r) {
        return StateFields{
            std::chrono::system_clock::time_point(std::chrono::milliseconds(r.utcMs)), r.reading,
            r.calibrated};
    };
    int messages = 0;
    std::size_t done = 0;  // readings sent
    while (done < page.size() && messages < kPerTick) {
        std::string payload;
        std::size_t next = done + 1;
        if (everyReading_) {
            payload = ReadingStateJson(fields(page[done]), std::nullopt, true);
        } else {
            // A second of readings, as the live messages are made.
            CStateWindow window;
            window.Add(fields(page[done]));
            while (next < page.size() && page[next].utcMs - page[done].utcMs < kWindowMs) {
                window.Add(fields(page[next]));
                ++next;
            }
            // A second cut off by the page's end waits for the next page.
            if (next == page.size() && page.size() == wanted) {
                break;
            }
            payload = window.TakeJson(std::nullopt, true);
        }
        if (!sink.PublishLate(payload)) {
            break;
        }
        span.afterTimeMs = page[next - 1].timeMs;
        done = next;
        ++messages;
        ++sent_;
    }
    if (page.size() < wanted && done == page.size()) {
        pending_.pop_front();  // all of it sent
    }
}
