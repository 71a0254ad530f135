// SPDX-License-Identifier: MIT
// tolvex_soak: runs the real tolvexusb on a pseudo-terminal fed by tolvexusb-sim and reports frames
// sent and shown, the time from a frame's last byte on the line to its text on the display, the
// program's CPU time and peak memory beside a bare Qt dialog with the same timers, and start-up
// time beside that dialog's (offscreen, or on --startup-platform's, "xcb" on an X display). With
// --trend-seconds it runs the meter's pace twice more, the trend window closed and then
// open (on its default span, or on --trend-span's), and compares the two; --no-current-every N
// leaves every Nth frame without a current value; --history-seconds runs the meter's pace with the
// history store on and with --no-history, in turns, --history-runs pairs; --limits-seconds runs
// it with six limits in the profile and without, in turns, --limits-runs pairs, the runs without
// on --baseline-program's build when given. See docs/performance.md.
//
//   tolvex_soak [--seconds S] [--fast-frames N] [--startup-runs N] [--startup-platform NAME]
//               [--trend-seconds S] [--trend-span "Last 1 minute"] [--no-current-every N]
//               [--history-seconds S [--history-runs N]]
//               [--limits-seconds S [--limits-runs N] [--baseline-program PATH]]
//
// Exit status 1 when a frame was lost, shown out of order or shown wrongly.

#include <sys/ioctl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/soak_options.h"
#include "bench/soak_process.h"
#include "bench/soak_relay.h"
#include "bench/soak_stream.h"
#include "tests/support/child_program.h"
#include "tests/support/pty.h"
#include "tests/support/test_profile.h"

namespace {

struct Paths {
    std::string program, sim, floor, probe;
};

std::string Here() {
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    std::string self(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
    return self.substr(0, self.rfind('/'));
}

// A program with a window, on the private profile and working folder of `box`, with the probe
// preloaded; `extraEnv` tells the probe more.
std::unique_ptr<ChildProgram> StartGui(const std::string& binary, const std::string& probe,
                                       const TestProfile& box, const std::string& log,
                                       QProcessEnvironment extraEnv = {},
                                       const QStringList& args = {}) {
    if (!extraEnv.contains(QStringLiteral("QT_QPA_PLATFORM"))) {
        extraEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    extraEnv.insert(QStringLiteral("XDG_CONFIG_HOME"), box.ConfigHome());
    extraEnv.insert(QStringLiteral("LD_PRELOAD"), QString::fromStdString(probe));
    extraEnv.insert(QStringLiteral("TOLVEX_PROBE_LOG"), QString::fromStdString(log));
    return std::make_unique<ChildProgram>(QString::fromStdString(binary), args, extraEnv,
                                          box.WorkDir(), KeepHarnessOutput());
}

struct ProbeEvent {
    long long ns;
    std::string text;
};

std::vector<ProbeEvent> ReadProbe(const std::string& path, char kind) {
    std::vector<ProbeEvent> events;
    std::istringstream in(ReadFile(path));
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() > 2 && line[0] == kind) {
            const auto space = line.find(' ', 2);
            events.push_back({std::atoll(line.c_str() + 2),
                              space == std::string::npos ? "" : line.substr(space + 1)});
        }
    }
    return events;
}

// Until the probe has noted an event of `kind` ('S' main window shown, 'W' trend window shown).
bool WaitShown(const std::string& log, std::chrono::seconds patience, char kind = 'S') {
    const auto end = std::chrono::steady_clock::now() + patience;
    while (ReadProbe(log, kind).empty()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) {
        return NAN;
    }
    std::sort(v.begin(), v.end());
    const auto at = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(v.size())));
    return v[std::min(v.size() - 1, at == 0 ? 0 : at - 1)];
}

struct StreamResult {
    long long sent = 0, relayed = 0, shown = 0, lost = 0, wrong = 0, offTicks = 0;
    int maxPerTick = 0;
    std::vector<double> latencyMs;
    ProcessCost program, floor;
    double wallSeconds = 0;
    ProcessCost programStart, floorStart;
    // Repaints of the trend window's chart during the stream: all, and the most in one second.
    long long chartRepaints = 0;
    int maxRepaintsInASecond = 0;
};

