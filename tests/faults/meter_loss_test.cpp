// SPDX-License-Identifier: MIT
// The meter vanishing in the middle of a frame and coming back, and a port another program holds.
// The real dialog with its real timers, on real pseudo-terminals.

#include <sys/file.h>
#include <sys/wait.h>

#include "tests/app/dialog_fixture.h"

namespace {

namespace Id = ControlId;

std::vector<std::uint8_t> Bytes(const Frame& frame, std::size_t from, std::size_t to) {
    return {frame.begin() + static_cast<std::ptrdiff_t>(from),
            frame.begin() + static_cast<std::ptrdiff_t>(to)};
}

TEST_F(MeterDialogTest, AMeterLostMidFrameShowsOffStaysResponsiveAndShowsTheFirstWholeFrameBack) {
    auto line = std::make_unique<MeterLine>();
    profile.LinkPort(1, line->SlavePath());
    Start();
    ASSERT_EQ(Text(Id::kPortStatus), "Ready...");
    port->SetRetryInterval(std::chrono::milliseconds(100));

    const Frame before = SampleFrame(false, 0);
    line->Write(OnWire(before));
    ASSERT_TRUE(SpinUntil([&] { return Text(Id::kMeterStatus) == "ON"; }));
    const QString shownBefore = QString::fromStdString(Expected(before).voltageDisplay);
    EXPECT_EQ(Text(Id::kVoltageDisplay), shownBefore);

    // Half a frame, then the adapter is pulled.
    const Frame cut = SampleFrame(false, 1);
    std::vector<std::uint8_t> half{kSyncByte};
    const auto halfFrame = Bytes(cut, 0, kFrameSize / 2);
    half.insert(half.end(), halfFrame.begin(), halfFrame.end());
    line->Write(half);
    ASSERT_TRUE(SpinUntil([&] { return true; }, std::chrono::milliseconds(300)));
    line->CloseMaster();

    ASSERT_TRUE(SpinUntil([&] { return Text(Id::kMeterStatus) == "OFF"; }));
    EXPECT_EQ(Text(Id::kVoltageDisplay), "---");
    EXPECT_EQ(Text(Id::kCurrentDisplay), "---");
    EXPECT_EQ(Text(Id::kCurrentRange), "Not available!");
    // Responsive while the meter is away: queued work still runs and the status cycle goes on.
    bool queuedRan = false;
    QTimer::singleShot(0, dialog.get(), [&] { queuedRan = true; });
    ASSERT_TRUE(SpinUntil([&] { return queuedRan; }));
    EXPECT_TRUE(dialog->TimersRunning());

    // Back on the same port name, joining the stream in the middle of a frame: the tail must not
    // complete the half frame from before, and the first whole frame after a sync is shown.
    line = std::make_unique<MeterLine>();
    profile.LinkPort(1, line->SlavePath());
    ASSERT_TRUE(SpinUntil([&] { return port->GetState() == kPortReady; }));
    const Frame after = SampleFrame(true, 3);
    line->Write(Bytes(SampleFrame(false, 2), kFrameSize - 100, kFrameSize));
    ASSERT_TRUE(SpinUntil([&] { return true; }, std::chrono::milliseconds(300)));
    EXPECT_EQ(Text(Id::kVoltageDisplay), "---") << "a frame was made from bytes of two lines";
    line->Write(OnWire(after));
    const ReadingTexts expected = Expected(after);
    ASSERT_TRUE(SpinUntil([&] {
        return Text(Id::kVoltageDisplay) == QString::fromStdString(expected.voltageDisplay);
    }));
    EXPECT_EQ(Text(Id::kCurrentDisplay), QString::fromStdString(expected.currentDisplay));
    ASSERT_TRUE(SpinUntil([&] { return Text(Id::kMeterStatus) == "ON"; }));
    EXPECT_EQ(Text(Id::kCurrentRange), "Max. 2 A, peak 6 A!");
    EXPECT_EQ(Text(Id::kPortStatus), "Ready...");
}

// Another program holds the line (the lock that every serial program can ask for): the dialog
// starts without it, silently, and works on.
TEST_F(MeterDialogTest, APortTakenByAnotherProgramLeavesTheDialogWorkingWithoutIt) {
    MeterLine line;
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
    EXPECT_EQ(port->GetState(), kPortNotOpen);
    EXPECT_TRUE(warnings.texts.empty()) << "a port in use is reported by the label only";
    EXPECT_TRUE(dialog->TimersRunning());
    line.Write(OnWire(SampleFrame()));
    ASSERT_TRUE(SpinUntil([&] { return Text(Id::kVoltageDisplay) == "---"; }));
    EXPECT_EQ(Text(Id::kMeterStatus), "OFF");

    // Recording still works without a meter: the counter rises, no line is written.
    Click(dialog->Control(Id::kStartRecord));
    EXPECT_TRUE(dialog->Recording());
    ASSERT_TRUE(SpinUntil([&] { return Text(Id::kRecordCount) == "2"; }));

    const char go = 'x';
    ASSERT_EQ(::write(release[1], &go, 1), 1);
    int status = 0;
    ::waitpid(other, &status, 0);
    for (int fd : {ready[0], ready[1], release[0], release[1]}) {
        ::close(fd);
    }
}

}  // namespace
