// SPDX-License-Identifier: MIT
// The meter vanishing in the middle of a frame and coming back, and a port another program holds.
// The real dialog with its real timers, on real pseudo-terminals.

#include <sys/file.h>
#include <sys/wait.h>

#include <algorithm>

#include "tests/app/dialog_fixture.h"

namespace {

namespace Id = ControlId;

std::vector<std::uint8_t> Bytes(const Frame& frame, std::size_t from, std::size_t to) {
    return {frame.begin() + static_cast<std::ptrdiff_t>(from),
            frame.begin() + static_cast<std::ptrdiff_t>(to)};
}

TEST_F(MeterDialogTest, AMeterLostMidFrameShowsOffStaysResponsiveAndShowsTheFirstWholeFrameBack) {
    auto line = std::make_unique<Pty>();
    profile.LinkPort(1, line->SlavePath());
    Start();
    ASSERT_EQ(Text(Id::kPortStatus), "Ready...");
    port->SetRetryInterval(std::chrono::milliseconds(100));

    const Frame before = SampleFrame(false, 0);
    line->Write(OnWire(before));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Text(Id::kMeterStatus) == "ON"; }, kWaitMs));
    EXPECT_EQ(Text(Id::kVoltageDisplay), QString::fromStdString(Expected(before).voltageDisplay));
    ASSERT_EQ(dialog->Session().RecordLine(), Expected(before).recordLine);

    // Half a frame, read by the program, then the adapter is pulled.
    const Frame cut = SampleFrame(false, 1);
    std::vector<std::uint8_t> half{kSyncByte};
    const auto halfFrame = Bytes(cut, 0, kFrameSize / 2);
    half.insert(half.end(), halfFrame.begin(), halfFrame.end());
    line->Write(half);
    ASSERT_TRUE(QTest::qWaitFor([&] { return line->AllTaken(); }, kWaitMs));
    line->CloseMaster();

    ASSERT_TRUE(QTest::qWaitFor([&] { return Text(Id::kMeterStatus) == "OFF"; }, kWaitMs));
    EXPECT_EQ(Text(Id::kVoltageDisplay), "---");
    EXPECT_EQ(Text(Id::kCurrentDisplay), "---");
    EXPECT_EQ(Text(Id::kCurrentRange), "Not available!");
    // Responsive while the meter is away: queued work still runs and the status cycle goes on.
    bool queuedRan = false;
    QTimer::singleShot(0, dialog.get(), [&] { queuedRan = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return queuedRan; }, kWaitMs));
    EXPECT_TRUE(dialog->TimersRunning());

    // Back on the same port name, joining the stream in the middle of another frame: its last 200
    // bytes, no sync among them, are more than the half frame from before lacks. They must not
    // complete it.
    line = std::make_unique<Pty>();
    profile.LinkPort(1, line->SlavePath());
    ASSERT_TRUE(QTest::qWaitFor([&] { return port->GetState() == PortState::kReady; }, kWaitMs));
    const std::vector<std::uint8_t> tail =
        Bytes(SampleFrame(false, 2), kFrameSize - 200, kFrameSize);
    ASSERT_EQ(std::count(tail.begin(), tail.end(), kSyncByte), 0);
    ASSERT_GE(half.size() - 1 + tail.size(), static_cast<std::size_t>(kFrameSize));
    line->Write(tail);
    ASSERT_TRUE(QTest::qWaitFor([&] { return line->AllTaken(); }, kWaitMs));
    EXPECT_EQ(dialog->Session().RecordLine(), Expected(before).recordLine)
        << "a frame was made from bytes of two connections";
    EXPECT_EQ(Text(Id::kVoltageDisplay), "---");

    const Frame after = SampleFrame(true, 3);
    line->Write(OnWire(after));
    const ReadingTexts expected = Expected(after);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return Text(Id::kVoltageDisplay) == QString::fromStdString(expected.voltageDisplay);
        },
        kWaitMs));
    EXPECT_EQ(Text(Id::kCurrentDisplay), QString::fromStdString(expected.currentDisplay));
    EXPECT_EQ(dialog->Session().RecordLine(), expected.recordLine);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Text(Id::kMeterStatus) == "ON"; }, kWaitMs));
    EXPECT_EQ(Text(Id::kCurrentRange), "Max. 2 A, peak 6 A!");
    EXPECT_EQ(Text(Id::kPortStatus), "Ready...");
}

// Another program holds the line (the lock that every serial program can ask for): the dialog
// starts without it, silently, and works on; once the line is free it is taken and read.
TEST_F(MeterDialogTest, APortTakenByAnotherProgramLeavesTheDialogWorkingWithoutIt) {
    Pty line;
    profile.LinkPort(1, line.SlavePath());
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t other = ::fork();
    if (other == 0) {
        const int fd = ::open(line.SlavePath().c_str(), O_RDWR | O_NOCTTY);
        const char ok = (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ? '1' : '0';
        [[maybe_unused]] const ssize_t w = ::write(ready[1], &ok, 1);
        char c = 0;
        [[maybe_unused]] const ssize_t r = ::read(release[0], &c, 1);
        ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, '1');

    profile.WriteProfile("[TolvexUSB]\nPeriod=1\n");
    Start();
    EXPECT_EQ(Text(Id::kPortStatus), "Not ready!");
    EXPECT_EQ(port->GetState(), PortState::kNotOpen);
    EXPECT_TRUE(warnings.texts.empty()) << "a port in use is reported by the label only";
    const QString reason = dialog->Control(Id::kPortStatus)->toolTip();
    EXPECT_TRUE(reason.contains(QString::fromStdString(line.SlavePath())) &&
                reason.contains("busy"))
        << "the reason names the device, not only the link: " << reason.toStdString();
    EXPECT_TRUE(dialog->TimersRunning());
    line.Write(OnWire(SampleFrame()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Text(Id::kVoltageDisplay) == "---"; }, kWaitMs));
    EXPECT_EQ(Text(Id::kMeterStatus), "OFF");

    // Recording still works without a meter: the counter rises, no line is written.
    Click(dialog->Control(Id::kStartRecord));
    EXPECT_TRUE(dialog->Presenter().Recording());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Text(Id::kRecordCount) == "2"; }, kWaitMs));

    const char go = 'x';
    ASSERT_EQ(::write(release[1], &go, 1), 1);
    int status = 0;
    ::waitpid(other, &status, 0);
    for (int fd : {ready[0], ready[1], release[0], release[1]}) {
        ::close(fd);
    }

    ASSERT_TRUE(QTest::qWaitFor([&] { return Text(Id::kPortStatus) == "Ready..."; }, kWaitMs));
    EXPECT_TRUE(dialog->Control(Id::kPortStatus)->toolTip().isEmpty());
    const Frame frame = SampleFrame(true, 4);
    line.Write(OnWire(frame));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Shows(frame); }, kWaitMs));
    EXPECT_TRUE(warnings.texts.empty());
}

}  // namespace
