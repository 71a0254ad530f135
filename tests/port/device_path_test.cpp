// SPDX-License-Identifier: MIT
#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "port/config_folder.h"
#include "pty_fixture.h"

namespace {

using DevicePathTest = PortTest;

// Checks which device path a port number leads to and which folder holds the per-user links.
// Numbers 1 to 9 give the link's own path when a link exists, otherwise /dev/ttyUSB with the
// number less one, so port 3 without a link gives /dev/ttyUSB2. The folder case edits environment
// variables of the whole process, so its steps depend on their order.
TEST_F(DevicePathTest, NumbersOutsideOneToNineMapToNothing) {
    for (int n : {-1, 0, 10, 99}) {
        // With a link in place under the number, an empty path shows that the range rule wins over
        // an existing link.
        Link(n, "/dev/null");
        EXPECT_TRUE(CMeterPort::DevicePathFor(n).empty()) << n;
    }
}

TEST_F(DevicePathTest, WithoutLinkPortNIsTtyUsbNMinusOne) {
    for (int n = 1; n <= 9; ++n) {
        EXPECT_EQ(CMeterPort::DevicePathFor(n), "/dev/ttyUSB" + std::to_string(n - 1)) << n;
    }
}

TEST_F(DevicePathTest, PerUserLinkWinsEvenWhenItsDeviceIsGone) {
    Link(1, "/dev/null");
    Link(2, "/nonexistent/ttyACM7");
    EXPECT_EQ(CMeterPort::DevicePathFor(1), LinkPath(1));
    EXPECT_EQ(CMeterPort::DevicePathFor(2), LinkPath(2));
    EXPECT_EQ(CMeterPort::DevicePathFor(3), "/dev/ttyUSB2");
}

TEST_F(DevicePathTest, ConfigFolderFollowsXdgConfigHomeOrFallsBackToHome) {
    const std::string home = QFile::encodeName(QDir::homePath()).toStdString();
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/some/where");
    EXPECT_EQ(ConfigFolder(), "/some/where/Halvorn");
    EXPECT_EQ(PortLinkPath(3), "/some/where/Halvorn/com3");
    // A relative value is not a valid XDG_CONFIG_HOME.
    qputenv("XDG_CONFIG_HOME", "relative/dir");
    EXPECT_EQ(ConfigFolder(), home + "/.config/Halvorn");
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(ConfigFolder(), home + "/.config/Halvorn");
    // A service started without HOME: the home the password database gives.
    const QByteArray savedHome = qgetenv("HOME");
    qunsetenv("HOME");
    // The real user id finds the entry without HOME; getpwuid returns null when there is none.
    const passwd* user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(ConfigFolder(), std::string(user->pw_dir) + "/.config/Halvorn");
    qputenv("HOME", savedHome);
    qputenv("XDG_CONFIG_HOME", saved);
}

}  // namespace
