// SPDX-License-Identifier: MIT
#pragma once
// The port tests' fixture: a private configuration folder with the per-user links.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "port/meter_port.h"
#include "tests/support/pty.h"
#include "tests/support/test_profile.h"
#include "tests/support/warning_recorder.h"

// Each test gets its own XDG_CONFIG_HOME with an empty Halvorn folder.
class PortTest : public ::testing::Test {
  protected:
    // Makes (or replaces) the per-user link com<n> to `target`.
    void Link(int portNumber, const std::string& target) const {
        profile_.LinkPort(portNumber, target);
    }
    // Replaces com<n> by a new link to `target` that the port can tell from the old one: links
    // made within one tick of the file system's clock can look alike (a reused inode, the same
    // time), so this waits for the clock to move on.
    void LinkAnew(int portNumber, const std::string& target) const;
    std::string LinkPath(int portNumber) const {
        return profile_.LinkPath(portNumber).toStdString();
    }

  private:
    TestProfile profile_;
};

std::vector<std::uint8_t> Pattern(int count, int seed = 0);
// Reads until `count` bytes arrived or a generous deadline passed.
std::vector<std::uint8_t> ReadAtLeast(CMeterPort& port, std::size_t count,
                                      std::chrono::milliseconds deadline = std::chrono::seconds(5));
