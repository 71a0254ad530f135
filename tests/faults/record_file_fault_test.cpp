// SPDX-License-Identifier: MIT
// The record file on a full disk, where it cannot be created, deleted or replaced while recording,
// and a Start when the process has no descriptor left.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include <QFileInfo>

#include "tests/app/dialog_fixture.h"
#include "tests/support/case_name.h"
#include "trend/trend_window.h"

namespace {

namespace Id = ControlId;

class RecordFaultTest : public MeterDialogTest {
  protected:
    void StartWithFile(const std::string& fileName) {
        profile.LinkPort(1, line.SlavePath());
        profile.WriteProfile("[TolvexUSB]\nPeriod=1\nFileName=" + fileName + "\n");
        Start();
        ASSERT_EQ(Text(Id::kPortStatus), "Ready...");
    }
    // A frame every 200 ms, about the meter's own pace, while the real timers run; true once
    // `done` holds.
    bool FeedUntil(const std::function<bool()>& done) {
        int variant = 0;
        auto next = std::chrono::steady_clock::now();
        return QTest::qWaitFor(
            [&] {
                if (std::chrono::steady_clock::now() >= next) {
                    line.Write(OnWire(SampleFrame(false, variant++ % 4)));
                    next += std::chrono::milliseconds(200);
                }
                return done();
            },
            2 * kWaitMs);
    }
    bool FeedUntilCount(int count) {
        return FeedUntil([&] { return Text(Id::kRecordCount).toInt() >= count; });
    }
    Pty line;
};

TEST_F(RecordFaultTest, AFullDiskKeepsRecordingAndCounting) {
    StartWithFile("/dev/full");
    Click(dialog->Control(Id::kStartRecord));
    ASSERT_TRUE(dialog->Presenter().Recording()) << "/dev/full can be opened; only its writes fail";
    EXPECT_TRUE(FeedUntilCount(3));
    EXPECT_TRUE(dialog->Control(Id::kStopRecord)->isEnabled());
    EXPECT_EQ(Text(Id::kMeterStatus), "ON");
    Click(dialog->Control(Id::kStopRecord));
    EXPECT_FALSE(dialog->Presenter().Recording());
}

struct UncreatableCase {
    const char* name;
    // A path under the test's working folder, made unusable by `prepare`.
    std::function<std::string(const TestProfile&)> prepare;
};

void PrintTo(const UncreatableCase& c, std::ostream* out) {
    *out << c.name;
}

class UncreatableRecordTest : public RecordFaultTest,
                              public ::testing::WithParamInterface<UncreatableCase> {};

// Folder permissions do not stop root, which runs the tests in CI; these folders refuse a new
// file to every user.
const UncreatableCase kUncreatable[] = {
    {"ParentIsARegularFile",
     [](const TestProfile& p) {
         QFile f(p.WorkFile("plain"));
         f.open(QIODevice::WriteOnly);
         return p.WorkFile("plain/VArecord.txt").toStdString();
     }},
    {"FolderOfTheKernel", [](const TestProfile&) { return std::string("/proc/VArecord.txt"); }},
    {"MissingFolder",
     [](const TestProfile& p) { return p.WorkFile("gone/VArecord.txt").toStdString(); }},
    {"EmptyName", [](const TestProfile&) { return std::string(); }},
    // Not UTF-8: the profile can only give the name back with U+FFFD for the byte 0xFF, the name
    // of another file.
    {"NameNotUtf8", [](const TestProfile&) { return std::string("rec\xff.txt"); }},
    // A name ends at its first NUL byte: recording under it would make the file "rec".
    {"NameWithANulByte", [](const TestProfile&) { return std::string("rec\0.txt", 8); }},
    {"NameWithAnEscapedNul", [](const TestProfile&) { return std::string("rec\\0.txt"); }},
};

TEST_P(UncreatableRecordTest, StartChangesNothingAndTheProgramGoesOn) {
    const std::string path = GetParam().prepare(profile);
    const auto workEntries = [&] {
        return QDir(profile.WorkDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    };
    const QStringList before = workEntries();
    StartWithFile(path);
    Click(dialog->Control(Id::kStartRecord));
    EXPECT_FALSE(dialog->Presenter().Recording());
    EXPECT_TRUE(dialog->Control(Id::kStartRecord)->isEnabled());
    EXPECT_FALSE(dialog->Control(Id::kStopRecord)->isEnabled());
    EXPECT_TRUE(dialog->Control(Id::kOptions)->isEnabled());
    EXPECT_TRUE(warnings.texts.empty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no message for a failed Start";
    // The cycles go on; the counter does not move without a recording.
    ASSERT_TRUE(FeedUntil([&] { return Text(Id::kMeterStatus) == "ON"; }));
    EXPECT_EQ(Text(Id::kRecordCount), "0");
    if (!path.empty()) {
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path)));
    }
    EXPECT_EQ(workEntries(), before) << "nothing made under another name";
}

