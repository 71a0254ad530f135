// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/loop.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <string_view>
#include <vector>

#include "recording/record_file.h"
#include "tests/support/case_name.h"
#include "tests/support/private_tmpfs.h"
#include "tests/support/test_profile.h"

namespace {

namespace fs = std::filesystem;

class RecordFileTest : public ::testing::Test {
  protected:
    static std::string Contents(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void Put(const std::string& p, const std::string& text) {
        std::ofstream(p, std::ios::binary) << text;
    }

    TestProfile profile;
    fs::path dir = profile.WorkDir().toStdString();
    std::string path = (dir / "VArecord.txt").string();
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
    EXPECT_EQ(second.Failure(), "Could not create " + path + ": another program is writing to it.");
    EXPECT_EQ(Contents(path), "line 1\n");
    EXPECT_FALSE(fs::exists(path + ".bak")) << "nothing is kept of a file another writer holds";

    first.Close();
    EXPECT_TRUE(second.Create(path));
    EXPECT_EQ(second.Failure(), "");
    EXPECT_EQ(Contents(path), "");
}

TEST_F(RecordFileTest, PlacesThatCannotBeWrittenFailToCreateAndSayWhy) {
    const std::string missing = (dir / "missing" / "rec.txt").string();
    const struct {
        std::string path;
        std::string failure;
    } cases[] = {
        {"", "Could not create the record file: Options gives it no name."},
        {missing, "Could not create " + missing + ": No such file or directory."},
        {dir.string(), "Could not create " + dir.string() + ": Is a directory."},
        {(dir / std::string("rec\0.txt", 8)).string(),
         "Could not create " + (dir / "rec\\0.txt").string() +
             ": the name holds a NUL byte, where the system would end it; type it again in "
             "Options."},
    };
    CRecordFile file;
    for (const auto& c : cases) {
        EXPECT_FALSE(file.Create(c.path)) << c.path;
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(file.Failure(), c.failure);
        file.Write("ignored\n");  // writing to a file that is not open does nothing
    }
    EXPECT_TRUE(fs::is_empty(dir)) << "nothing made under part of a name";
}

// One more Start after a recording must not destroy it: the file is created anew, as always, but
// what it held is kept as NAME.bak, one generation deep.
TEST_F(RecordFileTest, CreateKeepsWhatTheFileHeldAsTheBackup) {
    const std::string backup = path + ".bak";
    Put(path, "first recording\n");
    CRecordFile file;
    ASSERT_TRUE(file.Create(path)) << file.Failure();
    EXPECT_EQ(Contents(path), "");
    EXPECT_EQ(Contents(backup), "first recording\n");
    file.Write("second recording\n");
    file.Close();

    ASSERT_TRUE(file.Create(path)) << file.Failure();
    EXPECT_EQ(Contents(backup), "second recording\n") << "the next generation replaces it";
    file.Close();

    // An empty file has nothing to keep: the backup stays the last recording.
    ASSERT_TRUE(file.Create(path)) << file.Failure();
    EXPECT_EQ(Contents(backup), "second recording\n");
    file.Close();

    // A device is written as it is; nothing of it is kept.
    ASSERT_TRUE(file.Create("/dev/null"));
    EXPECT_FALSE(fs::exists("/dev/null.bak"));
}

TEST_F(RecordFileTest, ARecordingThatCannotBeKeptIsLeftAsItIs) {
    const std::string backup = path + ".bak";
    Put(path, "the only copy\n");
    // No file can be made under that name: a folder that is not empty is never replaced.
    fs::create_directory(backup);
    Put(backup + "/in the way", "x");
    CRecordFile file;
    EXPECT_FALSE(file.Create(path));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(Contents(path), "the only copy\n");
    const std::string start = "Could not keep " + path + " as " + backup + ": ";
    EXPECT_EQ(file.Failure().substr(0, start.size()), start) << file.Failure();
    EXPECT_GT(file.Failure().size(), start.size() + 1) << "a reason follows";
    EXPECT_TRUE(file.Failure().ends_with(".")) << file.Failure();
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

namespace {

// A name whose bytes the profile could not decode comes with U+FFFD in their place; recording
// under it would make a file of another name.
TEST_F(RecordFileTest, ANameWithTheReplacementCharacterIsNotCreated) {
    const std::string replaced = (dir / "rec\xEF\xBF\xBD.txt").string();
    CRecordFile file;
    EXPECT_FALSE(file.Create(replaced));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(fs::is_empty(dir));
}

constexpr std::string_view kHeader = "Start: 2026.12.22 - 10:15:03\nPeriod: 1 sec\n\n";  // 44 bytes
constexpr std::string_view kLine = "+ 2.65 V \t ~ 2.00 mA\n";                            // 21 bytes
constexpr std::string_view kLast = "- 26 mV \t + 1.00 A\n";
constexpr int kLinesTried = 400;

// Exit status of the child when the place cannot be made on this machine.
constexpr int kNoPlace = 77;

// A place where the record file runs out of room in the middle of a line, so that the kernel
// writes the first part of the line and refuses the rest. Each case runs in a child process,
// since it changes the whole process.
struct ShortWriteCase {
    const char* name;
    // Returns the record file's path, or an empty one when the place cannot be made.
    std::function<std::string(const fs::path& dir)> narrow;
    // Makes room again.
    std::function<void(const fs::path& dir)> widen;
    // The lines that fit before the one that is cut short.
    int wholeLines;
};

void PrintTo(const ShortWriteCase& c, std::ostream* out) {
    *out << c.name;
}

// A tmpfs of two pages in a mount namespace of this process only: a filler takes one page, the
// record file gets the other, where 44 + 192 * 21 = 4076 bytes leave 20 bytes for line 193.
std::string NarrowFileSystem(const fs::path& dir) {
    const fs::path small = dir / "small";
    if (!MountPrivateTmpfs(small, "8k")) {
        return {};
    }
    std::ofstream(small / "filler", std::ios::binary) << std::string(4096, 'x');
    return (small / "VArecord.txt").string();
}

void WidenFileSystem(const fs::path& dir) {
    fs::remove(dir / "small" / "filler");
}

// The file size limit of the process: 44 + 3 * 21 + 7 bytes, so line 4 gets 7 bytes. Going past
// it raises SIGXFSZ, which would end the process; ignored, the write fails with EFBIG.
constexpr rlim_t kSizeLimit = 44 + 3 * 21 + 7;

std::string NarrowSizeLimit(const fs::path& dir) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{kSizeLimit, RLIM_INFINITY};
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0 ? (dir / "VArecord.txt").string() : std::string();
}

void WidenSizeLimit(const fs::path&) {
    const rlimit limit{RLIM_INFINITY, RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

const ShortWriteCase kShortWrites[] = {
    {"FullFileSystem", NarrowFileSystem, WidenFileSystem, 192},
    {"FileSizeLimit", NarrowSizeLimit, WidenSizeLimit, 3},
};

class ShortWriteTest : public RecordFileTest,
                       public ::testing::WithParamInterface<ShortWriteCase> {};

// In the child: records until long after the room ran out, makes room, writes one more line, and
// leaves a copy of the record file outside the narrowed place for the test to read.
[[noreturn]] void RecordIntoNarrowPlace(const ShortWriteCase& c, const fs::path& dir) {
    const std::string path = c.narrow(dir);
    if (path.empty()) {
        _exit(kNoPlace);
    }
    CRecordFile file;
    if (!file.Create(path)) {
        _exit(3);
    }
    file.Write(std::string(kHeader));
    for (int i = 0; i < kLinesTried; ++i) {
        file.Write(std::string(kLine));
    }
    c.widen(dir);
    file.Write(std::string(kLast));
    file.Close();
    std::error_code error;
    fs::copy_file(path, dir / "result", error);
    _exit(error ? 4 : 0);
}

TEST_P(ShortWriteTest, ALineIsWrittenWholeOrNotAtAll) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        RecordIntoNarrowPlace(GetParam(), dir);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == kNoPlace) {
        GTEST_SKIP() << "this place cannot be made here (a private tmpfs needs the right to mount)";
    }
    ASSERT_EQ(WEXITSTATUS(status), 0);

    const std::string text = Contents((dir / "result").string());
    ASSERT_EQ(text.substr(0, kHeader.size()), kHeader);
    std::string_view rest = std::string_view(text).substr(kHeader.size());
    int whole = 0;
    while (rest.substr(0, kLine.size()) == kLine) {
        rest.remove_prefix(kLine.size());
        ++whole;
    }
    EXPECT_EQ(whole, GetParam().wholeLines);
    EXPECT_EQ(rest, kLast) << "after " << whole << " whole lines";
}

INSTANTIATE_TEST_SUITE_P(Places, ShortWriteTest, ::testing::ValuesIn(kShortWrites), CaseName());

// A loop device: a block device, as a disk is, over a small file of the test's own, attached
// while this lives and reached through a node in `dir`. Needs root.
class LoopDevice {
  public:
    LoopDevice(const fs::path& dir, const std::string& content) {
        const fs::path backing = dir / "disk.img";
        std::ofstream(backing, std::ios::binary) << content;
        const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
        const int number = control < 0 ? -1 : ::ioctl(control, LOOP_CTL_GET_FREE);
        if (control >= 0) {
            ::close(control);
        }
        const fs::path node = dir / "disk";
        if (number < 0 ||
            ::mknod(node.c_str(), S_IFBLK | 0600, makedev(7, static_cast<unsigned>(number))) != 0) {
            return;
        }
        fd_ = ::open(node.c_str(), O_RDWR | O_CLOEXEC);
        const int file = ::open(backing.c_str(), O_RDWR | O_CLOEXEC);
        if (fd_ >= 0 && file >= 0 && ::ioctl(fd_, LOOP_SET_FD, file) == 0) {
            path_ = node.string();
        }
        if (file >= 0) {
            ::close(file);
        }
    }
    ~LoopDevice() {
        if (!path_.empty()) {
            ::ioctl(fd_, LOOP_CLR_FD, 0);
        }
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    LoopDevice(const LoopDevice&) = delete;
    LoopDevice& operator=(const LoopDevice&) = delete;

    // Empty when no loop device could be had.
    const std::string& Path() const { return path_; }
    // The device's first bytes, as a reader of the disk sees them.
    std::string Start(std::size_t size) const {
        std::string bytes(size, '\0');
        const ssize_t n = ::pread(fd_, bytes.data(), size, 0);
        bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return bytes;
    }

  private:
    std::string path_;
    int fd_ = -1;
};

// A record file name that is a disk would have the header written over its first sector.
TEST_F(RecordFileTest, ABlockDeviceIsNeverWritten) {
    const std::string disk(std::size_t{64} * 1024, 'D');
    const LoopDevice device(dir, disk);
    if (device.Path().empty()) {
        GTEST_SKIP() << "no loop device can be had here (it needs root and /dev/loop-control)";
    }
    CRecordFile file;
    EXPECT_FALSE(file.Create(device.Path()));
    EXPECT_EQ(file.Failure(), "Could not create " + device.Path() + ": Is a block device.");
    file.Write(std::string(kHeader));
    file.Close();
    EXPECT_EQ(device.Start(kHeader.size()), disk.substr(0, kHeader.size()));
}

// A backup that does not fit (a full disk) must not cost the older one: it stays as it was, and so
// does the recording, and Start says why.
TEST_F(RecordFileTest, ABackupThatDoesNotFitLeavesTheOlderOneAsItWas) {
    const std::string recording(40000, 'r');
    const std::string older(12000, 'b');
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // 64 KiB: both files fit, a copy of the recording does not.
        const fs::path small = dir / "small";
        if (!MountPrivateTmpfs(small, "64k")) {
            _exit(kNoPlace);
        }
        const std::string inSmall = (small / "VArecord.txt").string();
        Put(inSmall, recording);
        Put(inSmall + ".bak", older);
        CRecordFile file;
        const bool created = file.Create(inSmall);
        std::string names;
        for (const auto& entry : fs::directory_iterator(small)) {
            names += entry.path().filename().string() + " ";
        }
        Put((dir / "result").string(), std::to_string(created) + "\n" + file.Failure() + "\n" +
                                           names + "\n" + Contents(inSmall) + "\n" +
                                           Contents(inSmall + ".bak"));
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kNoPlace) {
        GTEST_SKIP() << "a private tmpfs cannot be made here (it needs the right to mount)";
    }
    ASSERT_EQ(WEXITSTATUS(status), 0);
    std::istringstream result(Contents((dir / "result").string()));
    std::string created, failure, names, kept, backup;
    std::getline(result, created);
    std::getline(result, failure);
    std::getline(result, names);
    std::getline(result, kept);
    std::getline(result, backup);
    const std::string inSmall = (dir / "small" / "VArecord.txt").string();
    EXPECT_EQ(created, "0");
    EXPECT_EQ(failure,
              "Could not keep " + inSmall + " as " + inSmall + ".bak: No space left on device.");
    EXPECT_EQ(kept, recording);
    EXPECT_EQ(backup, older) << "the older backup was lost";
    EXPECT_TRUE(names == "VArecord.txt VArecord.txt.bak " ||
                names == "VArecord.txt.bak VArecord.txt ")
        << "left behind: " << names;
}

}  // namespace

namespace {

// Whoever can write the record file's folder (another user in a shared, sticky folder) may have
// put something under NAME.bak; Start must never write through it nor take its place.
struct InTheWayCase {
    const char* name;
    // Puts it there, beside `victim`, a file of somebody's outside the folder.
    std::function<void(const std::string& backup, const std::string& victim)> plant;
    const char* reason;
};

void PrintTo(const InTheWayCase& c, std::ostream* out) {
    *out << c.name;
}

constexpr uid_t kAnotherUser = 65534;

const InTheWayCase kInTheWay[] = {
    {"LinkToAnotherFile",
     [](const std::string& backup, const std::string& victim) {
         fs::create_symlink(victim, backup);
     },
     "it is a symbolic link, which is left as it is"},
    {"LinkToNothing",
     [](const std::string& backup, const std::string& victim) {
         fs::remove(victim);
         fs::create_symlink(victim, backup);
     },
     "it is a symbolic link, which is left as it is"},
    {"AnotherUsersFile",
     [](const std::string& backup, const std::string&) {
         std::ofstream(backup, std::ios::binary) << "theirs\n";
         ::chown(backup.c_str(), kAnotherUser, kAnotherUser);
     },
     "it belongs to another user, and is left as it is"},
    {"NamedPipe",
     [](const std::string& backup, const std::string&) { ::mkfifo(backup.c_str(), 0666); },
     "it is not a regular file, and is left as it is"},
};

class BackupInTheWayTest : public RecordFileTest,
                           public ::testing::WithParamInterface<InTheWayCase> {
  protected:
    // The folder's entries, so that nothing new (a temporary copy) is left among them.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_P(BackupInTheWayTest, IsLeftAloneAndStartSaysWhy) {
    if (::geteuid() != 0 && std::string_view(GetParam().name) == "AnotherUsersFile") {
        GTEST_SKIP() << "only root can give a file to another user";
    }
    const fs::path outside = dir / "outside";
    fs::create_directory(outside);
    const std::string victim = (outside / "thesis.txt").string();
    const std::string backup = path + ".bak";
    Put(victim, "a year of work\n");
    Put(path, "the previous recording\n");
    GetParam().plant(backup, victim);
    const bool victimThere = fs::exists(victim);
    const auto before = Entries();
    struct stat planted {};
    ASSERT_EQ(::lstat(backup.c_str(), &planted), 0);

    CRecordFile file;
    EXPECT_FALSE(file.Create(path));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Failure(),
              "Could not keep " + path + " as " + backup + ": " + GetParam().reason + ".");
    EXPECT_EQ(Contents(path), "the previous recording\n") << "the recording stays as it was";
    if (victimThere) {
        EXPECT_EQ(Contents(victim), "a year of work\n");
    } else {
        EXPECT_FALSE(fs::exists(victim)) << "nothing made where the link leads";
    }
    struct stat after {};
    ASSERT_EQ(::lstat(backup.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, planted.st_ino) << "what was there is still there";
    EXPECT_EQ(Entries(), before) << "nothing left behind";
}

INSTANTIATE_TEST_SUITE_P(Entries, BackupInTheWayTest, ::testing::ValuesIn(kInTheWay), CaseName());

// A backup of ours that is also another name of a file (a hard link) loses the name, never the
// file's contents; the new backup has the recording's own rights.
TEST_F(RecordFileTest, TheBackupIsANewFileWithTheRecordingsRights) {
    const std::string backup = path + ".bak";
    const std::string other = (dir / "other name.txt").string();
    Put(other, "kept under another name\n");
    fs::create_hard_link(other, backup);
    Put(path, "a private recording\n");
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);

