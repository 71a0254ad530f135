// SPDX-License-Identifier: MIT
#pragma once
// What the programs' store tests share: frames that name themselves by their voltage, sent as a
// meter sends them, and what a store holds of one meter.

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "history/history_store.h"
#include "tests/support/pty.h"
#include "tools/frame_encoder.h"

// Frame `n` reads as 1000 + n mV on range D, 500 steps of current on range C.
inline Frame NumberedFrameData(int n) {
    FrameTarget target;
    target.voltage = {'D', 1000 + n, SignalKind::kSteadyPositive};
    target.current = {'C', 500, SignalKind::kSteadyPositive};
    target.highCurrent = true;
    return EncodeFrame(target).frame;
}

// The same as the meter sends it: its sync byte first.
inline std::string NumberedFrame(int n) {
    const Frame frame = NumberedFrameData(n);
    std::string bytes(1, static_cast<char>(kSyncByte));
    bytes.append(reinterpret_cast<const char*>(frame.data()), kFrameSize);
    return bytes;
}

// The meter's pace: 1920 bytes a second, a frame every 205 ms.
inline constexpr std::chrono::milliseconds kFramePeriod(205);

// Sends frames `first` onwards at the meter's pace until `stop` says so; returns how many went.
template <typename Stop>
int SendAtPace(const Pty& line, int first, Stop stop) {
    auto next = std::chrono::steady_clock::now();
    int n = first;
    while (!stop()) {
        line.Write(NumberedFrame(n++));
        next += kFramePeriod;
        std::this_thread::sleep_until(next);  // the meter's own pace, not a wait for a result
    }
    return n - first;
}

// The voltages, in mV, that the store at `path` holds for the meter named `name`, in time order;
// empty when there is no such store or meter.
inline std::vector<std::int32_t> StoredVoltages(const std::string& path, const std::string& name,
                                                std::string* device = nullptr) {
    std::vector<std::int32_t> voltages;
    CHistoryStore store;
    if (!store.Open(path, CHistoryStore::Mode::kRead).ok()) {
        return voltages;
    }
    for (const StoredMeter& meter : store.Meters()) {
        if (meter.name != name) {
            continue;
        }
        if (device != nullptr) {
            *device = meter.device;
        }
        store.ReadReadings(meter.id, 0, std::numeric_limits<std::int64_t>::max() / 128,
                           [&](const StoredReading& row) {
                               voltages.push_back(row.reading.voltage);
                               return true;
                           });
    }
    return voltages;
}

// 1000, 1001, ... `count` of them: what frames 0 to count - 1 leave.
inline std::vector<std::int32_t> NumberedVoltages(int count, int first = 0) {
    std::vector<std::int32_t> voltages;
    for (int n = first; n < first + count; ++n) {
        voltages.push_back(1000 + n);
    }
    return voltages;
}
