// SPDX-License-Identifier: MIT
#pragma once
// What the history tests share: a private folder, readings with a value that names them, and a
// session's calls to a sink on a settable clock.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "history/history_sink.h"
#include "history/history_store.h"
#include "sinks/clock.h"

namespace fs = std::filesystem;

class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "tolvex-history-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a temporary folder");
        }
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code error;
        fs::permissions(path_, fs::perms::owner_all, error);
        fs::remove_all(path_, error);
    }
    const fs::path& Path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

  private:
    fs::path path_;
};

inline std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void Put(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A reading whose voltage is `millivolts`, on ranges D and C of the high input.
inline MeterReading ReadingOf(std::int32_t millivolts, std::int32_t current = 500) {
    MeterReading r;
    r.voltageLetter = 'D';
    r.currentLetter = 'C';
    r.highCurrent = true;
    r.voltage = millivolts;
    r.voltageMark = '+';
    r.current = current;
    r.currentMark = '+';
    r.currentKnown = true;
    return r;
}

// The messages a sink shows, collected on the session's thread.
struct Messages {
    std::vector<std::string> said;
    CHistorySink::MessageHandler Handler() {
        return [this](const std::string& text) { said.push_back(text); };
    }
    bool Any(const std::string& part) const {
        for (const std::string& text : said) {
            if (text.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    std::string All() const {
        std::string all;
        for (const std::string& text : said) {
            all += text + "\n";
        }
        return all;
    }
};

// What a session does with its sinks, on a settable clock: a reading every 205 ms, a status tick
// when told. Each reading's voltage counts up from 1000 mV, so the store shows which it holds.
class SessionDriver {
  public:
    explicit SessionDriver(
        IReadingSink& sink,
        std::chrono::system_clock::time_point wall =
            std::chrono::system_clock::time_point(std::chrono::milliseconds(1'798'848'000'000)))
        : sink_(sink), clock_(wall) {}

    void Reading() {
        clock_.Advance(std::chrono::milliseconds(205));
        StampedReading r;
        r.stamp = clock_.Now();
        r.meter = &meter_;
        r.reading = ReadingOf(1000 + static_cast<std::int32_t>(walls_.size()));
        sink_.OnReading(r);
        walls_.push_back(WallMs(r.stamp));
        monotonic_.push_back(MonotonicMs(r.stamp));
    }
    void Event(SessionEvent event, const std::string& reason = {}) {
        StateChange change;
        change.stamp = clock_.Now();
        change.meter = &meter_;
        change.event = event;
        change.reason = reason;
        sink_.OnStateChange(change);
        eventWalls_.push_back(WallMs(change.stamp));
    }
    void Tick() { sink_.OnStatusTick(clock_.Now()); }
    void Wait(std::chrono::milliseconds span) { clock_.Advance(span); }
    void SetWall(std::chrono::system_clock::time_point wall) { clock_.SetWall(wall); }
    std::chrono::system_clock::time_point Wall() const { return clock_.Now().wall; }
    void SetMeter(MeterIdentity meter) { meter_ = std::move(meter); }

    const std::vector<std::int64_t>& Walls() const { return walls_; }
    const std::vector<std::int64_t>& Monotonic() const { return monotonic_; }
    const std::vector<std::int64_t>& EventWalls() const { return eventWalls_; }

  private:
    IReadingSink& sink_;
    CSettableClock clock_;
    MeterIdentity meter_{"bench", "/dev/ttyUSB0"};
    std::vector<std::int64_t> walls_;
    std::vector<std::int64_t> monotonic_;
    std::vector<std::int64_t> eventWalls_;
};

inline std::vector<StoredReading> AllReadings(const std::string& path, int meter = 0) {
    CHistoryStore store;
    std::vector<StoredReading> rows;
    const StoreStatus opened = store.Open(path, CHistoryStore::Mode::kRead);
    EXPECT_TRUE(store.IsOpen()) << opened.message;
    store.ReadReadings(meter, 0, std::numeric_limits<std::int64_t>::max(),
                       [&](const StoredReading& row) {
                           rows.push_back(row);
                           return true;
                       });
    return rows;
}
