// SPDX-License-Identifier: MIT
#include <sys/stat.h>

#include <QDir>
#include <QFile>

#include "port/meter_port.h"

QString CMeterPort::ConfigDirectory() {
    // Only an absolute XDG_CONFIG_HOME counts, as the XDG rules say.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!QDir::isAbsolutePath(base)) {
        base = QDir::homePath() + QStringLiteral("/.config");
    }
    return base + QStringLiteral("/Halvorn");
}

QString CMeterPort::DevicePathFor(int portNumber) {
    if (portNumber < 1 || portNumber > 9) {
        return {};
    }
    QString link = ConfigDirectory() + QStringLiteral("/com") + QString::number(portNumber);
    // A link whose device is unplugged still decides: falling back to ttyUSB would open whatever
    // other device happens to sit there.
    struct stat st {};
    if (::lstat(QFile::encodeName(link).constData(), &st) == 0) {
        return link;
    }
    return QStringLiteral("/dev/ttyUSB") + QString::number(portNumber - 1);
}
