// SPDX-License-Identifier: MIT
// SIGKILL while recording: the real program in a process of its own, recording through its own
// Start button; after the kill the file holds every line the program had written.

#include <signal.h>
#include <sys/wait.h>

#include <QProcess>
#include <QStringList>

#include "tests/app/dialog_fixture.h"

namespace {

QStringList ReadLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'));
}

// The last record count the program showed, from its text log.
int LastCount(const QString& log) {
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

TEST(KillWhileRecordingTest, EveryLineWrittenBeforeTheKillIsInTheFile) {
    IsolatedProfile profile;
    MeterLine line;
    profile.LinkPort(1, line.SlavePath());
    // The profile of the program itself, not of this test.
    {
        QFile conf(profile.HalvornDir() + QStringLiteral("/tolvexusb.conf"));
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write("[TolvexUSB]\nPeriod=1\nFileName=VArecord.txt\n");
    }
    const QString log = profile.WorkFile("texts.log");

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TOLVEX_UI_DRIVER));
    env.insert(QStringLiteral("TOLVEX_CLICK"), QStringLiteral("Start record"));
    env.insert(QStringLiteral("TOLVEX_TEXT_LOG"), log);
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(profile.WorkDir());
    program.start(QStringLiteral(TOLVEX_APP_PATH), {});
    ASSERT_TRUE(program.waitForStarted(10000));

    // The meter's pace, about five frames a second, with values that change.
    std::vector<std::string> expectedLines;
    for (int v = 0; v < 4; ++v) {
        expectedLines.push_back(
            BuildReadingTexts(ComputeReading(SampleFrame(false, v), CalibrationTable{}), '.')
                .recordLine);
    }
    int variant = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (LastCount(log) < 4 && std::chrono::steady_clock::now() < end) {
        line.Write(OnWire(SampleFrame(false, variant++ % 4)));
        QThread::msleep(200);
    }
    ASSERT_GE(LastCount(log), 4) << "the recording did not run; texts shown: "
                                 << ReadLines(log).join(QLatin1Char('|')).toStdString();
    ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::CrashExit);

    // The count is shown just before its line is written, so the file has that many lines, or
    // one fewer when the kill came between the two.
    const int shown = LastCount(log);
    const QStringList lines = ReadLines(profile.WorkFile("VArecord.txt"));
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith("Start: ")) << lines[0].toStdString();
    EXPECT_EQ(lines[1], "Period: 1 sec");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines.back(), "") << "the last line is whole";
    const auto records = lines.mid(3, lines.size() - 4);
    EXPECT_GE(records.size(), shown - 1);
    EXPECT_LE(records.size(), shown);
    for (const QString& r : records) {
        const std::string text = r.toStdString() + "\n";
        EXPECT_NE(std::find(expectedLines.begin(), expectedLines.end(), text), expectedLines.end())
            << "not a whole record line: " << text;
    }
}

}  // namespace
