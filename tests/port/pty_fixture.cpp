// SPDX-License-Identifier: MIT
#include "pty_fixture.h"

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdlib>

PseudoTerminal::PseudoTerminal() {
    char name[256] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
        ADD_FAILURE() << "openpty failed, errno " << errno;
        return;
    }
    termios tio{};
    ::tcgetattr(slave_, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slave_, TCSANOW, &tio);
    slavePath_ = name;
}

PseudoTerminal::~PseudoTerminal() {
    CloseMaster();
    if (slave_ >= 0) {
        ::close(slave_);
    }
}

void PseudoTerminal::Write(const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        ASSERT_GT(n, 0) << "write to the pseudo-terminal failed, errno " << errno;
        done += static_cast<std::size_t>(n);
    }
}

void PseudoTerminal::CloseMaster() {
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
}

void PortTest::SetUp() {
    ASSERT_TRUE(configHome_.isValid());
    hadConfigHome_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    savedConfigHome_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome_.path()));
    ASSERT_TRUE(QDir(configHome_.path()).mkpath(QStringLiteral("Halvorn")));
}

void PortTest::TearDown() {
    if (hadConfigHome_) {
        qputenv("XDG_CONFIG_HOME", savedConfigHome_);
    } else {
        qunsetenv("XDG_CONFIG_HOME");
    }
}

QString PortTest::LinkPath(int portNumber) const {
    return configHome_.path() + QStringLiteral("/Halvorn/com") + QString::number(portNumber);
}

void PortTest::Link(int portNumber, const std::string& target) {
    const QByteArray link = QFile::encodeName(LinkPath(portNumber));
    ::unlink(link.constData());
    ASSERT_EQ(::symlink(target.c_str(), link.constData()), 0) << "errno " << errno;
}

void PortTest::LinkAnew(int portNumber, const std::string& target) {
    const std::string link = QFile::encodeName(LinkPath(portNumber)).toStdString();
    const DeviceRoute old = TraceDeviceRoute(link);
    Link(portNumber, target);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (TraceDeviceRoute(link) == old && std::chrono::steady_clock::now() < end) {
        ::usleep(1000);
        Link(portNumber, target);
    }
}

std::vector<std::uint8_t> Pattern(int count, int seed) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < count; ++i) {
        bytes.push_back(static_cast<std::uint8_t>((i * 7 + seed * 31 + i / 256) & 0xFF));
    }
    return bytes;
}

std::vector<std::uint8_t> ReadAtLeast(CMeterPort& port, std::size_t count,
                                      std::chrono::milliseconds deadline) {
    std::vector<std::uint8_t> got;
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (got.size() < count && std::chrono::steady_clock::now() < end) {
        const int n = port.ReadBytes();
        for (int i = 0; i < n; ++i) {
            got.push_back(port.ByteAt(i));
        }
    }
    return got;
}
