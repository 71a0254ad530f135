// SPDX-License-Identifier: MIT
#include "port/port_diagnosis.h"

#include <QFile>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "port/meter_port.h"

namespace {

std::string GroupName(gid_t gid) {
    const group* g = ::getgrgid(gid);
    return g != nullptr ? std::string(g->gr_name) : std::to_string(gid);
}

std::string LinkTarget(const std::string& path) {
    char target[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

std::string DescribeUnopenedDevice(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        const std::string target = LinkTarget(path);
        return target.empty() ? "no device at " + path
                              : "no device at " + path + " (a link to " + target + ")";
    }
    if (::access(path.c_str(), R_OK | W_OK) != 0 && errno == EACCES) {
        const std::string group = GroupName(st.st_gid);
        return "permission denied on " + path + "; join group " + group + " (sudo usermod -aG " +
               group + " $USER, then log out and in)";
    }
    return path + " is busy (another program has it open) or is not a serial line";
}

QString CMeterPort::NotReadyReason() const {
    if (state_ == kPortReady) {
        return {};
    }
    const QString path = DevicePathFor(requestedPortNumber_);
    if (path.isEmpty()) {
        return QStringLiteral("Port number %1 is not one of 1 to 9, so no device is opened.")
            .arg(requestedPortNumber_);
    }
    if (state_ == kPortNotConfigured) {
        return QStringLiteral(
                   "%1 refused the line settings (19200 baud, 8 data bits, no parity, 1 stop "
                   "bit).")
            .arg(path);
    }
    QString reason =
        QString::fromLocal8Bit(DescribeUnopenedDevice(QFile::encodeName(path).toStdString()));
    reason[0] = reason[0].toUpper();
    if (IsLost()) {
        reason += QStringLiteral("; trying again every second");
    }
    return reason + QLatin1Char('.');
}
