// SPDX-License-Identifier: MIT
#pragma once
// A real pseudo-terminal standing in for the meter's line, and a private configuration folder.

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "port/meter_port.h"

class PseudoTerminal {
  public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    const std::string& SlavePath() const { return slavePath_; }
    int SlaveFd() const { return slave_; }
    void Write(const std::vector<std::uint8_t>& bytes);
    // The meter side goes away, as when a USB adapter is pulled.
    void CloseMaster();

  private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

struct WarningRecorder : IPortWarnings {
    void ShowWarning(const QString& text) override {
        texts.push_back(text);
        if (onWarning) {
            onWarning();
        }
    }
    std::vector<QString> texts;
    std::function<void()> onWarning;
};

// Each test gets its own XDG_CONFIG_HOME with an empty Halvorn folder.
class PortTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Makes (or replaces) the per-user link com<n> to `target`.
    void Link(int portNumber, const std::string& target);
    // Replaces com<n> by a new link to `target` that the port can tell from the old one: links
    // made within one tick of the file system's clock can look alike (a reused inode, the same
    // time), so this waits for the clock to move on.
    void LinkAnew(int portNumber, const std::string& target);
    QString LinkPath(int portNumber) const;

  private:
    QTemporaryDir configHome_;
    QByteArray savedConfigHome_;
    bool hadConfigHome_ = false;
};

std::vector<std::uint8_t> Pattern(int count, int seed = 0);
// Reads until `count` bytes arrived or a generous deadline passed.
std::vector<std::uint8_t> ReadAtLeast(CMeterPort& port, std::size_t count,
                                      std::chrono::milliseconds deadline = std::chrono::seconds(5));
