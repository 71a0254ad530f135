// SPDX-License-Identifier: MIT
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "pty_fixture.h"

namespace {

using DevicePathTest = PortTest;

TEST_F(DevicePathTest, NumbersOutsideOneToNineMapToNothing) {
    for (int n : {-1, 0, 10, 99}) {
        Link(n, "/dev/null");
        EXPECT_TRUE(CMeterPort::DevicePathFor(n).isEmpty()) << n;
    }
}

TEST_F(DevicePathTest, WithoutLinkPortNIsTtyUsbNMinusOne) {
    for (int n = 1; n <= 9; ++n) {
        EXPECT_EQ(CMeterPort::DevicePathFor(n), QStringLiteral("/dev/ttyUSB%1").arg(n - 1)) << n;
    }
}

TEST_F(DevicePathTest, PerUserLinkWinsEvenWhenItsDeviceIsGone) {
    Link(1, "/dev/null");
    Link(2, "/nonexistent/ttyACM7");
    EXPECT_EQ(CMeterPort::DevicePathFor(1), LinkPath(1));
    EXPECT_EQ(CMeterPort::DevicePathFor(2), LinkPath(2));
    EXPECT_EQ(CMeterPort::DevicePathFor(3), QStringLiteral("/dev/ttyUSB2"));
}

TEST_F(DevicePathTest, ConfigFolderFollowsXdgConfigHomeOrFallsBackToHome) {
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/some/where");
    EXPECT_EQ(CMeterPort::ConfigDirectory(), QStringLiteral("/some/where/Halvorn"));
    // A relative value is not a valid XDG_CONFIG_HOME.
    qputenv("XDG_CONFIG_HOME", "relative/dir");
    EXPECT_EQ(CMeterPort::ConfigDirectory(), QDir::homePath() + QStringLiteral("/.config/Halvorn"));
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(CMeterPort::ConfigDirectory(), QDir::homePath() + QStringLiteral("/.config/Halvorn"));
    qputenv("XDG_CONFIG_HOME", saved);
}

}  // namespace
