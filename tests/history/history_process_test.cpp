// SPDX-License-Identifier: MIT
// The store as programs share and lose it: killed in the middle of a run, written by two at
// once, on a disk that runs full or turns read-only. Each writer is a child process.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>

#include "tests/history/history_fixture.h"
#include "tests/support/private_tmpfs.h"

namespace {

constexpr int kNoPlace = 77;  // the child could not make its file system

// Runs `body` in a child process and returns its exit status.
template <typename Body>
int InChild(Body body) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string IntegrityCheck(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* query = nullptr;
    std::string result = "cannot ask";
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &query, nullptr) == SQLITE_OK &&
        sqlite3_step(query) == SQLITE_ROW) {
        result = reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
    return result;
}

// A writer that reports, after each tick, how many readings the store holds for certain.
[[noreturn]] void WriteUntilKilled(const std::string& path, int reportFd) {
    CHistorySink sink(path, {});
    SessionDriver session(sink);
    for (;;) {
        for (int i = 0; i < 6; ++i) {
            session.Reading();
        }
        session.Tick();
        sink.Sync();
        const std::int64_t written = sink.GetCounts().written;
        if (::write(reportFd, &written, sizeof written) != sizeof written) {
            ::_exit(1);
        }
    }
}

TEST(HistoryProcess, KillNineLosesAtMostTheLastBatch) {
    std::mt19937 random(7);
    for (int run = 0; run < 8; ++run) {
        TempFolder folder;
        const std::string path = folder.File("history.sqlite");
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeFds[0]);
            WriteUntilKilled(path, pipeFds[1]);
        }
        ::close(pipeFds[1]);
        // Kill it after a random number of committed batches, at a random moment after that.
        const int batches = std::uniform_int_distribution<int>(3, 40)(random);
        std::int64_t reported = 0;
        for (int i = 0; i < batches; ++i) {
            ASSERT_EQ(::read(pipeFds[0], &reported, sizeof reported),
                      static_cast<ssize_t>(sizeof reported));
        }
        ::usleep(std::uniform_int_distribution<useconds_t>(0, 20'000)(random));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        std::int64_t later = 0;
        while (::read(pipeFds[0], &later, sizeof later) == static_cast<ssize_t>(sizeof later)) {
            reported = later;
        }
        ::close(pipeFds[0]);

        EXPECT_EQ(IntegrityCheck(path), "ok") << run;
        const std::vector<StoredReading> rows = AllReadings(path);
        EXPECT_GE(static_cast<std::int64_t>(rows.size()), reported) << run;
        EXPECT_LE(static_cast<std::int64_t>(rows.size()), reported + 6) << run;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            ASSERT_EQ(rows[i].reading.voltage, 1000 + static_cast<std::int32_t>(i)) << run;
        }
    }
}

TEST(HistoryProcess, TwoProgramsWriteOneStore) {
    TempFolder folder;
    const std::string path = folder.File("history.sqlite");
    constexpr int kTicks = 60;
    pid_t children[2];
    for (int writer = 0; writer < 2; ++writer) {
        children[writer] = ::fork();
        if (children[writer] == 0) {
            Messages messages;
            int failures = 0;
            {
                CHistorySink sink(path, messages.Handler());
                SessionDriver session(sink);
                session.SetMeter(
                    {writer == 0 ? "window" : "logger", "/dev/ttyUSB" + std::to_string(writer)});
                for (int tick = 0; tick < kTicks; ++tick) {
                    for (int i = 0; i < 6; ++i) {
                        session.Reading();
                    }
                    session.Tick();
                    failures += sink.Sync() ? 0 : 1;
                }
            }
            std::fputs(messages.All().c_str(), stderr);
            ::_exit(failures == 0 && messages.said.empty() ? 0 : 1);
        }
    }
    for (const pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    CHistoryStore store;
    store.Open(path, CHistoryStore::Mode::kRead);
    ASSERT_EQ(store.Meters().size(), 2u);
    for (const StoredMeter& meter : store.Meters()) {
        const auto rows = AllReadings(path, meter.id);
        ASSERT_EQ(rows.size(), 6u * kTicks) << meter.name;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            ASSERT_EQ(rows[i].reading.voltage, 1000 + static_cast<std::int32_t>(i)) << meter.name;
        }
    }
}

// What the child saw, line by line, for the parent to check.
void Report(const fs::path& file, const std::string& lines) {
    Put(file, lines);
}