    CRecordFile file;
    ASSERT_TRUE(file.Create(path)) << file.Failure();
    EXPECT_EQ(Contents(backup), "a private recording\n");
    EXPECT_EQ(Contents(other), "kept under another name\n");
    EXPECT_EQ(fs::status(backup).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::hard_link_count(backup), 1U);
}

// The case as it happens: another user plants the link in a shared folder with the sticky bit
// (as /tmp is), and this user's Start must not overwrite this user's file it leads to.
TEST_F(RecordFileTest, ALinkAnotherUserPlantsInASharedFolderIsNotFollowed) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "acting as another user needs root";
    }
    const fs::path shared = dir / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    const std::string victim = (dir / "thesis.txt").string();
    Put(victim, "a year of work\n");
    const std::string record = (shared / "rec.txt").string();
    Put(record, "the previous recording\n");
    // Opened first: the other user may write the shared folder, not reach it through ours.
    const int sharedFd = ::open(shared.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(sharedFd, 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool planted = ::setgid(kAnotherUser) == 0 && ::setuid(kAnotherUser) == 0 &&
                             ::symlinkat(victim.c_str(), sharedFd, "rec.txt.bak") == 0;
        _exit(planted ? 0 : 1);
    }
    ::close(sharedFd);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the link was not planted";

    CRecordFile file;
    EXPECT_FALSE(file.Create(record));
    EXPECT_EQ(Contents(victim), "a year of work\n");
    EXPECT_TRUE(fs::is_symlink(record + ".bak"));
    EXPECT_EQ(Contents(record), "the previous recording\n");
}

}  // namespace

