// SPDX-License-Identifier: MIT
// The meter's port not ready when the window starts, for each reason that may pass, and then
// made available: the real dialog with its real timers takes it and shows readings.

#include <sys/file.h>

#include <chrono>
#include <functional>
#include <iostream>

#include "tests/app/dialog_fixture.h"

namespace {

namespace Id = ControlId;

struct LateMeterCase {
    const char* name;
    std::vector<const char*> reasonMentions;  // besides "trying again" where it is said
    bool saysTryingAgain;
    // Makes port 1 unavailable for `line`; returns what makes it available.
    std::function<std::function<void()>(const TestProfile&, const Pty&)> block;
};

TEST_F(MeterDialogTest, APortNotReadyAtStartIsTakenOnceItCanBeHadAndReadingsFollow) {
    const LateMeterCase cases[] = {
        {"meter plugged in after start: its link leads to a device not there yet",
         {"No device at", "/ttyMeter"},
         true,
         [](const TestProfile& p, const Pty& line) {
             const std::string appears = (p.WorkDir() + "/ttyMeter").toStdString();
             p.LinkPort(1, appears);
             return std::function<void()>([appears, &line] {
                 ASSERT_EQ(::symlink(line.SlavePath().c_str(), appears.c_str()), 0);
             });
         }},
        {"busy at start, freed later",
         {"busy"},
         true,
         [](const TestProfile& p, const Pty& line) {
             p.LinkPort(1, line.SlavePath());
             const int holder = ::open(line.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
             EXPECT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
             return std::function<void()>([holder] { ::close(holder); });
         }},
        {"not a serial line, then linked to the meter",
         {"/dev/null", "not a serial line"},
         true,
         [](const TestProfile& p, const Pty& line) {
             p.LinkPort(1, "/dev/null");
             return std::function<void()>([&p, &line] { p.LinkPort(1, line.SlavePath()); });
         }},
        {"a simulator's link left behind, then made anew",
         {"/dev/pts/987654", "linked anew"},
         false,
         [](const TestProfile& p, const Pty& line) {
             p.LinkPort(1, "/dev/pts/987654");
             return std::function<void()>([&p, &line] { p.LinkPort(1, line.SlavePath()); });
         }},
    };
    for (const LateMeterCase& c : cases) {
        SCOPED_TRACE(c.name);
        Pty line;
        const std::function<void()> makeAvailable = c.block(profile, line);
        Start();
        QWidget* label = dialog->Control(Id::kPortStatus);
        EXPECT_EQ(Text(Id::kPortStatus), "Not ready!");
        ASSERT_EQ(port->GetState(), PortState::kNotOpen);
        const QString reason = label->toolTip();
        for (const char* word : c.reasonMentions) {
            EXPECT_TRUE(reason.contains(QLatin1String(word))) << reason.toStdString();
        }
        EXPECT_EQ(reason.contains("trying again every second"), c.saysTryingAgain)
            << reason.toStdString();
        // The first status tick comes after the first retry: still not ready, the same reason.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return Text(Id::kCurrentRange) == "Not available!"; }, kWaitMs));
        EXPECT_EQ(Text(Id::kPortStatus), "Not ready!");
        EXPECT_EQ(label->toolTip(), reason);

        const auto madeAvailable = std::chrono::steady_clock::now();
        makeAvailable();
        const Frame frame = SampleFrame(false, 5);
        line.Write(OnWire(frame));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Shows(frame); }, kWaitMs));
        // Reported, not asserted: the time belongs to the performance notes.
        std::cout << c.name << ": reading shown "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - madeAvailable)
                         .count()
                  << " ms after the device could be had\n";
        EXPECT_EQ(Text(Id::kPortStatus), "Ready...");
        EXPECT_TRUE(label->toolTip().isEmpty()) << label->toolTip().toStdString();
        EXPECT_TRUE(warnings.texts.empty());
        dialog.reset();
        port.reset();
        profile.UnplugPort(1);
    }
}

}  // namespace