TEST(HistoryProcess, AFullDiskHoldsTheReadingsUntilThereIsRoom) {
    TempFolder folder;
    const fs::path disk = folder.Path() / "disk";
    const fs::path result = folder.Path() / "result";
    const int status = InChild([&] {
        if (!MountPrivateTmpfs(disk, "1m")) {
            return kNoPlace;
        }
        const std::string path = (disk / "history.sqlite").string();
        Messages messages;
        std::ostringstream lines;
        int ticks = 0;
        {
            CHistorySink sink(path, messages.Handler());
            SessionDriver session(sink);
            const auto tick = [&] {
                for (int i = 0; i < 6; ++i) {
                    session.Reading();
                }
                session.Tick();
                ++ticks;
                return sink.Sync();
            };
            bool fine = true;
            for (int i = 0; i < 5; ++i) {
                fine = tick() && fine;
            }
            // Everything the disk has left goes to another file.
            {
                std::FILE* filler = std::fopen((disk / "filler").c_str(), "wb");
                static char block[4096] = {};
                while (std::fwrite(block, 1, sizeof block, filler) == sizeof block &&
                       std::fflush(filler) == 0) {
                }
                std::fclose(filler);
            }
            int failed = 0;
            while (failed < 3 && ticks < 5000) {
                failed += tick() ? 0 : 1;
            }
            lines << fine << "\n" << failed << "\n" << sink.GetCounts().held << "\n";
            fs::remove(disk / "filler");
            lines << tick() << "\n";
        }
        lines << AllReadings(path).size() << "\n" << ticks * 6 << "\n";
        lines << messages.said.size() << "\n";
        for (const std::string& text : messages.said) {
            lines << text << "\n";
        }
        Report(result, lines.str());
        return 0;
    });
    if (status == kNoPlace) {
        GTEST_SKIP() << "a private tmpfs needs the right to mount";
    }
    ASSERT_EQ(status, 0);
    std::istringstream lines(Contents(result));
    std::string fine, failed, held, resumed, stored, handed, count, first, second;
    std::getline(lines, fine);
    std::getline(lines, failed);
    std::getline(lines, held);
    std::getline(lines, resumed);
    std::getline(lines, stored);
    std::getline(lines, handed);
    std::getline(lines, count);
    std::getline(lines, first);
    std::getline(lines, second);
    EXPECT_EQ(fine, "1");
    EXPECT_EQ(failed, "3") << "the disk never ran full";
    EXPECT_NE(held, "0");
    EXPECT_EQ(resumed, "1");
    EXPECT_EQ(stored, handed);
    EXPECT_EQ(count, "2") << first << "\n" << second;
    EXPECT_NE(first.find("cannot grow: the disk is full; measuring goes on"), std::string::npos)
        << first;
    EXPECT_NE(second.find("is written again; no reading was lost"), std::string::npos) << second;
}

TEST(HistoryProcess, AReadOnlyDiskHoldsTheReadingsUntilItCanBeWritten) {
    TempFolder folder;
    const fs::path disk = folder.Path() / "disk";
    const fs::path result = folder.Path() / "result";
    const int status = InChild([&] {
        if (!MountPrivateTmpfs(disk, "4m")) {
            return kNoPlace;
        }
        const std::string path = (disk / "history.sqlite").string();
        {
            CHistorySink sink(path, {});
            SessionDriver session(sink);
            for (int i = 0; i < 6; ++i) {
                session.Reading();
            }
        }
        const std::string before = Contents(path);
        if (::mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            return kNoPlace;
        }
        Messages messages;
        std::ostringstream lines;
        {
            CHistorySink sink(path, messages.Handler());
            SessionDriver session(sink, std::chrono::system_clock::time_point(
                                            std::chrono::milliseconds(1'798'849'000'000)));
            for (int i = 0; i < 6; ++i) {
                session.Reading();
            }
            session.Tick();
            lines << sink.Sync() << "\n" << (Contents(path) == before) << "\n";
            ::mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT, nullptr);
            session.Tick();
            lines << sink.Sync() << "\n";
        }
        lines << AllReadings(path).size() << "\n";
        for (const std::string& text : messages.said) {
            lines << text << "\n";
        }
        Report(result, lines.str());
        return 0;
    });
    if (status == kNoPlace) {
        GTEST_SKIP() << "a private tmpfs needs the right to mount";
    }
    ASSERT_EQ(status, 0);
    EXPECT_EQ(Contents(result).substr(0, 9), "0\n1\n1\n12\n") << Contents(result);
    EXPECT_NE(Contents(result).find("cannot be written"), std::string::npos) << Contents(result);
    EXPECT_NE(Contents(result).find("is written again; no reading was lost"), std::string::npos)
        << Contents(result);
}

}  // namespace