INSTANTIATE_TEST_SUITE_P(Paths, UncreatableRecordTest, ::testing::ValuesIn(kUncreatable),
                         CaseName());

TEST_F(RecordFaultTest, DeletedWhileRecordingTheCounterGoesOnAndANewStartMakesANewFile) {
    StartWithFile("VArecord.txt");
    const QString path = profile.WorkFile("VArecord.txt");
    Click(dialog->Control(Id::kStartRecord));
    ASSERT_TRUE(dialog->Presenter().Recording());
    ASSERT_TRUE(FeedUntilCount(1));
    ASSERT_TRUE(QFile::remove(path));

    const int countAtDelete = Text(Id::kRecordCount).toInt();
    EXPECT_TRUE(FeedUntilCount(countAtDelete + 2));
    EXPECT_TRUE(dialog->Presenter().Recording());
    EXPECT_FALSE(QFileInfo::exists(path)) << "nothing brings the deleted file back";

    Click(dialog->Control(Id::kStopRecord));
    Click(dialog->Control(Id::kStartRecord));
    ASSERT_TRUE(dialog->Presenter().Recording());
    const auto fileText = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    ASSERT_TRUE(FeedUntil([&] { return fileText().count('\n') >= 4; }));
    const QByteArray text = fileText();
    EXPECT_TRUE(text.startsWith("Start: ")) << text.toStdString();
    EXPECT_TRUE(text.contains("Period: 1 sec\n\n"));
    EXPECT_TRUE(text.endsWith(" mA\n")) << text.toStdString();
}

// Moved away while recording and another file made at its name (an editor's save, a sync tool):
// the lines go on into the file that was opened, the new one is another program's and stays so.
TEST_F(RecordFaultTest, ReplacedWhileRecordingTheNewFileIsLeftAsItIs) {
    StartWithFile("VArecord.txt");
    const QString path = profile.WorkFile("VArecord.txt");
    const QString moved = profile.WorkFile("moved.txt");
    Click(dialog->Control(Id::kStartRecord));
    ASSERT_TRUE(dialog->Presenter().Recording());
    ASSERT_TRUE(FeedUntilCount(1));
    ASSERT_TRUE(QFile::rename(path, moved));
    {
        QFile other(path);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("another program's\n");
    }
    const auto lines = [](const QString& name) {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : -1;
    };
    const qsizetype movedBefore = lines(moved);
    const int count = Text(Id::kRecordCount).toInt();
    ASSERT_TRUE(FeedUntil([&] { return lines(moved) >= movedBefore + 2; }))
        << "the recording goes on in the file it opened";
    EXPECT_GE(Text(Id::kRecordCount).toInt(), count + 2);
    QFile other(path);
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), "another program's\n");
}

// No descriptor left (the trend window open on its store, other files open): Start says why,
// nothing is left half made, and once one is free Start records.
TEST_F(RecordFaultTest, StartWithoutAFreeDescriptorSaysWhyAndTheNextStartRecords) {
    StartWithFile("VArecord.txt");
    dialog->OnTrend();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog->TrendWindow()));
    ASSERT_TRUE(FeedUntil([&] { return Text(Id::kMeterStatus) == "ON"; }));
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    // Every descriptor up to the limit taken, as a program that leaks them would.
    std::vector<int> taken;
    rlimit low = old;
    low.rlim_cur = 256;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) {
        taken.push_back(fd);
    }
    const int lastErrno = errno;
    Click(dialog->Control(Id::kStartRecord));
    const bool recording = dialog->Presenter().Recording();
    const QString reason = dialog->Control(Id::kStartRecord)->toolTip();
    for (const int fd : taken) {
        ::close(fd);
    }
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &old), 0);
    ASSERT_EQ(lastErrno, EMFILE);
    EXPECT_FALSE(recording);
    EXPECT_TRUE(reason.contains("Could not create")) << reason.toStdString();
    EXPECT_TRUE(reason.contains("Too many open files")) << reason.toStdString();
    EXPECT_FALSE(QFileInfo::exists(profile.WorkFile("VArecord.txt")));

    Click(dialog->Control(Id::kStartRecord));
    EXPECT_TRUE(dialog->Presenter().Recording());
    EXPECT_TRUE(FeedUntilCount(1));
}

}  // namespace
