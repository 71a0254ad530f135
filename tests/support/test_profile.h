// SPDX-License-Identifier: MIT
#pragma once
// A private profile (XDG_CONFIG_HOME with the Halvorn folder), a private data folder
// (XDG_DATA_HOME, where the history store goes) and a private working folder for one test, all
// removed afterwards; the old environment and folder come back when it goes.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <string>

class TestProfile {
  public:
    // Throws std::runtime_error when the folders cannot be made.
    TestProfile();
    ~TestProfile();
    TestProfile(const TestProfile&) = delete;
    TestProfile& operator=(const TestProfile&) = delete;

    QString ConfigHome() const { return configHome_.path(); }
    QString DataHome() const { return dataHome_.path(); }
    // The history store a program writes by default here.
    std::string DefaultStore() const;
    QString HalvornDir() const { return configHome_.path() + QStringLiteral("/Halvorn"); }
    QString WorkDir() const { return workDir_.path(); }
    QString WorkFile(const QString& name) const { return workDir_.filePath(name); }
    // The names in the working folder, hidden ones too, sorted and separated by spaces: what a
    // write left behind.
    std::string WorkDirListing() const;

    // The profile file of this program (the test binary's name is its application name).
    QString ProfileFile() const;
    // Stores the profile as raw text, exactly as a user could have left it.
    void WriteProfile(const std::string& text) const;
    std::string ReadProfile() const;

    // Points the per-user link com<n> at `target` (replacing an older link); throws on failure.
    void LinkPort(int portNumber, const std::string& target) const;
    // A link to nothing: port n opens nothing, whatever this machine has plugged in.
    void UnplugPort(int portNumber) const;
    QString LinkPath(int portNumber) const;

  private:
    QTemporaryDir configHome_;
    QTemporaryDir workDir_;
    QTemporaryDir dataHome_;
    QString savedWorkDir_;
    QByteArray savedConfigHome_;
    QByteArray savedDataHome_;
    bool hadConfigHome_ = false;
    bool hadDataHome_ = false;
};
