// SPDX-License-Identifier: MIT
#pragma once
// The real tolvexusb in a process of its own, on a test's private profile, with the UI probe
// preloaded: it clicks "Start record" once the window is shown and logs every label text.

#include <QFile>
#include <QStringList>
#include <functional>
#include <memory>

#include "tests/support/child_program.h"
#include "tests/support/test_profile.h"

inline QStringList ReadLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'));
}

// The label texts the program set, in order, from the probe's log lines ("T <ns> <text>").
inline QStringList ShownTexts(const QStringList& logLines) {
    QStringList texts;
    for (const QString& line : logLines) {
        if (line.startsWith(QLatin1String("T "))) {
            const qsizetype space = line.indexOf(QLatin1Char(' '), 2);
            texts << (space < 0 ? QString() : line.mid(space + 1));
        }
    }
    return texts;
}

// The last record count the program showed, from the probe's log lines.
inline int LastCount(const QStringList& logLines) {
    int count = -1;
    for (const QString& text : ShownTexts(logLines)) {
        bool isNumber = false;
        const int n = text.toInt(&isNumber);
        if (isNumber) {
            count = n;
        }
    }
    return count;
}

// The same from the probe's log file.
inline QStringList ShownTexts(const QString& log) {
    return ShownTexts(ReadLines(log));
}
inline int LastCount(const QString& log) {
    return LastCount(ReadLines(log));
}

// Writes the program's own profile (not the test's) and starts the program in the working folder,
// logging its label texts to `log`; null when the profile cannot be written. `inChild` may give
// the program another standard output (see ChildProgram); `extraEnv` is set on top.
inline std::unique_ptr<ChildProgram> StartRecordingProgram(
    const TestProfile& profile, const QByteArray& profileText, const QString& log,
    const std::function<void()>& inChild = {}, const QProcessEnvironment& extraEnv = {}) {
    QFile conf(profile.HalvornDir() + QStringLiteral("/tolvexusb.conf"));
    if (!conf.open(QIODevice::WriteOnly) || conf.write(profileText) != profileText.size()) {
        return nullptr;
    }
    conf.close();
    QProcessEnvironment env = extraEnv;
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TOLVEX_UI_PROBE));
    env.insert(QStringLiteral("TOLVEX_CLICK"), QStringLiteral("Start record"));
    env.insert(QStringLiteral("TOLVEX_PROBE_LOG"), log);
    return std::make_unique<ChildProgram>(QStringLiteral(TOLVEX_APP_PATH), QStringList{}, env,
                                          profile.WorkDir(), inChild);
}
