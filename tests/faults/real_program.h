// SPDX-License-Identifier: MIT
#pragma once
// The real tolvexusb in a process of its own, on a test's private profile, with the UI driver
// preloaded: it clicks "Start record" once the window is shown and logs every label text.

#include <QFile>
#include <QProcess>
#include <QStringList>

#include "tests/support/test_profile.h"

inline QStringList ReadLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'));
}

// The last record count the program showed, from its text log.
inline int LastCount(const QString& log) {
    int count = -1;
    for (const QString& text : ReadLines(log)) {
        bool isNumber = false;
        const int n = text.toInt(&isNumber);
        if (isNumber) {
            count = n;
        }
    }
    return count;
}

// Writes the program's own profile (not the test's) and starts the program in the working folder,
// logging its label texts to `log`; true once it runs.
inline bool StartRecordingProgram(QProcess& program, const TestProfile& profile,
                                  const QByteArray& profileText, const QString& log) {
    QFile conf(profile.HalvornDir() + QStringLiteral("/tolvexusb.conf"));
    if (!conf.open(QIODevice::WriteOnly) || conf.write(profileText) != profileText.size()) {
        return false;
    }
    conf.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TOLVEX_UI_DRIVER));
    env.insert(QStringLiteral("TOLVEX_CLICK"), QStringLiteral("Start record"));
    env.insert(QStringLiteral("TOLVEX_TEXT_LOG"), log);
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(profile.WorkDir());
    program.start(QStringLiteral(TOLVEX_APP_PATH), {});
    return program.waitForStarted(10000);
}
