// SPDX-License-Identifier: MIT
#include "tests/support/test_profile.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <cerrno>
#include <stdexcept>

TestProfile::TestProfile() {
    if (!configHome_.isValid() || !workDir_.isValid() || !dataHome_.isValid()) {
        throw std::runtime_error("no temporary folder");
    }
    hadConfigHome_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    savedConfigHome_ = qgetenv("XDG_CONFIG_HOME");
    hadDataHome_ = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    savedDataHome_ = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome_.path()));
    savedWorkDir_ = QDir::currentPath();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome_.path()));
    // QSettings keeps the folder it found first; tell it about this one.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configHome_.path());
    if (!QDir().mkpath(HalvornDir()) || !QDir::setCurrent(workDir_.path())) {
        throw std::runtime_error("cannot prepare the profile folders");
    }
}

TestProfile::~TestProfile() {
    QDir::setCurrent(savedWorkDir_);
    if (hadConfigHome_) {
        qputenv("XDG_CONFIG_HOME", savedConfigHome_);
    } else {
        qunsetenv("XDG_CONFIG_HOME");
    }
    if (hadDataHome_) {
        qputenv("XDG_DATA_HOME", savedDataHome_);
    } else {
        qunsetenv("XDG_DATA_HOME");
    }
}

std::string TestProfile::DefaultStore() const {
    return (dataHome_.path() + QStringLiteral("/Halvorn/tolvexusb/history.sqlite")).toStdString();
}

std::string TestProfile::WorkDirListing() const {
    return QDir(WorkDir())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                   QDir::Name)
        .join(QLatin1Char(' '))
        .toStdString();
}

QString TestProfile::ProfileFile() const {
    return HalvornDir() + QLatin1Char('/') + QCoreApplication::applicationName() +
           QStringLiteral(".conf");
}

void TestProfile::WriteProfile(const std::string& text) const {
    QFile f(ProfileFile());
    // Truncate, so a shorter text leaves no tail of a longer one.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw std::runtime_error("cannot write " + f.fileName().toStdString());
    }
    f.write(text.data(), static_cast<qint64>(text.size()));
}

std::string TestProfile::ReadProfile() const {
    QFile f(ProfileFile());
    // A profile that cannot be opened reads the same as an empty one.
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    return f.readAll().toStdString();
}

void TestProfile::LinkPort(int portNumber, const std::string& target) const {
    const QByteArray link = QFile::encodeName(LinkPath(portNumber));
    ::unlink(link.constData());
    // symlink does not replace an existing name, hence the unlink before it, but it accepts a
    // target that does not exist, which UnplugPort relies on.
    if (::symlink(target.c_str(), link.constData()) != 0) {
        throw std::runtime_error("symlink failed, errno " + std::to_string(errno));
    }
}

void TestProfile::UnplugPort(int portNumber) const {
    LinkPort(portNumber, (configHome_.path() + QStringLiteral("/no-such-device")).toStdString());
}

QString TestProfile::LinkPath(int portNumber) const {
    return HalvornDir() + QStringLiteral("/com") + QString::number(portNumber);
}
