// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include "recording/record_file.h"

namespace {

namespace fs = std::filesystem;

class RecordFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/tolvex-record-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        path = (dir / "VArecord.txt").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string Contents(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void Put(const std::string& p, const std::string& text) {
        std::ofstream(p, std::ios::binary) << text;
    }

    fs::path dir;
    std::string path;
};

TEST_F(RecordFileTest, CreateTruncatesAndLinesReachTheFileAtOnce) {
    Put(path, "old contents that must go\n");
    CRecordFile file;
    ASSERT_TRUE(file.Create(path));
    EXPECT_EQ(Contents(path), "");
    file.Write("+ 2.65 V \t ~ 2.00 mA\n");
    // Read by another opener while still open: nothing waits in a buffer.
    EXPECT_EQ(Contents(path), "+ 2.65 V \t ~ 2.00 mA\n");
    file.Write("- 1.00 V \t + 3.0 mA\n");
    EXPECT_EQ(Contents(path), "+ 2.65 V \t ~ 2.00 mA\n- 1.00 V \t + 3.0 mA\n");
}

TEST_F(RecordFileTest, AnotherWriterIsLockedOutAndLeavesTheFileAlone) {
    CRecordFile first;
    ASSERT_TRUE(first.Create(path));
    first.Write("line 1\n");

    CRecordFile second;
    EXPECT_FALSE(second.Create(path));
    EXPECT_FALSE(second.IsOpen());
    EXPECT_EQ(Contents(path), "line 1\n");

    first.Close();
    EXPECT_TRUE(second.Create(path));
    EXPECT_EQ(Contents(path), "");
}

TEST_F(RecordFileTest, PlacesThatCannotBeWrittenFailToCreate) {
    CRecordFile file;
    for (const std::string& bad :
         {std::string(), (dir / "missing" / "rec.txt").string(), dir.string()}) {
        EXPECT_FALSE(file.Create(bad)) << bad;
        EXPECT_FALSE(file.IsOpen());
        file.Write("ignored\n");  // writing to a file that is not open does nothing
    }
}

TEST_F(RecordFileTest, FullDiskAndVanishedFileAreIgnored) {
    CRecordFile full;
    ASSERT_TRUE(full.Create("/dev/full"));
    full.Write("no room\n");
    full.Close();

    CRecordFile file;
    ASSERT_TRUE(file.Create(path));
    fs::remove(path);
    file.Write("into the removed file\n");
    EXPECT_TRUE(file.IsOpen());
    file.Close();
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(RecordFileTest, LinesWrittenBeforeAKillSurvive) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CRecordFile file;
        if (!file.Create(path)) {
            _exit(3);
        }
        file.Write("header\n\n");
        file.Write("+ 1 V \t + 1 mA\n");
        raise(SIGKILL);
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(Contents(path), "header\n\n+ 1 V \t + 1 mA\n");
    // The kernel dropped the lock with the process.
    CRecordFile next;
    EXPECT_TRUE(next.Create(path));
}

}  // namespace

namespace {

// A named pipe nobody reads must not freeze Start: the open fails at once.
TEST_F(RecordFileTest, APipeWithoutReaderFailsInsteadOfBlocking) {
    const std::string fifo = (dir / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto created = std::async(std::launch::async, [&] {
        CRecordFile file;
        return file.Create(fifo);
    });
    if (created.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Release the blocked open so the test can end, then fail.
        ::close(::open(fifo.c_str(), O_RDWR));
        created.wait();
        FAIL() << "Create blocked on a pipe without a reader";
    }
    EXPECT_FALSE(created.get());
}

}  // namespace
