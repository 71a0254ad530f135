// SPDX-License-Identifier: MIT
// tolvex_bench_history_tick: what the history store costs the session's thread per status tick
// (six readings handed to the sink and the tick that hands them to its writer), measured over
// TICKS ticks at a tick every PERIOD ms, into a real store in FOLDER. The readings are stamped as
// at the meter's pace (200 ms apart, six to a 1.2 s tick), so the store is as a real run's, only
// made faster: 72000 ticks are a day's store. With "busy", another thread
// writes and syncs a file in FOLDER all the while, as a disk busy with something else. Prints
// the percentiles in microseconds, and the store's size.
//
//   tolvex_bench_history_tick FOLDER [TICKS [PERIOD [busy]]]     # 3000 ticks, 20 ms

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "history/history_sink.h"
#include "sinks/clock.h"

namespace {

using Clock = std::chrono::steady_clock;

// Writes 1 MB and syncs it, again and again, until told to stop.
void KeepDiskBusy(const std::string& path, const std::atomic<bool>& stop) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char> block(1 << 20, 'x');
    while (!stop) {
        if (::write(fd, block.data(), block.size()) < 0) {
            break;
        }
        ::fdatasync(fd);
        if (::lseek(fd, 0, SEEK_CUR) > (256 << 20)) {
            ::lseek(fd, 0, SEEK_SET);
        }
    }
    ::close(fd);
    ::unlink(path.c_str());
}

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
    return values[at];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: tolvex_bench_history_tick FOLDER [TICKS [PERIOD [busy]]]\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const int ticks = argc > 2 ? std::atoi(argv[2]) : 3000;
    const int period = argc > 3 ? std::atoi(argv[3]) : 20;
    const bool busy = argc > 4 && std::string(argv[4]) == "busy";
    const std::string path = (folder / "tick.sqlite").string();
    std::filesystem::remove(path);

    std::atomic<bool> stop{false};
    std::thread disk;
    if (busy) {
        disk = std::thread(KeepDiskBusy, (folder / "busy.bin").string(), std::cref(stop));
    }
    std::vector<double> spent;
    spent.reserve(static_cast<std::size_t>(ticks));
    int messages = 0;
    {
        CHistorySink sink(path, [&](const std::string& text) {
            ++messages;
            std::fprintf(stderr, "%s\n", text.c_str());
        });
        const MeterIdentity meter{"bench", "/dev/ttyUSB0"};
        MeterReading reading;
        reading.voltageLetter = 'D';
        reading.currentLetter = 'C';
        reading.highCurrent = true;
        reading.currentKnown = true;
        CSettableClock meterClock(std::chrono::system_clock::now());
        auto next = Clock::now();
        for (int tick = 0; tick < ticks; ++tick) {
            next += std::chrono::milliseconds(period);
            std::this_thread::sleep_until(next);
            const auto start = Clock::now();
            for (int i = 0; i < 6; ++i) {
                reading.voltage = 12000 + (tick * 6 + i) % 50;
                reading.current = 800 + i;
                StampedReading stamped;
                meterClock.Advance(std::chrono::milliseconds(200));
                stamped.stamp = meterClock.Now();
                stamped.meter = &meter;
                stamped.reading = reading;
                sink.OnReading(stamped);
            }
            sink.OnStatusTick(meterClock.Now());
            spent.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
        sink.Close();
        std::printf("written %lld of %d readings\n",
                    static_cast<long long>(sink.GetCounts().written), ticks * 6);
    }
    stop = true;
    if (disk.joinable()) {
        disk.join();
    }
    std::printf(
        "%d ticks every %d ms%s: session thread per tick p50 %.1f us, p99 %.1f us, "
        "max %.1f us; %d messages; store %lld bytes, %.1f a reading\n",
        ticks, period, busy ? " with the disk busy" : "", Percentile(spent, 0.5),
        Percentile(spent, 0.99), Percentile(spent, 1.0), messages,
        static_cast<long long>(std::filesystem::file_size(path)),
        static_cast<double>(std::filesystem::file_size(path)) / (ticks * 6.0));
    return 0;
}
