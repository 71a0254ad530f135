// SPDX-License-Identifier: MIT
#include "tests/support/child_program.h"

#include <signal.h>

namespace {

// Whole lines only: a line still being written does not count.
bool HasLines(const QByteArray& text, std::size_t count) {
    // Both conditions are needed: "a\nb" has one newline but is not accepted for a count of 1
    // until the second line is finished too.
    return static_cast<std::size_t>(text.count('\n')) >= count &&
           (text.isEmpty() || text.endsWith('\n'));
}

}  // namespace

ChildProgram::ChildProgram(const QString& program, const QStringList& args,
                           const QProcessEnvironment& extraEnv, const QString& workDir,
                           const std::function<void()>& inChild) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : extraEnv.keys()) {
        const QString value = extraEnv.value(name);
        if (value.isEmpty()) {
            env.remove(name);
        } else {
            env.insert(name, value);
        }
    }
    // The environment, working folder and child modifier are read when the program starts, so they
    // are all set before start().
    process_.setProcessEnvironment(env);
    if (!workDir.isEmpty()) {
        process_.setWorkingDirectory(workDir);
    }
    if (inChild) {
        process_.setChildProcessModifier(inChild);
    }
    process_.start(program, args);
    // A program that cannot be started does not throw; started_ stays false and Started() tells
    // the test.
    started_ = process_.waitForStarted(kWaitMs);
}

ChildProgram::~ChildProgram() {
    // Asked first, so a simulator can take its links away; killed when it does not end.
    if (process_.state() != QProcess::NotRunning) {
        // On Unix this sends SIGTERM, and the program has one second to end before it is killed.
        process_.terminate();
        if (!process_.waitForFinished(1000)) {
            process_.kill();
            process_.waitForFinished(kWaitMs);
        }
    }
}

// Reading empties QProcess's own buffers, so the bytes are appended here. out_ and err_ thus hold
// everything since the start, and asking for output again returns the same text and more.
void ChildProgram::Collect() {
    out_ += process_.readAllStandardOutput();
    err_ += process_.readAllStandardError();
}

template <typename Done>
void ChildProgram::CollectUntil(Done done, int timeoutMs) {
    // The caller looks at what came; a deadline that passed shows there.
    static_cast<void>(QTest::qWaitFor(
        [&] {
            Collect();
            // The second condition keeps a program that ended early from holding the test until
            // the deadline.
            return done() || process_.state() == QProcess::NotRunning;
        },
        timeoutMs));
    // Picks up output that arrived after the last pass of the loop.
    Collect();
}

std::string ChildProgram::FirstLine(int timeoutMs) {
    CollectUntil([&] { return out_.contains('\n'); }, timeoutMs);
    const qsizetype nl = out_.indexOf('\n');
    return nl < 0 ? std::string() : out_.left(nl).toStdString();
}

std::string ChildProgram::WaitForLines(std::size_t count, int timeoutMs) {
    CollectUntil([&] { return HasLines(out_, count); }, timeoutMs);
    return out_.toStdString();
}

std::string ChildProgram::WaitForErrorLines(std::size_t count, int timeoutMs) {
    CollectUntil([&] { return HasLines(err_, count); }, timeoutMs);
    return err_.toStdString();
}

int ChildProgram::Wait(int timeoutMs) {
    if (process_.state() != QProcess::NotRunning) {
        process_.waitForFinished(timeoutMs);
    }
    Collect();
    if (process_.state() != QProcess::NotRunning) {
        return kRunning;
    }
    // On Unix exit codes are 0 to 255, so the negative kRunning and kKilled cannot be mistaken for
    // one.
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : kKilled;
}

void ChildProgram::Signal(int sig) {
    // Once the program has ended, processId() is 0, and kill with 0 would signal the test's own
    // process group.
    if (process_.state() != QProcess::NotRunning) {
        ::kill(static_cast<pid_t>(process_.processId()), sig);
    }
}

std::string ChildProgram::Output() {
    Collect();
    return out_.toStdString();
}

std::string ChildProgram::ErrorOutput() {
    Collect();
    return err_.toStdString();
}