// How many of `ns` (sorted) fall into the busiest one-second window.
int MostInOneSecond(const std::vector<long long>& ns) {
    int most = 0;
    std::size_t first = 0;
    for (std::size_t last = 0; last < ns.size(); ++last) {
        while (ns[last] - ns[first] >= 1000000000LL) {
            ++first;
        }
        most = std::max(most, static_cast<int>(last - first + 1));
    }
    return most;
}

// One run: the program and the floor side by side, the simulator sending `frames` frames.
// With `openTrend` the probe opens the program's trend window before the stream starts, on
// `trendSpan` unless that is empty.
// `profile`, when not empty, is the program's profile file; `binary` another build to run.
bool RunStream(const Paths& paths, const SoakStream& stream, long long frames, bool fast,
               bool openTrend, StreamResult& r, const std::string& trendSpan = std::string(),
               const QStringList& programArgs = {}, const std::string& profile = {},
               const std::string& binary = {}) {
    Pty line;
    TestProfile box;
    box.LinkPort(1, line.SlavePath());
    if (!profile.empty()) {
        const std::string name = binary.empty() ? paths.program : binary;
        const std::string file =
            box.HalvornDir().toStdString() + "/" + name.substr(name.rfind('/') + 1) + ".conf";
        std::ofstream(file) << profile;
    }
    const std::string root = box.WorkDir().toStdString();
    const std::string replay = root + "/stream.bin";
    std::ofstream(replay, std::ios::binary)
        .write(reinterpret_cast<const char*>(stream.bytes.data()),
               static_cast<std::streamsize>(stream.bytes.size()));
    const std::string programLog = root + "/program.log";
    const std::string floorLog = root + "/floor.log";
    const std::string relayLog = root + "/relay.log";

    QProcessEnvironment trend;
    if (openTrend) {
        trend.insert(QStringLiteral("TOLVEX_PROBE_OPEN_TREND"), QStringLiteral("1"));
        if (!trendSpan.empty()) {
            trend.insert(QStringLiteral("TOLVEX_PROBE_TREND_SPAN"),
                         QString::fromStdString(trendSpan));
        }
    }
    std::unique_ptr<ChildProgram> program = StartGui(
        binary.empty() ? paths.program : binary, paths.probe, box, programLog, trend, programArgs);
    std::unique_ptr<ChildProgram> floor = StartGui(paths.floor, paths.probe, box, floorLog);
    if (!WaitShown(programLog, std::chrono::seconds(20)) ||
        !WaitShown(floorLog, std::chrono::seconds(20))) {
        std::fprintf(stderr, "soak: a window did not show\n");
        return false;
    }
    if (openTrend && !WaitShown(programLog, std::chrono::seconds(20), 'W')) {
        std::fprintf(stderr, "soak: the trend window did not open\n");
        return false;
    }

    QStringList simArguments{QStringLiteral("--replay"), QString::fromStdString(replay),
                             QStringLiteral("--loop"), QStringLiteral("--frames"),
                             QString::number(frames)};
    if (fast) {
        simArguments.append(QStringLiteral("--fast"));
    }
    r.programStart = ReadCost(static_cast<pid_t>(program->Pid()));
    r.floorStart = ReadCost(static_cast<pid_t>(floor->Pid()));
    const long long start = NowNs();
    ChildProgram sim(QString::fromStdString(paths.sim), simArguments);
    const std::string device = sim.FirstLine();
    int relayStatus = 1;
    std::thread relay([&] { relayStatus = RunRelay(device, line.MasterFd(), relayLog); });
    // Far longer than the stream takes at the meter's pace; --fast is quicker still.
    const int simStatus = sim.Wait(static_cast<int>(frames * 394 * 1000 / 1920) + 60000);
    relay.join();
    // Until the program has read everything, then a little more: the last frame is shown within
    // a poll period of being read.
    for (int waited = 0, unread = 1; unread > 0 && waited < 600; ++waited) {
        if (ioctl(line.SlaveFd(), FIONREAD, &unread) != 0) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    r.program = ReadCost(static_cast<pid_t>(program->Pid()));
    r.floor = ReadCost(static_cast<pid_t>(floor->Pid()));
    r.wallSeconds = static_cast<double>(NowNs() - start) / 1e9;
    program.reset();
    floor.reset();
    if (simStatus != 0 || relayStatus != 0) {
        std::fprintf(stderr, "soak: simulator status %d, relay status %d\n%s", simStatus,
                     relayStatus, sim.ErrorOutput().c_str());
        return false;
    }

    std::vector<long long> frameEnds;
    {
        std::istringstream in(ReadFile(relayLog));
        long long index = 0, ns = 0;
        while (in >> index >> ns) {
            frameEnds.push_back(ns);
        }
    }
    r.sent = frames;
    r.relayed = static_cast<long long>(frameEnds.size());
    long long next = 0;  // the frame number expected next on the display
    long long lastNs = 0;
    int perTick = 0;
    for (const ProbeEvent& e : ReadProbe(programLog, 'T')) {
        if (e.ns < start) {
            continue;
        }
        if (e.text == "OFF") {
            ++r.offTicks;
            continue;
        }
        const auto found = stream.index.find(e.text);
        if (found == stream.index.end()) {
            // Only voltage texts carry a '+' followed by "mV" in this stream.
            if (e.text.size() > 1 && e.text[0] == '+' && e.text.find(" mV") != std::string::npos) {
                ++r.wrong;
            }
            continue;
        }
        // The frame number is the next one whose place in the cycle matches.
        const long long skipped =
            (found->second - next % stream.cycle + stream.cycle) % stream.cycle;
        r.lost += skipped;
        next += skipped;
        if (next < r.relayed) {
            r.latencyMs.push_back(static_cast<double>(e.ns - frameEnds[next]) / 1e6);
        }
        ++next;
        ++r.shown;
        // Frames shown within a few milliseconds of each other came in the same poll tick.
        perTick = (e.ns - lastNs < 20000000LL) ? perTick + 1 : 1;
        r.maxPerTick = std::max(r.maxPerTick, perTick);
        lastNs = e.ns;
    }
    r.lost += std::max(0LL, r.sent - next);
    std::vector<long long> repaints;
    for (const ProbeEvent& e : ReadProbe(programLog, 'P')) {
        if (e.ns >= start) {
            repaints.push_back(e.ns);
        }
    }
    r.chartRepaints = static_cast<long long>(repaints.size());
    r.maxRepaintsInASecond = MostInOneSecond(repaints);
    return true;
}

void PrintStream(const char* title, const StreamResult& r) {
    const double programCpu = r.program.cpuSeconds - r.programStart.cpuSeconds;
    const double floorCpu = r.floor.cpuSeconds - r.floorStart.cpuSeconds;
    std::printf("== %s\n", title);
    std::printf("frames sent %lld, relayed %lld, shown %lld, lost %lld, shown wrongly %lld\n",
                r.sent, r.relayed, r.shown, r.lost, r.wrong);
    std::printf("status ticks that showed OFF during the stream: %lld\n", r.offTicks);
    std::printf("most frames shown in one poll tick: %d\n", r.maxPerTick);
    std::printf("latency line -> display, ms: p50 %.1f  p99 %.1f  max %.1f  (%zu frames)\n",
                Percentile(r.latencyMs, 50), Percentile(r.latencyMs, 99),
                Percentile(r.latencyMs, 100), r.latencyMs.size());
    std::printf("wall %.1f s\n", r.wallSeconds);
    std::printf("CPU per wall second: program %.5f s/s, floor %.5f s/s, ratio %.2f\n",
                programCpu / r.wallSeconds, floorCpu / r.wallSeconds,
                floorCpu > 0 ? programCpu / floorCpu : NAN);
    std::printf("peak RSS: program %.1f MB, floor %.1f MB, difference %.1f MB\n",
                static_cast<double>(r.program.peakRssKb) / 1024.0,
                static_cast<double>(r.floor.peakRssKb) / 1024.0,
                static_cast<double>(r.program.peakRssKb - r.floor.peakRssKb) / 1024.0);
    if (r.chartRepaints > 0) {
        std::printf("trend chart repaints: %lld, %.2f a second, at most %d in one second\n",
                    r.chartRepaints, static_cast<double>(r.chartRepaints) / r.wallSeconds,
                    r.maxRepaintsInASecond);
    }
}

double CpuPerSecond(const StreamResult& r) {
    return (r.program.cpuSeconds - r.programStart.cpuSeconds) / r.wallSeconds;
}

struct StartupTimes {
    std::vector<double> program, floor;  // milliseconds, one per run
};

// Exec to the window shown (after its first paint) on `platform`, the program and the bare dialog
// taking turns, so that a change in the machine's load falls on both alike.
StartupTimes MeasureStartups(const Paths& paths, const std::string& platform, int runs) {
    StartupTimes times;
    TestProfile box;
    box.LinkPort(1, "/nonexistent-meter-line");
    const std::string log = box.WorkDir().toStdString() + "/startup.log";
    QProcessEnvironment exitOnShown;
    exitOnShown.insert(QStringLiteral("TOLVEX_PROBE_EXIT_ON_SHOWN"), QStringLiteral("1"));
    exitOnShown.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromStdString(platform));
    const auto once = [&](const std::string& binary, std::vector<double>& ms) {
        std::remove(log.c_str());
        const long long start = NowNs();
        StartGui(binary, paths.probe, box, log, exitOnShown)->Wait();
        const std::vector<ProbeEvent> shown = ReadProbe(log, 'S');
        if (!shown.empty()) {
            ms.push_back(static_cast<double>(shown.front().ns - start) / 1e6);
        }
    };
    for (int i = 0; i < runs; ++i) {
        // Each goes first in every other round.
        if (i % 2 == 0) {
            once(paths.program, times.program);
            once(paths.floor, times.floor);
        } else {
            once(paths.floor, times.floor);
            once(paths.program, times.program);
        }
    }
    return times;
}