namespace {

// The record file's own name in a shared folder: another user may put a link there before Start,
// to a file of this user's (truncated by Start) or to a name not taken yet (created by Start).
TEST_F(RecordFileTest, ARecordNameAnotherUserLinkedInASharedFolderIsNotFollowed) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "acting as another user needs root";
    }
    const fs::path shared = dir / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    const std::string victim = (dir / "thesis.txt").string();
    Put(victim, "a year of work\n");
    const std::string notYet = (dir / "not yet").string();
    const int sharedFd = ::open(shared.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(sharedFd, 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool planted = ::setgid(kAnotherUser) == 0 && ::setuid(kAnotherUser) == 0 &&
                             ::symlinkat(victim.c_str(), sharedFd, "rec.txt") == 0 &&
                             ::symlinkat(notYet.c_str(), sharedFd, "new.txt") == 0;
        _exit(planted ? 0 : 1);
    }
    ::close(sharedFd);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the links were not planted";

    for (const std::string name : {"rec.txt", "new.txt"}) {
        const std::string record = (shared / name).string();
        CRecordFile file;
        EXPECT_FALSE(file.Create(record));
        EXPECT_EQ(file.Failure(), "Could not create " + record +
                                      ": it is a symbolic link that another user made in a "
                                      "shared folder, which is not followed.");
    }
    EXPECT_EQ(Contents(victim), "a year of work\n");
    EXPECT_FALSE(fs::exists(notYet));
    EXPECT_FALSE(fs::exists(shared / "rec.txt.bak"));

    // This user's own link there is followed, as anywhere.
    const std::string own = (shared / "own.txt").string();
    fs::create_symlink(notYet, own);
    CRecordFile file;
    EXPECT_TRUE(file.Create(own)) << file.Failure();
    EXPECT_TRUE(fs::exists(notYet));
}

}  // namespace
