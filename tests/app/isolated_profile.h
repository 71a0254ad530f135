// SPDX-License-Identifier: MIT
#pragma once
// A private XDG_CONFIG_HOME and working folder for one test, and a real pseudo-terminal line.

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

class IsolatedProfile {
  public:
    IsolatedProfile() {
        hadConfigHome_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        savedConfigHome_ = qgetenv("XDG_CONFIG_HOME");
        savedWorkDir_ = QDir::currentPath();
        qputenv("XDG_CONFIG_HOME", configHome_.path().toLocal8Bit());
        // QSettings keeps the folder it found first; tell it about this one.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configHome_.path());
        QDir().mkpath(HalvornDir());
        QDir::setCurrent(workDir_.path());
    }
    ~IsolatedProfile() {
        QDir::setCurrent(savedWorkDir_);
        if (hadConfigHome_) {
            qputenv("XDG_CONFIG_HOME", savedConfigHome_);
        } else {
            qunsetenv("XDG_CONFIG_HOME");
        }
    }
    IsolatedProfile(const IsolatedProfile&) = delete;
    IsolatedProfile& operator=(const IsolatedProfile&) = delete;

    QString HalvornDir() const { return configHome_.path() + QStringLiteral("/Halvorn"); }
    QString WorkDir() const { return workDir_.path(); }
    QString WorkFile(const QString& name) const { return workDir_.filePath(name); }

    // The profile file of this program (the test binary's name is its application name).
    QString ProfileFile() const {
        return HalvornDir() + QLatin1Char('/') + QCoreApplication::applicationName() +
               QStringLiteral(".conf");
    }
    // Stores the profile as raw text, exactly as a user could have left it.
    void WriteProfile(const std::string& text) const {
        QFile f(ProfileFile());
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text.data(), static_cast<qint64>(text.size()));
    }
    std::string ReadProfile() const {
        QFile f(ProfileFile());
        if (!f.open(QIODevice::ReadOnly)) {
            return {};
        }
        return f.readAll().toStdString();
    }

    // Points the per-user link com<n> at `target` (replacing an older link).
    void LinkPort(int portNumber, const std::string& target) const {
        const QByteArray link = QFile::encodeName(LinkPath(portNumber));
        ::unlink(link.constData());
        if (::symlink(target.c_str(), link.constData()) != 0) {
            throw std::runtime_error("symlink failed");
        }
    }
    // A link to nothing: port n opens nothing, whatever this machine has plugged in.
    void UnplugPort(int portNumber) const {
        LinkPort(portNumber,
                 (configHome_.path() + QStringLiteral("/no-such-device")).toStdString());
    }
    QString LinkPath(int portNumber) const {
        return HalvornDir() + QStringLiteral("/com") + QString::number(portNumber);
    }

  private:
    QTemporaryDir configHome_;
    QTemporaryDir workDir_;
    QString savedWorkDir_;
    QByteArray savedConfigHome_;
    bool hadConfigHome_ = false;
};

// The meter's end of a pseudo-terminal; the program opens the slave through a port link.
class MeterLine {
  public:
    MeterLine() {
        char name[256] = {};
        if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
            throw std::runtime_error("openpty failed");
        }
        termios tio{};
        ::tcgetattr(slave_, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(slave_, TCSANOW, &tio);
        slavePath_ = name;
    }
    ~MeterLine() {
        if (master_ >= 0) {
            ::close(master_);
        }
        ::close(slave_);
    }
    MeterLine(const MeterLine&) = delete;
    MeterLine& operator=(const MeterLine&) = delete;

    const std::string& SlavePath() const { return slavePath_; }
    // The meter side goes away, as when the USB adapter is pulled.
    void CloseMaster() {
        ::close(master_);
        master_ = -1;
    }
    void Write(const std::vector<std::uint8_t>& bytes) const {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
            if (n <= 0) {
                throw std::runtime_error("write to pty failed");
            }
            done += static_cast<std::size_t>(n);
        }
    }

  private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

// Runs the event loop until `done` holds or a generous deadline passes; returns `done()`.
inline bool SpinUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}
