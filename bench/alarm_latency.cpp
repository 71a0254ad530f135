// SPDX-License-Identifier: MIT
// How long after its frame arrives an alarm is told and in the store: a meter session on a line
// in memory, energy, six limits and the history store as its sinks, the frame that completes a
// limit's delay written to the line, then the poll step. Measured: frame to the listeners' call
// (where the window sends its notification) and frame to the alarm's row, committed, as another
// connection reads it. Prints the median, p99 and the largest of each, in milliseconds.
//   tolvex_bench_alarm_latency [RISES]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "alarms/limit_text.h"
#include "energy/energy_sink.h"
#include "history/history_sink.h"
#include "history/history_store.h"
#include "session/meter_session.h"
#include "tests/meter/test_frames.h"
#include "tests/support/memory_byte_source.h"

namespace {

using Clock = std::chrono::steady_clock;

class NoWarnings final : public IPortWarnings {
  public:
    void ShowWarning(const std::string& /*text*/) override {}
};

class CallTime final : public IAlarmListener {
  public:
    void OnAlarm(const AlarmNotice& notice) override {
        if (notice.event.kind == AlarmEventKind::kRise) {
            risen = Clock::now();
        }
    }
    Clock::time_point risen;
};

double Ms(Clock::duration span) {
    return std::chrono::duration<double, std::milli>(span).count();
}

void Print(const char* what, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    const auto at = [&](double share) {
        return times[std::min(times.size() - 1,
                              static_cast<std::size_t>(share * static_cast<double>(times.size())))];
    };
    std::printf("%-34s median %8.3f  p99 %8.3f  max %8.3f ms\n", what, at(0.5), at(0.99),
                times.back());
}

}  // namespace

int main(int argc, char** argv) {
    const int rises = argc > 1 ? std::atoi(argv[1]) : 200;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("tolvex-alarm-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "history.sqlite").string();

    CMemoryByteSource line;
    line.Plug(1);
    NoWarnings warnings;
    CMeterSession session(line, warnings);
    session.SetMeter({"bench", "memory"});
    CHistorySink store(path, {});
    CEnergySink energy;
    std::vector<LimitSetting> limits;
    for (const char* text : {"voltage<3.2,delay=2", "voltage>9", "current<0.0001", "current>5",
                             "power<0.00001", "power>50"}) {
        limits.push_back(std::get<LimitSetting>(ParseLimit(text)));
    }
    CLimitWatch watch(limits, session.Clock());
    CallTime call;
    watch.AddListener(store);
    watch.AddListener(call);
    store.KeepEnergy(energy);
    session.AddSink(store);
    session.AddSink(energy);
    session.AddSink(watch);
    session.OpenPort(1);

    CHistoryStore reader;
    const Frame high = SampleFrame(false, 4);
    const Frame low = SampleFrame(false, 0);
    std::vector<double> toCall;
    std::vector<double> toStore;
    std::size_t seen = 0;
    for (int rise = 0; rise < rises; ++rise) {
        for (const Frame* frame : {&high, &low}) {
            line.Write(OnWire(*frame));
            session.OnPollTick();
        }
        line.Write(OnWire(low));  // the second below: the delay is complete
        const Clock::time_point arrived = Clock::now();
        session.OnPollTick();
        toCall.push_back(Ms(call.risen - arrived));
        while (true) {
            if (!reader.IsOpen()) {
                reader.Open(path, CHistoryStore::Mode::kRead);
            }
            std::size_t risesStored = 0;
            for (const StoredAlarm& alarm :
                 reader.ReadAlarms(0, std::numeric_limits<std::int64_t>::min(),
                                   std::numeric_limits<std::int64_t>::max())) {
                risesStored += alarm.alarm.kind == "rise" ? 1 : 0;
            }
            if (risesStored > seen) {
                seen = risesStored;
                break;
            }
            std::this_thread::yield();
        }
        toStore.push_back(Ms(Clock::now() - arrived));
        session.OnStatusTick();
    }
    store.Close();
    std::printf("%d rises, six limits, energy and the store as sinks\n", rises);
    Print("frame to the listeners' call", toCall);
    Print("frame to the alarm's row committed", toStore);
    std::filesystem::remove_all(folder);
    return 0;
}
