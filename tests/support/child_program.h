// SPDX-License-Identifier: MIT
#pragma once
// A program a test runs beside itself (QProcess), stopped at the latest when this object goes.
// Reading its output needs the event loop of a QCoreApplication; the waits here run it.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <string>

#include "tests/support/wait.h"

class ChildProgram {
  public:
    // Starts `program`; `extraEnv` is set on top of this process's environment (a variable given
    // an empty value there is taken out instead) and an empty `workDir` keeps this process's
    // working folder. `inChild` runs in the child just before the
    // program replaces it (async-signal-safe calls only), to give it another standard output.
    ChildProgram(const QString& program, const QStringList& args,
                 const QProcessEnvironment& extraEnv = {}, const QString& workDir = {},
                 const std::function<void()>& inChild = {});
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    bool Started() const { return started_; }
    qint64 Pid() const { return process_.processId(); }
    // The first line of standard output, without its newline; empty if none came in time.
    std::string FirstLine(int timeoutMs = kWaitMs);
    // Standard output so far, once it holds `count` whole lines or the deadline has passed.
    std::string WaitForLines(std::size_t count, int timeoutMs = kWaitMs);
    // Standard error so far, once it holds `count` whole lines or the deadline has passed.
    std::string WaitForErrorLines(std::size_t count, int timeoutMs = kWaitMs);
    static constexpr int kRunning = -1;
    static constexpr int kKilled = -2;
    // The exit status, kRunning when it is still running after `timeoutMs`, kKilled when a
    // signal ended it.
    int Wait(int timeoutMs = 2 * kWaitMs);
    void Signal(int sig);
    std::string Output();
    std::string ErrorOutput();

  private:
    void Collect();
    // Collects the output until `done` holds, the program ends or the deadline passes.
    template <typename Done>
    void CollectUntil(Done done, int timeoutMs);

    QProcess process_;
    bool started_ = false;
    QByteArray out_;
    QByteArray err_;
};
