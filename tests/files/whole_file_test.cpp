// SPDX-License-Identifier: MIT
#include "files/whole_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <set>
#include <sstream>

#include "recording/record_file.h"
#include "tests/support/private_tmpfs.h"
#include "tests/support/test_profile.h"

namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Put(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

mode_t KindOf(const fs::path& p) {
    struct stat info {};
    return ::lstat(p.c_str(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

struct WriteResult {
    bool written = false;
    std::string reason;
};

// On a thread of its own, so that a write that waits for ever fails the test instead of hanging it.
WriteResult WriteGuarded(const fs::path& path, const std::string& content) {
    auto write = std::async(std::launch::async, [path, content] {
        WriteResult result;
        result.written = WriteWholeFile(path.string(), content, result.reason);
        return result;
    });
    if (write.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
        ADD_FAILURE() << "the write to " << path << " blocks";
        // Lets it end: a reader for a pipe that takes everything, so the thread can finish
        // before the test goes.
        const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
        char drain[4096];
        while (write.wait_for(std::chrono::milliseconds(10)) == std::future_status::timeout) {
            while (::read(reader, drain, sizeof drain) > 0) {
            }
        }
        ::close(reader);
        return {true, "blocked"};
    }
    return write.get();
}

class WholeFileTest : public ::testing::Test {
  protected:
    TestProfile profile;
    fs::path dir = profile.WorkDir().toStdString();
};

TEST_F(WholeFileTest, ANewFileGetsTheContentAndTheUsualModeAndNothingElseIsLeft) {
    const mode_t saved = ::umask(022);
    const WriteResult r = WriteGuarded(dir / "trend.csv", "time,voltage_V\n");
    ::umask(saved);
    ASSERT_TRUE(r.written) << r.reason;
    EXPECT_EQ(Contents(dir / "trend.csv"), "time,voltage_V\n");
    EXPECT_EQ(fs::status(dir / "trend.csv").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
    EXPECT_EQ(Names(dir), std::set<std::string>{"trend.csv"});
}

// The old file's mode stays; a link stays a link, and the file it leads to gets the content.
TEST_F(WholeFileTest, AnExistingFileIsReplacedWithItsModeAndALinkStaysALink) {
    Put(dir / "old.csv", "old content\n");
    fs::permissions(dir / "old.csv", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("old.csv", dir / "link.csv");

    WriteResult r = WriteGuarded(dir / "old.csv", "new content\n");
    ASSERT_TRUE(r.written) << r.reason;
    EXPECT_EQ(Contents(dir / "old.csv"), "new content\n");
    EXPECT_EQ(fs::status(dir / "old.csv").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);

    r = WriteGuarded(dir / "link.csv", "through the link\n");
    ASSERT_TRUE(r.written) << r.reason;
    EXPECT_TRUE(fs::is_symlink(dir / "link.csv"));
    EXPECT_EQ(Contents(dir / "old.csv"), "through the link\n");
    EXPECT_EQ(Names(dir), (std::set<std::string>{"link.csv", "old.csv"}));
}

TEST_F(WholeFileTest, APipeWithAReaderGetsTheContentAndStaysAPipe) {
    ASSERT_EQ(::mkfifo((dir / "out.fifo").c_str(), 0600), 0);
    const int reader = ::open((dir / "out.fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const WriteResult r = WriteGuarded(dir / "out.fifo", "through the pipe\n");
    ASSERT_TRUE(r.written) << r.reason;
    char buffer[64] = {};
    EXPECT_EQ(::read(reader, buffer, sizeof buffer), 17);
    EXPECT_STREQ(buffer, "through the pipe\n");
    ::close(reader);
    EXPECT_EQ(KindOf(dir / "out.fifo"), S_IFIFO);
}

// A reader that opened the pipe but takes nothing: the write gives up instead of holding the
// program for ever, and says so.
TEST_F(WholeFileTest, APipeWhoseReaderTakesNothingIsGivenUp) {
    ASSERT_EQ(::mkfifo((dir / "out.fifo").c_str(), 0600), 0);
    const int reader = ::open((dir / "out.fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    // More than the pipe holds.
    const int capacity = ::fcntl(reader, F_GETPIPE_SZ);
    ASSERT_GT(capacity, 0);
    const WriteResult r =
        WriteGuarded(dir / "out.fifo", std::string(static_cast<std::size_t>(capacity) * 2, 'x'));
    ::close(reader);
    EXPECT_FALSE(r.written);
    EXPECT_EQ(r.reason, "Its reader took nothing for 5 seconds");
    EXPECT_EQ(KindOf(dir / "out.fifo"), S_IFIFO);
}

// A file that is there but is no regular file: written in place or refused, never replaced.
struct KindCase {
    const char* name;
    // Makes the file; false when this machine does not let the test make it.
    std::function<bool(const fs::path&)> make;
    bool written;
    const char* reason;
};

void PrintTo(const KindCase& c, std::ostream* out) {
    *out << c.name;
}

bool MakeDevice(const fs::path& p, mode_t type, unsigned major, unsigned minor) {
    return ::mknod(p.c_str(), type | 0600, makedev(major, minor)) == 0;
}

bool MakeSocket(const fs::path& p) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, p.c_str(), sizeof address.sun_path - 1);
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool bound = ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(s);
    return bound;
}

const KindCase kKinds[] = {
    {"NamedPipeWithoutReader", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0600) == 0; },
     false, "Is a named pipe without a reader"},
    // The numbers of /dev/full and /dev/null; making a node needs root.
    {"FullDevice", [](const fs::path& p) { return MakeDevice(p, S_IFCHR, 1, 7); }, false,
     "No space left on device"},
    {"NullDevice", [](const fs::path& p) { return MakeDevice(p, S_IFCHR, 1, 3); }, true, ""},
    {"Folder", [](const fs::path& p) { return fs::create_directory(p); }, false, "Is a directory"},
    {"Socket", MakeSocket, false, "Is a socket"},
    // A number for local use that no disk has here: should the rule ever let it through, the open
    // fails instead of writing a disk.
    {"BlockDevice", [](const fs::path& p) { return MakeDevice(p, S_IFBLK, 240, 0); }, false,
     "Is a block device"},
};

class ExistingKindTest : public WholeFileTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(ExistingKindTest, IsWrittenInPlaceOrRefusedButNeverReplaced) {
    const fs::path target = dir / "target";
    if (!GetParam().make(target)) {
        GTEST_SKIP() << "cannot make it here: " << std::strerror(errno) << " (a node needs root)";
    }
    const mode_t kind = KindOf(target);
    const WriteResult r = WriteGuarded(target, "time,voltage_V\n");
    EXPECT_EQ(r.written, GetParam().written);
    EXPECT_EQ(r.reason, GetParam().written ? "" : GetParam().reason);
    EXPECT_EQ(KindOf(target), kind);
    EXPECT_EQ(Names(dir), std::set<std::string>{"target"});
}

INSTANTIATE_TEST_SUITE_P(Kinds, ExistingKindTest, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

// Exporting over the record file while it is being recorded would leave the recording writing
// into a file nobody can see any more.
TEST_F(WholeFileTest, AFileBeingRecordedIsNotReplaced) {
    const fs::path path = dir / "VArecord.txt";
    CRecordFile record;
    ASSERT_TRUE(record.Create(path.string()));
    record.Write("line 1\n");
    const WriteResult r = WriteGuarded(path, "time,voltage_V\n");
    EXPECT_FALSE(r.written);
    EXPECT_EQ(r.reason, "Is locked by the program writing it");
    record.Write("line 2\n");
    EXPECT_EQ(Contents(path), "line 1\nline 2\n");
    EXPECT_EQ(Names(dir), std::set<std::string>{"VArecord.txt"});

    record.Close();
    EXPECT_TRUE(WriteGuarded(path, "time,voltage_V\n").written);
    EXPECT_EQ(Contents(path), "time,voltage_V\n");
}

// A place where the new content does not fit or may not go, or that is another file system. Each
// case runs in a child process, since it changes the whole process.
struct PlaceCase {
    const char* name;
    // Makes the place with "old.csv" holding "old content\n" and returns the path to write, or an
    // empty one when the place cannot be made here.
    std::function<fs::path(const fs::path& dir)> make;
    bool written;
    const char* reason;
};

void PrintTo(const PlaceCase& c, std::ostream* out) {
    *out << c.name;
}

const std::string kOld = "old content\n";
// More than the small file system takes.
const std::string kNew(std::size_t{100} * 1024, 'n');

// A tmpfs of 64 KiB on dir/small, for this process only.
fs::path SmallFileSystem(const fs::path& dir) {
    fs::path small = dir / "small";
    if (!MountPrivateTmpfs(small, "64k")) {
        return {};
    }
    Put(small / "old.csv", kOld);
    return small;
}

fs::path OnAFullFileSystem(const fs::path& dir) {
    const fs::path small = SmallFileSystem(dir);
    return small.empty() ? small : small / "old.csv";
}

fs::path InAReadOnlyFolder(const fs::path& dir) {
    const fs::path small = SmallFileSystem(dir);
    if (small.empty() ||
        ::mount(nullptr, small.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        return {};
    }
    return small / "old.csv";
}

fs::path PastTheFileSizeLimit(const fs::path& dir) {
    Put(dir / "old.csv", kOld);
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, RLIM_INFINITY};
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0 ? dir / "old.csv" : fs::path();
}

// A link in the working folder to a file on another file system: the new file must be made beside
// the file, as a rename cannot cross file systems.
fs::path ThroughALinkToAnotherFileSystem(const fs::path& dir) {
    const fs::path small = SmallFileSystem(dir);
    if (small.empty()) {
        return {};
    }
    fs::create_symlink(small / "old.csv", dir / "link.csv");
    return dir / "link.csv";
}

const PlaceCase kPlaces[] = {
    {"FullFileSystem", OnAFullFileSystem, false, "No space left on device"},
    {"ReadOnlyFolder", InAReadOnlyFolder, false, "Read-only file system"},
    {"FileSizeLimit", PastTheFileSizeLimit, false, "File too large"},
    {"LinkToAnotherFileSystem", ThroughALinkToAnotherFileSystem, true, ""},
};

constexpr int kNoPlace = 77;

class PlaceTest : public WholeFileTest, public ::testing::WithParamInterface<PlaceCase> {};

// In the child: writes, then leaves what the test looks at in dir/result, outside the place.
[[noreturn]] void WriteIntoPlace(const PlaceCase& c, const fs::path& dir) {
    const fs::path target = c.make(dir);
    if (target.empty()) {
        _exit(kNoPlace);
    }
    std::string reason;
    const bool written = WriteWholeFile(target.string(), c.written ? kOld + "new\n" : kNew, reason);
    const fs::path old = fs::canonical(target);
    std::ostringstream result;
    result << written << '\n' << reason << '\n' << fs::is_symlink(target) << '\n';
    for (const std::string& name : Names(old.parent_path())) {
        result << name << ' ';
    }
    result << '\n' << Contents(old);
    // Room again for the result, should it go on the same limit.
    const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &unlimited);
    Put(dir / "result", result.str());
    _exit(0);
}

TEST_P(PlaceTest, TheOldFileStaysWholeUnlessTheNewOneIsAllThere) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        WriteIntoPlace(GetParam(), dir);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == kNoPlace) {
        GTEST_SKIP() << "this place cannot be made here (a private tmpfs needs the right to mount)";
    }
    ASSERT_EQ(WEXITSTATUS(status), 0);

    std::istringstream result(Contents(dir / "result"));
    std::string written, reason, link, names;
    std::getline(result, written);
    std::getline(result, reason);
    std::getline(result, link);
    std::getline(result, names);
    const std::string content(std::istreambuf_iterator<char>(result), {});
    EXPECT_EQ(written, GetParam().written ? "1" : "0");
    EXPECT_EQ(reason, GetParam().reason);
    EXPECT_EQ(content, GetParam().written ? kOld + "new\n" : kOld);
    EXPECT_EQ(names, "old.csv ") << "a temporary file was left";
    EXPECT_EQ(link == "1", fs::is_symlink(dir / "link.csv"));
}

INSTANTIATE_TEST_SUITE_P(Places, PlaceTest, ::testing::ValuesIn(kPlaces),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

constexpr uid_t kAnotherUser = 65534;

// Runs `write` as another user in a child, in `folder` (given to that user), and returns what the
// write said; "not run" when the child could not become that user.
std::string AsAnotherUser(const fs::path& folder, const std::function<std::string()>& write) {
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const pid_t child = fork();
    if (child == 0) {
        if (::setgid(kAnotherUser) != 0 || ::setuid(kAnotherUser) != 0 || ::fchdir(folderFd) != 0) {
            _exit(1);
        }
        const std::string said = write();
        // Handed back in a file of that user's folder, the one place the user may write.
        Put("said", said);
        _exit(0);
    }
    ::close(folderFd);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return "not run";
    }
    std::string said = Contents(folder / "said");
    fs::remove(folder / "said");
    return said;
}

// A read-only file is not replaced by an export, although its folder would let the rename happen.
TEST_F(WholeFileTest, AReadOnlyFileIsNotReplaced) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "acting as another user needs root";
    }
    const fs::path theirs = dir / "theirs";
    fs::create_directory(theirs);
    ASSERT_EQ(::chown(theirs.c_str(), kAnotherUser, kAnotherUser), 0);
    Put(theirs / "kept.csv", "read only\n");
    ASSERT_EQ(::chown((theirs / "kept.csv").c_str(), kAnotherUser, kAnotherUser), 0);
    fs::permissions(theirs / "kept.csv", fs::perms::owner_read | fs::perms::group_read);
    const std::string said = AsAnotherUser(theirs, [] {
        std::string reason;
        return WriteWholeFile("kept.csv", "new content\n", reason) ? std::string("written")
                                                                   : reason;
    });
    EXPECT_EQ(said, "Permission denied");
    EXPECT_EQ(Contents(theirs / "kept.csv"), "read only\n");
}

// An export to a name in a shared folder (/tmp) where another user put a link to this user's file.
TEST_F(WholeFileTest, ALinkAnotherUserPutInASharedFolderIsNotFollowed) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "acting as another user needs root";
    }
    const fs::path shared = dir / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    Put(dir / "thesis.txt", "a year of work\n");
    const std::string victim = (dir / "thesis.txt").string();
    ASSERT_NE(AsAnotherUser(shared,
                            [&] {
                                return ::symlink(victim.c_str(), "trend.csv") == 0
                                           ? std::string("planted")
                                           : std::string("not planted");
                            }),
              "not run");
    ASSERT_TRUE(fs::is_symlink(shared / "trend.csv"));
    const WriteResult r = WriteGuarded(shared / "trend.csv", "time,voltage_V\n");
    EXPECT_FALSE(r.written);
    EXPECT_EQ(r.reason,
              "Is a symbolic link that another user made in a shared folder, which is not "
              "followed");
    EXPECT_EQ(Contents(victim), "a year of work\n");
}

}  // namespace