void PrintStartup(const char* what, const std::vector<double>& ms) {
    std::printf("start-up %s, ms:", what);
    for (const double m : ms) {
        std::printf(" %.0f", m);
    }
    std::printf("  median %.1f\n", Percentile(ms, 50));
}

void PrintStartups(const std::string& platform, const StartupTimes& times) {
    std::printf("start-up to the first paint (%s):\n", platform.c_str());
    PrintStartup("tolvexusb", times.program);
    PrintStartup("bare dialog", times.floor);
    if (!times.program.empty() && !times.floor.empty()) {
        std::printf("start-up ratio of the medians: %.2f\n",
                    Percentile(times.program, 50) / Percentile(times.floor, 50));
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Each run's figures appear as it ends, also when the output goes to a pipe or a log.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The children's output is read by the event loop's waits.
    const QCoreApplication harness(argc, argv);
    SoakOptions o;
    if (!ParseSoakOptions(argc, argv, o)) {
        return 2;
    }
    const std::string bench = Here();
    const std::string top = bench.substr(0, bench.rfind('/'));
    const Paths paths{top + "/tolvexusb", top + "/tolvexusb-sim", bench + "/tolvex_soak_floor",
                      top + "/tests/libtolvex_ui_probe.so"};
    const SoakStream stream = MakeSoakStream(o.noCurrentEvery);
    bool clean = true;
    if (o.seconds > 0) {
        // 394 bytes a frame (sync included) at 1920 bytes a second.
        const auto frames = static_cast<long long>(o.seconds * 1920.0 / 394.0);
        StreamResult r;
        if (!RunStream(paths, stream, frames, false, false, r)) {
            return 1;
        }
        PrintStream("meter pace (19200 baud)", r);
        clean = clean && r.lost == 0 && r.wrong == 0 && r.shown == r.sent;
    }
    if (o.fastFrames > 0) {
        StreamResult r;
        if (!RunStream(paths, stream, o.fastFrames, true, false, r)) {
            return 1;
        }
        PrintStream("--fast: as fast as the program reads", r);
        clean = clean && r.lost == 0 && r.wrong == 0 && r.shown == r.sent;
    }
    if (o.trendSeconds > 0) {
        const auto frames = static_cast<long long>(o.trendSeconds * 1920.0 / 394.0);
        StreamResult closed, open;
        if (!RunStream(paths, stream, frames, false, false, closed) ||
            !RunStream(paths, stream, frames, false, true, open, o.trendSpan)) {
            return 1;
        }
        PrintStream("meter pace, trend window closed", closed);
        const std::string openTitle =
            "meter pace, trend window open (" +
            (o.trendSpan.empty() ? std::string("Last 10 minutes") : o.trendSpan) + ")";
        PrintStream(openTitle.c_str(), open);
        std::printf(
            "trend window open vs closed: CPU %.2f x, peak RSS %+.1f MB\n",
            CpuPerSecond(open) / CpuPerSecond(closed),
            static_cast<double>(open.program.peakRssKb - closed.program.peakRssKb) / 1024.0);
        for (const StreamResult* r : {&closed, &open}) {
            clean = clean && r->lost == 0 && r->wrong == 0 && r->shown == r->sent;
        }
    }
    if (o.historySeconds > 0) {
        // The store on (its default place in the private data folder) and off, taking turns.
        const auto frames = static_cast<long long>(o.historySeconds * 1920.0 / 394.0);
        std::vector<double> on, off;
        for (int run = 0; run < o.historyRuns; ++run) {
            for (const bool store : {run % 2 == 0, run % 2 != 0}) {
                StreamResult r;
                if (!RunStream(paths, stream, frames, false, false, r, {},
                               store ? QStringList{} : QStringList{"--no-history"})) {
                    return 1;
                }
                (store ? on : off).push_back(CpuPerSecond(r));
                std::printf("history %s: CPU %.5f s/s, frames sent %lld, shown %lld, lost %lld\n",
                            store ? "on " : "off", CpuPerSecond(r), r.sent, r.shown, r.lost);
                clean = clean && r.lost == 0 && r.wrong == 0 && r.shown == r.sent;
            }
        }
        std::printf("history on vs --no-history: CPU median %.5f vs %.5f s/s, %.3f x\n",
                    Percentile(on, 50), Percentile(off, 50),
                    Percentile(on, 50) / Percentile(off, 50));
    }
    if (o.limitsSeconds > 0) {
        // Six limits no reading of the stream reaches, so that what is measured is the watching.
        const std::string limits =
            "[Limits]\nVoltageLow=voltage<0.01\nVoltageHigh=voltage>50\n"
            "CurrentLow=current<0.000001\nCurrentHigh=current>10\n"
            "PowerLow=power<0.0000001\nPowerHigh=power>100\n";
        const auto frames = static_cast<long long>(o.limitsSeconds * 1920.0 / 394.0);
        std::vector<double> with, without;
        for (int run = 0; run < o.limitsRuns; ++run) {
            for (const bool on : {run % 2 == 0, run % 2 != 0}) {
                StreamResult r;
                if (!RunStream(paths, stream, frames, false, false, r, {}, {},
                               on ? limits : std::string(),
                               on ? std::string() : o.baselineProgram)) {
                    return 1;
                }
                (on ? with : without).push_back(CpuPerSecond(r));
                std::printf(
                    "%s: CPU %.5f s/s, frames sent %lld, shown %lld, lost %lld\n",
                    on ? "six limits" : (o.baselineProgram.empty() ? "no limits" : "baseline"),
                    CpuPerSecond(r), r.sent, r.shown, r.lost);
                clean = clean && r.lost == 0 && r.wrong == 0 && r.shown == r.sent;
            }
        }
        std::printf("six limits vs %s: CPU median %.5f vs %.5f s/s, %.3f x\n",
                    o.baselineProgram.empty() ? "none" : o.baselineProgram.c_str(),
                    Percentile(with, 50), Percentile(without, 50),
                    Percentile(with, 50) / Percentile(without, 50));
    }
    if (o.startupRuns > 0) {
        PrintStartups(o.startupPlatform, MeasureStartups(paths, o.startupPlatform, o.startupRuns));
    }
    return clean ? 0 : 1;
}
